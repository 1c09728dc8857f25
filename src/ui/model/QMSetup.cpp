/*
 * Edits the structure of one quote model. A model is picked in the combo, checked through
 * TQuoteCreator and drawn into the tree, while NodeList keeps each tree node's nodeData by the
 * same index, with the root at 0. Selecting a node copies its ids and positions into the Sel
 * fields and enables only the lists and buttons that fit that node. Each double click or button
 * runs one ModelStructure write through structureOperation, which reads everything back and
 * reselects by the positions the write left in ReselectWCPos and ReselectCEPos. While ModelUsed is
 * true, every edit control stays off.
 */
#include "ui/model/QMSetup.h"

#include "core/app/Globals.h"
#include "core/model/CostElementData.h"
#include "core/model/ModelStructure.h"
#include "core/model/QuoteModelData.h"
#include "core/model/WorkCenterData.h"
#include "core/model/buildquote.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/Pictures.h"
#include "ui/common/Widgets.h"
#include "ui/model/StructureTreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each item shows the row's text and keeps its key under Qt::UserRole; the double-click handlers
// read that key back as the id to insert.
void fillList(QListWidget *list, const LookupRows &rows)
{
    list->clear();
    for (const LookupRow &r : rows) {
        auto *item = new QListWidgetItem(r.text, list);
        item->setData(Qt::UserRole, r.key);
    }
}

} // namespace

