#pragma once
// Shows walked structure nodes in a tree widget: a root item, centre items under it and cell
// items under their centre, all expanded. Used by the structure editor and the check tree.

#include "core/model/StructureTree.h"

#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

// Replaces the tree's items. Returns the items in node order with the root first, so item
// i + 1 shows nodes[i]; each item holds its index in that vector under Qt::UserRole.
QVector<QTreeWidgetItem *> fillStructureTree(QTreeWidget *tree, const QString &rootText,
                                             const QVector<StructureNode> &nodes);
// The index stored by fillStructureTree; -1 for no item.
int structureIndex(const QTreeWidgetItem *item);
