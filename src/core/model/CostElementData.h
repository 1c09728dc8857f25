#pragma once
// Cost elements (table CostElement) and their explicit order: with N rows the orders are
// exactly 1..N. Every write that touches the order runs in one transaction, so a failure
// leaves the order as it was.

#include "core/common/LookupRows.h"
#include "core/model/NamedRows.h"

#include <QString>

namespace CostElements {

const NamedRows::Table &table();
// What refers to an element: a model cell, a quote line or a calculated sum.
const QVector<NamedRows::Reference> &references();

bool isNameExists(Sql::Connection &db, const QString &name);
// True when a model cell, a quote line or a calculated sum refers to the element.
bool isCostExists(Sql::Connection &db, qint64 id);
// The highest order, 0 for an empty table.
int maxOrder(Sql::Connection &db);
// Appends `name` as the last element; returns its key. The name must be free as stored now
// (StaleWrite otherwise).
qint64 append(Sql::Connection &db, const QString &name);
// Deletes the element and closes the gap, unless it is in use as stored now (false, nothing
// deleted). An element that is gone already deletes nothing.
bool removeUnused(Sql::Connection &db, qint64 id);
// An element as the list showed it.
struct Shown
{
    qint64 id = 0;
    int order = 0;
    QString name;
};
// Swap with the neighbour above / below. False (and nothing written) when the element is
// first / last. An element that is gone or no longer at the order shown is refused
// (StaleWrite): a step from elsewhere would not be the move the user chose.
bool moveUp(Sql::Connection &db, const Shown &shown);
bool moveDown(Sql::Connection &db, const Shown &shown);

// The editor's list, in the elements' order.
Sql::Query listQuery();
// The editor's re-sort: by name without regard to letter case, or by order; empty for any
// other column.
Sql::Query sortedList(const QString &column);
// Every element by name, without regard to letter case.
LookupRows choices(Sql::Connection &db);

} // namespace CostElements
