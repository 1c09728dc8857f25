#pragma once
// Calculation centres (table WC): the name test and the in-use test of their editor.

#include "core/model/NamedRows.h"

namespace WorkCenters {

const NamedRows::Table &table();
// True when a model structure or any quote line refers to the centre.
bool isWCExists(qint64 id);

} // namespace WorkCenters
