#pragma once
// "Quote Model Setup": the ordered centres of a quote model and the ordered cells under each,
// shown as a tree, with inserts from the two lists, moves and deletes.

#include "core/app/Sql.h"
#include "core/model/StructureTree.h"

#include <QDialog>

class LookupCombo;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TQMSForm : public QDialog
{
    Q_OBJECT
public:
    explicit TQMSForm(Sql::Database db, QWidget *parent = nullptr);

    void ReFreshData();
    void ReReadWCs();

    qint32 modelID() const { return ModelID; }
    bool modelUsed() const { return ModelUsed; }
    // The node of a tree item (the root's is all zeros).
    nodeData nodeOf(const QTreeWidgetItem *item) const;

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    template<class List>
    void SetUpTree(const List &list);
    void ModelComboCloseUp();
    void ModTreeSelectionChanged();
    void wclistDblClick(QListWidgetItem *item);
    void celistDblClick(QListWidgetItem *item);
    void btn_upClick();
    void btn_downClick();
    void btn_deleteClick();
    // Runs a structure write, then reads the tree and the centre list again whatever happened,
    // so the window shows what the database holds; a failure is shown in the error box.
    void structureOperation(const std::function<void()> &write);
    void setEditControls(bool wc, bool ce, bool del, bool up, bool down);

    LookupCombo *ModelCombo;
    QTreeWidget *ModTree;
    QWidget *Panel;
    QLabel *lbl_calccenter;
    QLabel *lbl_costelem;
    QListWidget *wclist;
    QListWidget *celist;
    QToolButton *btn_up;
    QToolButton *btn_down;
    QToolButton *btn_delete;
    QPushButton *Button1;

    Sql::Database m_db;
    qint32 ModelID = 0;
    QVector<nodeData> NodeList; // in creation order, the root first
    qint32 SelWCID = 0, SelCEID = 0, SelWCPos = 0, SelCEPos = 0;
    int MaxWCPos = 0;
    int ReselectWCPos = -1, ReselectCEPos = -1;
    bool ModelUsed = true;
};
