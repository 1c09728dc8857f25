#pragma once
// Packages (table Package): the name test and the in-use test of their editor, and the list
// the quote header offers.

#include "core/common/LookupRows.h"
#include "core/model/NamedRows.h"

namespace Packages {

const NamedRows::Table &table();
// What refers to a package: a quote header (its volume scenarios do not count).
const QVector<NamedRows::Reference> &references();
// True while a quote header names the package.
bool isPackageUsed(Sql::Connection &db, qint64 id);
// The editor's list, by name.
Sql::Query listQuery();
// Every package as "name : description", in that text's order.
LookupRows choices(Sql::Connection &db);

} // namespace Packages
