#pragma once
// Packages (table Package): the name test and the in-use test of their editor, and the list
// the quote header offers.

#include "core/app/TIntArray.h"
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

// The quotes of a package, brought up to date with their models before they are edited side by
// side: every quote whose model is complete gets its lines generated again (typed values of
// lines that still match stay). `all` holds every quote of the package in the order the
// database gives them, `incomplete` those whose model is not complete (left as they are).
struct BulkEditQuotes
{
    TIntArray all;
    TIntArray incomplete;
};
// Each quote's generation is a unit of its own: when one fails (reading or writing) it is
// undone, the quotes before it keep their new lines, and the error is thrown on. When SQLite
// ended the whole transaction instead, or it cannot be committed, nothing is kept and the error
// says that nothing was regenerated. A package that is gone (deleted in another window since it
// was listed) is refused as StaleWrite Package/Gone under `shownName`, with nothing written.
BulkEditQuotes regenerateQuotes(Sql::Connection &db, qint64 packageId, const QString &shownName = {});

} // namespace Packages
