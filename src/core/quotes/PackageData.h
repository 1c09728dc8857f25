#pragma once
// Packages (table Package): the name test and the in-use test of their editor.

#include "core/model/NamedRows.h"

namespace Packages {

const NamedRows::Table &table();
// True while a quote header names the package; its volume scenarios do not count.
bool isPackageUsed(qint64 id);

} // namespace Packages
