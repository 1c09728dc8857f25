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
// Appends `name` as the last element; returns its key.
qint64 append(Sql::Connection &db, const QString &name);
void rename(Sql::Connection &db, qint64 id, const QString &name);
// Deletes the element and closes the gap; an element that is gone already deletes nothing.
void remove(Sql::Connection &db, qint64 id);
// Swap with the neighbour above / below. False (and nothing written) when the element is
// first / last or gone.
bool moveUp(Sql::Connection &db, qint64 id);
bool moveDown(Sql::Connection &db, qint64 id);

// The editor's list, in the elements' order.
Sql::Query listQuery();
// The editor's re-sort: by name without regard to letter case, or by order; empty for any
// other column.
Sql::Query sortedList(const QString &column);
// Every element by name, without regard to letter case.
LookupRows choices(Sql::Connection &db);

} // namespace CostElements
