#pragma once
// Calculation centres (table WC): the name test and the in-use test of their editor, and the
// lists that offer them.

#include "core/common/LookupRows.h"
#include "core/model/NamedRows.h"

namespace WorkCenters {

const NamedRows::Table &table();
// What refers to a centre: a model structure or a quote line.
const QVector<NamedRows::Reference> &references();
// True when a model structure or any quote line refers to the centre.
bool isWCExists(Sql::Connection &db, qint64 id);
// The editor's list: by name without regard to letter case.
Sql::Query listQuery();
// Every centre as "name : description", by name.
LookupRows choices(Sql::Connection &db);

} // namespace WorkCenters
