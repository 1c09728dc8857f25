#pragma once
// "Model Tree": the result of a model check as a tree, each cell marked with a green tick
// (its formula passes) or a red cross. A double click on a cell's text closes the window with
// Accepted and the cell's positions.

#include "core/model/StructureTree.h"
#include "ui/model/StructureTreeView.h"

#include <QDialog>
#include <QTreeWidget>

class QPushButton;

// A tree that reports where a double click landed and where an item's text is drawn.
class CheckTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    // Where the item's text is drawn, excluding the branch, the indent, the icon and the empty
    // space right of the text.
    QRect textRect(const QTreeWidgetItem *item) const;

signals:
    void doubleClickedAt(const QPoint &viewportPos);

protected:
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

class TModelTree : public QDialog
{
    Q_OBJECT
public:
    explicit TModelTree(QWidget *parent = nullptr);

    // Builds the tree from a check result (entries with WCID, WCName, CEID, CEName, IsError).
    template<class List>
    void SetUpTree(const List &list)
    {
        setUpNodes(walkStructure(list, true));
    }

    qint32 ChosenWCPos = 0;
    qint32 ChosenCEPos = 0;

private:
    struct CellNode
    {
        QTreeWidgetItem *Node;
        nodeData data;
    };
    void setUpNodes(const QVector<StructureNode> &nodes);
    void ModelTreeViewDblClick(const QPoint &pos);

    CheckTreeWidget *ModelTreeView;
    QPushButton *btn_Cancel;
    QVector<CellNode> NodeList;
};
