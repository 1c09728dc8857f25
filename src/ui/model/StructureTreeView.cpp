/*
 * Rebuilds a tree widget from a flat node list: a root, each centre node under the root, and every
 * other node under the latest centre before it (or under the root when none came yet).
 */
#include "ui/model/StructureTreeView.h"

#include <QSignalBlocker>
#include <QTreeWidget>

QVector<QTreeWidgetItem *> fillStructureTree(QTreeWidget *tree, const QString &rootText,
                                             const QVector<StructureNode> &nodes)
{
    QVector<QTreeWidgetItem *> items;
    {
        // Signals are blocked only while clearing, so slots hear nothing from the removal of the
        // old items.
        const QSignalBlocker block(tree);
        tree->clear();
    }
    auto *root = new QTreeWidgetItem(QStringList{rootText});
    root->setData(0, Qt::UserRole, 0);
    tree->addTopLevelItem(root);
    items.append(root);
    QTreeWidgetItem *centre = root;
    for (const StructureNode &n : nodes) {
        auto *item = new QTreeWidgetItem(QStringList{n.text});
        item->setData(0, Qt::UserRole, int(items.size()));
        if (n.isCentre) {
            root->addChild(item);
            centre = item;
        } else {
            centre->addChild(item);
        }
        items.append(item);
    }
    tree->expandAll();
    return items;
}

int structureIndex(const QTreeWidgetItem *item)
{
    // A null item gives -1, which no stored index equals since those start at 0.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}
