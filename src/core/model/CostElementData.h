#pragma once
// Cost elements (table CostElement) and their explicit order: with N rows the orders are
// exactly 1..N. Every write that touches the order runs in one transaction, so a failure
// leaves the order as it was.

#include <QString>

namespace CostElements {

bool isNameExists(const QString &name);
// True when a model cell, a quote line or a calculated sum refers to the element.
bool isCostExists(qint64 id);
// The highest order, 0 for an empty table.
int maxOrder();
// Appends `name` as the last element; returns its key.
qint64 append(const QString &name);
void rename(qint64 id, const QString &name);
// Deletes the element and closes the gap; an element that is gone already deletes nothing.
void remove(qint64 id);
// Swap with the neighbour above / below. False (and nothing written) when the element is
// first / last or gone.
bool moveUp(qint64 id);
bool moveDown(qint64 id);

} // namespace CostElements
