#pragma once
// The words for a write the core refused because the window's picture of the database was stale
// (another window, or another copy of the program on the same file, changed it meanwhile).

#include "core/app/Failure.h"

#include <QString>

// What was refused, why, that nothing was stored, and what the user can do next.
QString staleWriteText(const StaleWrite &e);