TQMSForm::TQMSForm(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    connect(ModelCombo, &LookupCombo::closeUp, this, [this] { guarded([&] { ModelComboCloseUp(); }); });
    connect(ModTree, &QTreeWidget::itemSelectionChanged, this,
            [this] { guarded([&] { ModTreeSelectionChanged(); }); });
    connect(wclist, &QListWidget::itemDoubleClicked, this, &TQMSForm::wclistDblClick);
    connect(celist, &QListWidget::itemDoubleClicked, this, &TQMSForm::celistDblClick);
    connect(btn_up, &QToolButton::clicked, this, &TQMSForm::btn_upClick);
    connect(btn_down, &QToolButton::clicked, this, &TQMSForm::btn_downClick);
    connect(btn_delete, &QToolButton::clicked, this, &TQMSForm::btn_deleteClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // No model is chosen yet (ModelID is 0), so every list and button starts disabled and
    // ReReadWCs below offers every work centre.
    setEditControls(false, false, false, false, false);
    guarded([&] {
        ModelCombo->setRows(QuoteModels::choicesWithVersion(*m_db));
        ReReadWCs();
        fillList(celist, CostElements::choices(*m_db));
    });
}

void TQMSForm::setUpLayout()
{
    setObjectName(QStringLiteral("QMSForm"));
    setWindowTitle(QStringLiteral("Quote Model Setup"));
    Help::setKeyword(this, QStringLiteral("html/QuoteModelSetup.html"));
    resize(800, 600);
    setMinimumSize(800, 600);
    setMaximumSize(1200, 800);

    auto *lbl_Model = new QLabel(QStringLiteral("Model:"), this);
    lbl_Model->setObjectName(QStringLiteral("lbl_Model"));
    ModelCombo = new LookupCombo(this);
    ModelCombo->setObjectName(QStringLiteral("ModelCombo"));
    ModelCombo->setToolTip(QStringLiteral("Select the model you want to edit!"));
    ModelCombo->setMinimumWidth(300);
    lbl_Model->setBuddy(ModelCombo);

    ModTree = new QTreeWidget(this);
    ModTree->setObjectName(QStringLiteral("ModTree"));
    ModTree->setToolTip(QStringLiteral("Select the item to move or delete!"));
    ModTree->setHeaderHidden(true);
    ModTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ModTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ModTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    {
        // The selection shows only while the tree has the focus.
        QPalette p = ModTree->palette();
        // The inactive highlight is painted in the base and text colours, so moving the focus to a
        // list hides the tree's selection without clearing it.
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
        ModTree->setPalette(p);
    }

    btn_up = makeSpeedButton(this, "btn_up", Pictures::up(), QStringLiteral("Move item up"));
    btn_down = makeSpeedButton(this, "btn_down", Pictures::down(), QStringLiteral("Move item doen"));
    btn_delete = makeSpeedButton(this, "btn_delete", Pictures::remove(), QStringLiteral("Delete item"));

    Panel = new QWidget(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    wclist = new QListWidget(Panel);
    wclist->setObjectName(QStringLiteral("wclist"));
    celist = new QListWidget(Panel);
    celist->setObjectName(QStringLiteral("celist"));
    for (QListWidget *l : {wclist, celist}) {
        l->setToolTip(QStringLiteral("Double click to add to the model!"));
        l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    lbl_calccenter = new QLabel(QStringLiteral("Add calc center after selection:"), Panel);
    lbl_calccenter->setObjectName(QStringLiteral("lbl_calccenter"));
    lbl_calccenter->setBuddy(wclist);
    lbl_costelem = new QLabel(QStringLiteral("Add cost element after selection:"), Panel);
    lbl_costelem->setObjectName(QStringLiteral("lbl_costelem"));
    lbl_costelem->setBuddy(celist);
    auto *panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(lbl_calccenter);
    panelLayout->addWidget(wclist, 1);
    panelLayout->addWidget(lbl_costelem);
    panelLayout->addWidget(celist, 1);

    Button1 = makeButton(this, "Button1", QStringLiteral("Close"));

    auto *top = new QHBoxLayout;
    top->addWidget(lbl_Model);
    top->addWidget(ModelCombo);
    top->addStretch();
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btn_up);
    buttons->addWidget(btn_down);
    buttons->addSpacing(16);
    buttons->addWidget(btn_delete);
    buttons->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(ModTree, 1);
    middle->addLayout(buttons);
    middle->addWidget(Panel, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(middle, 1);
    v->addLayout(bottom);
    setTabOrder(ModelCombo, ModTree);
    setTabOrder(ModTree, wclist);
    setTabOrder(wclist, celist);
    setTabOrder(celist, Button1);
}

nodeData TQMSForm::nodeOf(const QTreeWidgetItem *item) const
{
    // An index outside NodeList yields a default nodeData, the same value SetUpTree stores at
    // index 0 for the root, so an unknown item is treated like the root.
    const int i = structureIndex(item);
    return i >= 0 && i < NodeList.size() ? NodeList[i] : nodeData{};
}

void TQMSForm::setEditControls(bool wc, bool ce, bool del, bool up, bool down)
{
    wclist->setEnabled(wc);
    celist->setEnabled(ce);
    btn_delete->setEnabled(del);
    btn_up->setEnabled(up);
    btn_down->setEnabled(down);
}

void TQMSForm::ModelComboCloseUp()
{
    SelWCID = 0;
    SelCEID = 0;
    const int index = ModelCombo->currentIndex();
    // Entry 0 stands for no model: ModelID becomes -1 and the tree is emptied with its signals
    // blocked, so no selection handler runs on the vanishing items. A negative index keeps the
    // previous ModelID.
    if (index == 0) {
        ModelID = -1;
        const QSignalBlocker block(ModTree);
        ModTree->clear();
        NodeList.clear();
    } else if (index > 0) {
        ModelID = qint32(ModelCombo->key());
        ReFreshData();
    }
    ReReadWCs();
    ModelUsed = IsModelUsedInQuotes(*m_db, ModelID);
    if (ModelUsed)
        dialogs().message(QStringLiteral("Model used"),
                          QStringLiteral("This model is already used in a quote, so model structure "
                                         "cannot be edited!"),
                          IDialogs::Icon::Information);
    // This overrides whatever the selection handler enabled during the rebuild, so nothing can be
    // edited until the user selects a node.
    setEditControls(false, false, false, false, false);
}

void TQMSForm::ReFreshData()
{
    // The order is Init with ModelID, then checkQuoteModel, then the ErrorList the creator holds
    // afterwards is handed to SetUpTree as the structure to draw.
    TQuoteCreator creator(*m_db);
    creator.Init(ModelID);
    creator.checkQuoteModel();
    SetUpTree(creator.ErrorList);
}

template<class List>
void TQMSForm::SetUpTree(const List &list)
{
    const QVector<StructureNode> nodes = walkStructure(list, false);
    MaxWCPos = ModelStructure::maxCentrePosition(*m_db, ModelID);
    // The reselect loop below indexes items and NodeList alike, so items[i] must be the tree item
    // of NodeList[i], with the root at 0.
    const QVector<QTreeWidgetItem *> items =
        fillStructureTree(ModTree, QStringLiteral("Quote Model Structure"), nodes);
    NodeList.clear();
    NodeList.append(nodeData{});
    for (const StructureNode &n : nodes)
        NodeList.append(n.data);

    QTreeWidgetItem *reselect = nullptr;
    // Reselection goes by position, not by id. Example: after deleting cell 2 of centre 3, the
    // node now at (3,2), formerly cell 3, is selected. If no node holds that position, nothing is
    // selected.
    for (int i = 1; i < NodeList.size(); ++i)
        if (NodeList[i].WCPos == ReselectWCPos && NodeList[i].CEPos == ReselectCEPos) {
            reselect = items[i];
            break;
        }
    {
        // Signals stay blocked while the selection is rebuilt, so the selection handler runs
        // exactly once, at the end, on the final selection.
        const QSignalBlocker block(ModTree);
        ModTree->clearSelection();
        if (reselect) {
            ModTree->setCurrentItem(reselect);
            reselect->setSelected(true);
        }
    }
    // Cleared so that a later rebuild, such as a model change, does not select this node again.
    ReselectWCPos = -1;
    ReselectCEPos = -1;
    // The buttons must follow the tree as rebuilt, selected node or none.
    ModTreeSelectionChanged();
}

void TQMSForm::ModTreeSelectionChanged()
{
    const QList<QTreeWidgetItem *> selected = ModTree->selectedItems();
    if (selected.isEmpty()) {
        SelWCID = SelCEID = SelWCPos = SelCEPos = 0;
        setEditControls(false, false, false, false, false);
        return;
    }
    const nodeData n = nodeOf(selected.first());
    SelWCID = n.WCID;
    SelCEID = n.CEID;
    SelWCPos = n.WCPos;
    SelCEPos = n.CEPos;
    if (ModelUsed) {
        setEditControls(false, false, false, false, false);
    } else if (n.WCPos == 0) { // the root
        setEditControls(true, false, false, false, false);
    } else if (n.CEPos == 0) { // a centre
        // Up is offered unless this is centre 1, and down unless this is the last one. Example:
        // with MaxWCPos 4, centre 4 gets up but not down.
        setEditControls(true, true, true, n.WCPos > 1, n.WCPos < MaxWCPos);
    } else {
        // Counting the cells of the same centre gives the last cell position. Example: a centre
        // with 3 cells disables down on cell 3 and up on cell 1.
        int cells = 0;
        for (const nodeData &d : NodeList)
            if (d.WCPos == n.WCPos && d.CEPos > 0)
                ++cells;
        setEditControls(false, true, true, n.CEPos > 1, n.CEPos < cells);
    }
}

void TQMSForm::structureOperation(const std::function<void()> &write)
{
    // The write sets the node to select again only once it has succeeded.
    ReselectWCPos = -1;
    ReselectCEPos = -1;
    const auto showStored = [this] {
        // A write refused because a quote took the model meanwhile leaves the window view-only
        // from here on; a centre or cost element deleted meanwhile leaves the lists.
        ModelUsed = IsModelUsedInQuotes(*m_db, ModelID);
        ReFreshData();
        ReReadWCs();
        fillList(celist, CostElements::choices(*m_db));
    };
    // When storeOrShowStored returns true, showStored runs here; it is also handed to both
    // wrappers as their reload. Either way, SetUpTree then reselects by the positions the write
    // set.
    guarded([&] { reloadOnFailure([&] { if (storeOrShowStored(write, showStored)) showStored(); }, showStored); });
}

void TQMSForm::wclistDblClick(QListWidgetItem *item)
{
    if (!item || !wclist->isEnabled() || ModelUsed || ModelID <= 0)
        return;
    const qint32 wc = item->data(Qt::UserRole).toInt();
    const QString shown = item->text();
    // The new centre goes after the selected position p and is reselected at p+1. Example: with
    // the root selected (p 0) it becomes centre 1; with centre 2 selected it becomes centre 3. The
    // id is passed together with the text the list showed.
    structureOperation([&] {
        const int p = SelWCPos;
        ModelStructure::insertCentre(*m_db, ModelID, p, wc, shown);
        ReselectWCPos = p + 1;
        ReselectCEPos = 0;
    });
}

void TQMSForm::celistDblClick(QListWidgetItem *item)
{
    if (!item || !celist->isEnabled() || ModelUsed || ModelID <= 0 || SelWCPos < 1)
        return;
    const qint32 ce = item->data(Qt::UserRole).toInt();
    const QString shown = item->text();
    // The new cell goes into the selected node's centre after cell position p. With a centre
    // selected, p is 0, so the cell becomes cell 1 and is reselected at (SelWCPos, p+1).
    structureOperation([&] {
        const int p = SelCEPos;
        ModelStructure::insertCell(*m_db, ModelID, SelWCID, p, ce, shown);
        ReselectWCPos = SelWCPos;
        ReselectCEPos = p + 1;
    });
}

void TQMSForm::btn_upClick()
{
    if (ModelUsed || SelWCPos < 1)
        return;
    // Moves the selected node one place earlier (-1); SelCEPos 0 means the centre itself. No
    // reselect position is set, so after the reload no node is selected and the edit controls are
    // off.
    structureOperation(
        [&] { ModelStructure::moveItem(*m_db, ModelID, SelWCPos, SelCEPos, -1, SelWCID, SelCEID); });
}

void TQMSForm::btn_downClick()
{
    if (ModelUsed || SelWCPos < 1)
        return;
    structureOperation(
        [&] { ModelStructure::moveItem(*m_db, ModelID, SelWCPos, SelCEPos, +1, SelWCID, SelCEID); });
}

void TQMSForm::btn_deleteClick()
{
    if (ModelUsed || SelWCPos < 1)
        return;
    if (!askNoYes(QStringLiteral("Warning!"),
                  QStringLiteral("Are you sure to delete this structure item? This is not a "
                                 "reversible action!")))
        return;
    // A cell position of 0 marks a centre. The same positions are reselected afterwards, which
    // selects whatever node moved into the deleted one's place.
    structureOperation([&] {
        const int w = SelWCPos;
        const int q = SelCEPos;
        if (q == 0)
            ModelStructure::deleteCentre(*m_db, ModelID, SelWCID, w);
        else
            ModelStructure::deleteCell(*m_db, ModelID, SelWCID, q, SelCEID);
        ReselectWCPos = w;
        ReselectCEPos = q;
    });
}

// ModelID is 0 before any choice and -1 after choosing entry 0; both fill the list with every work
// centre.
void TQMSForm::ReReadWCs()
{
    // Without a model every centre can be offered; with one, those it does not hold yet.
    fillList(wclist, ModelID > 0 ? ModelStructure::centresNotInModel(*m_db, ModelID)
                                 : WorkCenters::choices(*m_db));
}
