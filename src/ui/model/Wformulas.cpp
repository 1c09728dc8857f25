#include "ui/model/Wformulas.h"

#include "core/app/Failure.h"
#include "core/app/Globals.h"
#include "core/model/CellFormula.h"
#include "core/model/ModelStructure.h"
#include "core/model/NamedSums.h"
#include "core/model/QuoteModelData.h"
#include "core/model/VariableData.h"
#include "core/model/buildquote.h"
#include "ui/common/BracketFreeEdit.h"
#include "ui/common/EditingDone.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/HintDelay.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/NumberEdit.h"
#include "ui/common/Widgets.h"
#include "ui/model/formulatree.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const char *const kTag = "tag";

template<class W>
W *named(W *w, const char *name, int tag = 0)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty(kTag, tag);
    return w;
}

QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    return makeButton(parent, name, caption);
}

QLabel *label(const QString &text, const char *name, QWidget *parent, QWidget *buddy)
{
    auto *l = named(new QLabel(text, parent), name);
    l->setBuddy(buddy);
    return l;
}

QTableWidget *variableGrid(const char *name, QWidget *parent)
{
    auto *g = named(new QTableWidget(0, 2, parent), name);
    g->setHorizontalHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Description")});
    QHeaderView *h = g->horizontalHeader();
    QFont bold = h->font();
    bold.setBold(true);
    h->setFont(bold);
    h->resizeSection(0, 200);
    h->resizeSection(1, 300);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(false);
    g->setTabKeyNavigation(false); // Tab goes on to the next control
    return g;
}

// Each cell's hint is its own text, so a long name or description can be read in full.
void addGridRow(QTableWidget *g, const QString &name, const QString &description)
{
    const int row = g->rowCount();
    g->insertRow(row);
    const QString texts[2] = {name, description};
    for (int c = 0; c < 2; ++c) {
        auto *item = new QTableWidgetItem(texts[c]);
        item->setToolTip(texts[c]);
        g->setItem(row, c, item);
    }
}

template<class List>
void fillGrid(QTableWidget *g, const List &rows)
{
    g->setRowCount(0);
    for (const auto &r : rows)
        addGridRow(g, r.name, r.description);
}

} // namespace

TFormulaWindow::TFormulaWindow(Sql::Database db, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_db(std::move(db))
{
    setUpLayout();
    execModelTree = [](TModelTree &tree) { return tree.exec(); };

    connect(Models, &LookupCombo::closeUp, this, [this] { guarded([&] { Modelschange(); }); });
    connect(CBWorkCenter, &LookupCombo::closeUp, this, [this] { guarded([&] { Cbworkcenterchange(); }); });
    connect(DBCostElement, &LookupCombo::closeUp, this, [this] { guarded([&] { DBCostElementChange(); }); });
    connect(CalcString, &QPlainTextEdit::textChanged, this, &TFormulaWindow::CalcStringChange);
    connect(isAdder, &QCheckBox::stateChanged, this, [this] { FormulaChanged = true; });
    connect(VariList, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { ListDblClick(VariList, row, QStringLiteral("["), QStringLiteral("]")); });
    connect(RateList, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { ListDblClick(RateList, row, QStringLiteral("["), QStringLiteral("]")); });
    connect(SumList, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { ListDblClick(SumList, row, QStringLiteral("{"), QStringLiteral("}")); });
    for (QPushButton *b : {Divide, Multiply, Add, Minus})
        connect(b, &QPushButton::clicked, this, [this, b] { OperatorClick(b->text()); });
    connect(btn_brackets, &QPushButton::clicked, this, &TFormulaWindow::btn_bracketsClick);
    connect(AddConstValue, &QPushButton::clicked, this, &TFormulaWindow::AddConstValueClick);
    connect(CheckButton, &QPushButton::clicked, this, [this] { guarded([&] { CheckButtonClick(); }); });
    connect(ModelCheckButton, &QPushButton::clicked, this, [this] { guarded([&] { ModelCheckButtonClick(); }); });
    connect(checkVars, &QPushButton::clicked, this, [this] { guarded([&] { checkVarsClick(); }); });
    connect(CalcCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(SumCenter, &BracketFreeEdit::editingDone, this, &TFormulaWindow::SaveSumCenter);
    connect(SumElement, &BracketFreeEdit::editingDone, this, &TFormulaWindow::SaveSumElement);
    // The description boxes end their editing like the name boxes: on Enter or on leaving.
    connect(watchEditingDone(SumCenterDescription), &EditingDone::editingDone, this,
            &TFormulaWindow::SaveSumCenter);
    connect(watchEditingDone(SumElementDescription), &EditingDone::editingDone, this,
            &TFormulaWindow::SaveSumElement);

    // Opening: nothing below the model can be used yet (the description boxes stay on until
    // their sums are first loaded).
    CBWorkCenter->setEnabled(false);
    DBCostElement->setEnabled(false);
    SumCenter->setEnabled(false);
    SumElement->setEnabled(false);
    isAdder->setEnabled(false);
    FormulaEditGroup->setEnabled(false);
    guarded([&] {
        Models->setRows(QuoteModels::choices(*m_db));
        FillUpVariables();
        FillUpRates();
    });
    HintDelay::set(50);
    WCOrder = 0;
    CEOrder = 0;
    UpdateModelCheckButton();
    FormulaChanged = false;
}

void TFormulaWindow::setUpLayout()
{
    setObjectName(QStringLiteral("FormulaWindow"));
    setWindowTitle(QStringLiteral("Quote Calculation"));
    Help::setKeyword(this, QStringLiteral("html/QuoteCalculation.html"));
    setFixedSize(1115, 873);
    setAutoFillBackground(true);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Models = named(new LookupCombo(this), "Models");
    ModelCheckButton = button(QStringLiteral("Check Model"), "ModelCheckButton", this);
    CalcCancel = button(QStringLiteral("Close"), "CalcCancel", this);
    CBWorkCenter = named(new LookupCombo(this), "CBWorkCenter", 1);
    SumCenter = named(new BracketFreeEdit(this), "SumCenter", 2);
    SumCenterDescription = named(new QLineEdit(this), "SumCenterDescription", 2);
    DBCostElement = named(new LookupCombo(this), "DBCostElement", 2);
    isAdder = named(new QCheckBox(QStringLiteral("Include calculation in price"), this), "isAdder", 3);
    SumElement = named(new BracketFreeEdit(this), "SumElement", 3);
    SumElementDescription = named(new QLineEdit(this), "SumElementDescription", 3);
    FormulaEditGroup = named(new QGroupBox(QStringLiteral("Formula Editor"), this), "FormulaEditGroup", 3);
    for (LookupCombo *c : {Models, CBWorkCenter, DBCostElement}) {
        c->setTypingOpensList(true);
        c->setMinimumWidth(260);
    }
    for (QLineEdit *e : {static_cast<QLineEdit *>(SumCenter), SumCenterDescription,
                         static_cast<QLineEdit *>(SumElement), SumElementDescription})
        e->setPlaceholderText(QStringLiteral("Not used for further calc."));
    isAdder->setChecked(true);

    QWidget *g = FormulaEditGroup;
    CalcString = named(new QPlainTextEdit(g), "CalcString");
    // Tab moves on to the next control: a tab character would make the formula fail its
    // check without anything visible to show why.
    CalcString->setTabChangesFocus(true);
    lb_Formula = named(new QLabel(g), "lb_Formula");
    lb_Formula->setAlignment(Qt::AlignCenter);
    ConstValue = named(new NumberEdit(g), "ConstValue");
    ConstValue->setMaximumWidth(160);
    AddConstValue = button(QStringLiteral("Insert Value"), "AddConstValue", g);
    Divide = button(QStringLiteral("/"), "Divide", g);
    Multiply = button(QStringLiteral("*"), "Multiply", g);
    Add = button(QStringLiteral("+"), "Add", g);
    Minus = button(QStringLiteral("-"), "Minus", g);
    btn_brackets = button(QStringLiteral("( )"), "btn_brackets", g);
    for (QPushButton *b : {Divide, Multiply, Add, Minus, btn_brackets})
        b->setFixedWidth(44);
    CheckButton = button(QStringLiteral("Check Formula"), "CheckButton", g);
    checkVars = button(QStringLiteral("Check Variables"), "checkVars", g);
    VariList = variableGrid("VariList", g);
    RateList = variableGrid("RateList", g);
    SumList = variableGrid("SumList", g);

    // Layout: the cascade on top, the formula group below it.
    auto *cascade = new QGridLayout;
    cascade->addWidget(label(QStringLiteral("Model:"), "LB_CalcName2", this, Models), 0, 0);
    cascade->addWidget(Models, 0, 1);
    auto *modelButtons = new QHBoxLayout;
    modelButtons->addWidget(ModelCheckButton);
    modelButtons->addStretch();
    modelButtons->addWidget(CalcCancel);
    cascade->addLayout(modelButtons, 0, 2, 1, 5);
    cascade->addWidget(label(QStringLiteral("Calc Center:"), "LB_CalcName", this, CBWorkCenter), 1, 0);
    cascade->addWidget(CBWorkCenter, 1, 1);
    cascade->addWidget(label(QStringLiteral("Sum Name:"), "Label1", this, SumCenter), 1, 3);
    cascade->addWidget(SumCenter, 1, 4);
    cascade->addWidget(label(QStringLiteral("Description:"), "Label6", this, SumCenterDescription), 1, 5);
    cascade->addWidget(SumCenterDescription, 1, 6);
    cascade->addWidget(label(QStringLiteral("Calc element:"), "LB_CalcName1", this, DBCostElement), 2, 0);
    cascade->addWidget(DBCostElement, 2, 1);
    cascade->addWidget(label(QStringLiteral("Sum Name:"), "Label2", this, SumElement), 2, 3);
    cascade->addWidget(SumElement, 2, 4);
    cascade->addWidget(label(QStringLiteral("Description:"), "Label7", this, SumElementDescription), 2, 5);
    cascade->addWidget(SumElementDescription, 2, 6);
    cascade->addWidget(isAdder, 3, 1);
    cascade->setColumnMinimumWidth(2, 16);
    cascade->setColumnStretch(4, 1);
    cascade->setColumnStretch(6, 2);

    auto *tools = new QHBoxLayout;
    tools->addWidget(label(QStringLiteral("Constant:"), "lb_ConstValue", g, ConstValue));
    tools->addWidget(ConstValue);
    tools->addWidget(AddConstValue);
    tools->addSpacing(16);
    for (QPushButton *b : {Divide, Multiply, Add, Minus, btn_brackets})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(CheckButton);
    tools->addWidget(checkVars);
    auto *lists = new QGridLayout;
    lists->addWidget(label(QStringLiteral("Manual Variables:"), "lb_manual", g, VariList), 0, 0);
    lists->addWidget(VariList, 1, 0);
    lists->addWidget(label(QStringLiteral("Table variables (rates):"), "lb_ratevariables", g, RateList), 0, 1);
    lists->addWidget(RateList, 1, 1);
    lists->addWidget(label(QStringLiteral("Available calculated variables:"), "lb_calcvariables", g, SumList), 2, 0);
    lists->addWidget(SumList, 3, 0);
    auto *groupLayout = new QVBoxLayout(FormulaEditGroup);
    groupLayout->addWidget(label(QStringLiteral("Calculation formula:"), "Label8", g, CalcString));
    groupLayout->addWidget(CalcString, 2);
    groupLayout->addWidget(lb_Formula);
    groupLayout->addLayout(tools);
    groupLayout->addLayout(lists, 5);
    auto *v = new QVBoxLayout(this);
    v->addLayout(cascade);
    v->addWidget(FormulaEditGroup, 1);
}

TFormulaWindow::~TFormulaWindow()
{
    // The boxes lose the focus while the window's children go; by then nothing of this
    // window may handle it.
    for (QLineEdit *e : {static_cast<QLineEdit *>(SumCenter), SumCenterDescription,
                         static_cast<QLineEdit *>(SumElement), SumElementDescription}) {
        disconnect(e, nullptr, this, nullptr);
        for (const EditingDone *watcher : e->findChildren<EditingDone *>(Qt::FindDirectChildrenOnly))
            disconnect(watcher, nullptr, this, nullptr);
    }
}

void TFormulaWindow::FillUpVariables()
{
    fillGrid(VariList, Variables::ofType(*m_db, 1));
}

void TFormulaWindow::FillUpRates()
{
    fillGrid(RateList, Variables::ofType(*m_db, 0));
}

void TFormulaWindow::SetTaggedControlsEnabled(int tag, bool enabled)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        const QVariant t = w->property(kTag);
        if (t.isValid() && t.toInt() == tag)
            w->setEnabled(enabled);
    }
    if (!enabled && tag == 1)
        SetTaggedControlsEnabled(2, false);
    else if (!enabled && tag == 2)
        SetTaggedControlsEnabled(3, false);
}

void TFormulaWindow::UpdateModelCheckButton()
{
    ModelCheckButton->setEnabled(ModelID > 0);
}

void TFormulaWindow::ClearFormulaEditor()
{
    isAdder->setChecked(true);
    CalcString->clear();
    SumElement->clear();
    SumElementDescription->clear();
    FormulaChanged = false;
}

void TFormulaWindow::ClearCostElementSelection()
{
    DBCostElement->setCurrentIndex(0);
}

void TFormulaWindow::ClearCenterDetails()
{
    SumCenter->clear();
    SumCenterDescription->clear();
    ClearCostElementSelection();
    ClearFormulaEditor();
}

void TFormulaWindow::ClearCenterSelection()
{
    CBWorkCenter->setCurrentIndex(0);
    ClearCenterDetails();
}

bool TFormulaWindow::SaveCostElementFormula()
{
    const CellFormula::Cell typed{CalcString->toPlainText(), isAdder->checkState() != Qt::Unchecked};
    const CellFormula::Cell loaded{m_cellFormula, m_cellIsAdder};
    if (!hasTypedChange()) {
        // A formula the window only showed is written back over itself alone: a newer one that
        // another editor stored meanwhile is shown instead, and a cell removed meanwhile is left
        // without a word, since nothing of the user's is lost.
        try {
            CellFormula::save(*m_db, ModelID, WCID, CEID, typed, loaded);
        } catch (const StaleWrite &) {
            GetCalcDetails();
        }
        FormulaChanged = false;
        return true;
    }
    bool kept = false;
    const bool stored = storeOrShowStored(
        [&] { CellFormula::save(*m_db, ModelID, WCID, CEID, typed, loaded); },
        [&] {
            // Another editor stored its formula meanwhile (the message shows it): the typed one
            // stays, and what is stored now counts as loaded, so leaving the cell again stores
            // the typed one over it knowingly. A cell removed meanwhile has no place for the
            // formula; the message carries its text and the window lets it go, since keeping it
            // pending would block every way of leaving the cell, closing the window included.
            const std::optional<CellFormula::Cell> cell = CellFormula::load(*m_db, ModelID, WCID, CEID);
            if (!cell)
                return;
            m_cellFormula = cell->formula;
            m_cellIsAdder = cell->isAdder;
            kept = true;
        });
    if (kept)
        return false;
    // Cleared only once the write is committed: a failed save keeps the typed text pending.
    FormulaChanged = false;
    if (stored) {
        m_cellFormula = typed.formula;
        m_cellIsAdder = typed.isAdder;
    }
    return true;
}

bool TFormulaWindow::hasTypedChange() const
{
    return FormulaChanged && ModelID != -1 && WCID != -1 && CEID != -1
           && (CalcString->toPlainText() != m_cellFormula
               || (isAdder->checkState() != Qt::Unchecked) != m_cellIsAdder);
}

void TFormulaWindow::closeEvent(QCloseEvent *event)
{
    // Closing leaves the cell as choosing another one does, so a typed formula is written as a
    // close-up would write it; there is nothing else to ask, since no way of leaving a cell
    // discards its formula. Only a change of the user's is written: a window that merely showed
    // the cell closes without writing, so it neither overwrites what another editor saved
    // meanwhile nor fails on a locked file. A failed write keeps the window open with the text;
    // the error box says why.
    bool left = false;
    if (hasTypedChange() && !(guarded([&] { left = SaveCostElementFormula(); }) && left)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TFormulaWindow::savePending(LookupCombo *level, qint32 chosen)
{
    if (!(FormulaChanged && WCID != -1 && ModelID != -1 && CEID != -1))
        return true;
    bool left = false;
    try {
        left = SaveCostElementFormula();
    } catch (...) {
        level->setKey(chosen);
        throw;
    }
    // The new choice is not loaded, so the list goes back to the cell the memo still belongs
    // to: a name shown over another cell's formula invites edits to the wrong cell.
    if (!left)
        level->setKey(chosen);
    return left;
}

void TFormulaWindow::Modelschange()
{
    if (!savePending(Models, ModelID))
        return;
    ModelID = Models->currentIndex() < 0 ? -1 : qint32(Models->key());
    if (ModelID > -1) {
        CBWorkCenter->setRows(ModelStructure::centres(*m_db, ModelID));
        CBWorkCenter->setCurrentIndex(0);
        SetTaggedControlsEnabled(1, true);
    } else {
        CBWorkCenter->setCurrentIndex(0);
        SetTaggedControlsEnabled(1, false);
    }
    SetTaggedControlsEnabled(2, false);
    ClearCenterSelection();
    ConstValue->setLastValid(QString());
    UpdateModelCheckButton();
}

void TFormulaWindow::Cbworkcenterchange()
{
    if (!savePending(CBWorkCenter, WCID))
        return;
    const int index = CBWorkCenter->currentIndex();
    if (index == 0) {
        SetTaggedControlsEnabled(2, false);
        ClearCenterDetails();
        ClearFormulaEditor();
    } else if (index > 0) {
        WCID = qint32(CBWorkCenter->key());
        SetCostElementSQL(ModelID, WCID);
        SetTaggedControlsEnabled(2, true);
        SetTaggedControlsEnabled(3, false);
        ClearFormulaEditor();
        GetSumCenter();
        DebugLog(QStringLiteral("Value:%1!...%2...SWC:%3").arg(CBWorkCenter->key()).arg(index).arg(WCID));
    }
    SumCenter->setLastAccepted(SumCenter->text());
}

void TFormulaWindow::SetCostElementSQL(qint32 modelID, qint32 wcID)
{
    DBCostElement->setRows(ModelStructure::cells(*m_db, modelID, wcID));
    DBCostElement->setCurrentIndex(0);
}

void TFormulaWindow::DBCostElementChange()
{
    if (!savePending(DBCostElement, CEID))
        return;
    // No entry chosen (a position past the list) counts as none.
    const qint32 id = DBCostElement->currentIndex() < 0 ? -1 : qint32(DBCostElement->key());
    DebugLog(QStringLiteral("Value:%1!...").arg(id));
    CEID = id;
    if (CEID == -1) {
        SetTaggedControlsEnabled(3, false);
        ClearFormulaEditor();
    } else {
        SetTaggedControlsEnabled(3, true);
        GetCalcDetails();
        GetSumElement();
    }
    GetWCElementOrders();
    SumElement->setLastAccepted(SumElement->text());
}

void TFormulaWindow::GetCalcDetails()
{
    const std::optional<CellFormula::Cell> cell = CellFormula::load(*m_db, ModelID, WCID, CEID);
    if (cell) {
        if (CalcString->toPlainText() != cell->formula)
            CalcString->setPlainText(cell->formula);
        isAdder->setChecked(cell->isAdder);
    } else {
        WCOrder = 0;
        CEOrder = 0;
    }
    m_cellFormula = CalcString->toPlainText();
    m_cellIsAdder = isAdder->isChecked();
    FillUpSums();
}

void TFormulaWindow::GetWCElementOrders()
{
    const CellFormula::Orders o = CellFormula::orders(*m_db, ModelID, WCID, CEID);
    WCOrder = o.wcOrder;
    CEOrder = o.ceOrder;
    FillUpSums();
}

void TFormulaWindow::SelectPosition(int modelIndex, int centreIndex, int costElementIndex)
{
    ModelID = -1;
    WCID = -1;
    CEID = -1;
    Models->setCurrentIndex(modelIndex);
    Modelschange();
    CBWorkCenter->setCurrentIndex(centreIndex);
    Cbworkcenterchange();
    DBCostElement->setCurrentIndex(costElementIndex);
    DBCostElementChange();
}

void TFormulaWindow::CalcStringChange()
{
    FormulaChanged = true;
    lb_Formula->clear();
}

void TFormulaWindow::insertIntoFormula(const QString &text)
{
    QTextCursor c = CalcString->textCursor();
    c.insertText(text);
    CalcString->setTextCursor(c);
}

void TFormulaWindow::ListDblClick(QTableWidget *list, int row, const QString &open, const QString &close)
{
    if (row < 0)
        return;
    const int current = list->currentRow();
    if (current < 0 || !list->item(current, 0))
        return;
    insertIntoFormula(open + list->item(current, 0)->text() + close);
}

bool TFormulaWindow::CheckInsertPosition() const
{
    const int start = CalcString->textCursor().selectionStart();
    if (start <= 0)
        return false;
    const QChar c = CalcString->toPlainText().at(start - 1);
    return c == QLatin1Char(']') || c == QLatin1Char(')') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

void TFormulaWindow::OperatorClick(const QString &op)
{
    if (CheckInsertPosition()) {
        QTextCursor c = CalcString->textCursor();
        c.setPosition(c.selectionStart());
        c.insertText(op);
        CalcString->setTextCursor(c);
    }
    CalcString->setFocus();
}

void TFormulaWindow::btn_bracketsClick()
{
    QTextCursor c = CalcString->textCursor();
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    c.beginEditBlock();
    c.setPosition(end);
    c.insertText(QStringLiteral(")"));
    c.setPosition(start);
    c.insertText(QStringLiteral("("));
    c.endEditBlock();
    c.setPosition(end + 2);
    CalcString->setTextCursor(c);
    CalcString->setFocus();
}

void TFormulaWindow::AddConstValueClick()
{
    const QString t = ConstValue->text();
    if (t.isEmpty())
        return; // nothing to insert
    if (t.startsWith(QLatin1Char('-')))
        insertIntoFormula(QStringLiteral("neg(") + t.mid(1) + QStringLiteral(")"));
    else
        insertIntoFormula(t);
}

void TFormulaWindow::CheckButtonClick()
{
    Formula = std::make_unique<TFormulaDecode>(CalcString->toPlainText());
    const bool ok = Formula->CheckSyntax();
    lb_Formula->setText(ok ? QStringLiteral("Formula is OK") : QStringLiteral("Formula is not OK"));
    QPalette p = lb_Formula->palette();
    p.setColor(QPalette::WindowText, ok ? QColor(0, 128, 0) : QColor(255, 0, 0));
    lb_Formula->setPalette(p);
}

void TFormulaWindow::ModelCheckButtonClick()
{
    if (FormulaChanged && !SaveCostElementFormula())
        return;
    TQuoteCreator creator(*m_db);
    creator.Init(ModelID);
    creator.checkQuoteModel();
    TModelTree tree(this);
    tree.SetUpTree(creator.ErrorList);
    if (execModelTree(tree) == QDialog::Accepted)
        SelectPosition(Models->currentIndex(), tree.ChosenWCPos, tree.ChosenCEPos);
}

void TFormulaWindow::checkVarsClick()
{
    if (!SaveCostElementFormula())
        return;
    TQuoteCreator creator(*m_db);
    creator.Init(ModelID);
    creator.getVariableList();
}

void TFormulaWindow::GetSumCenter()
{
    showSum(NamedSums::load(*m_db, ModelID, WCID, NamedSums::WholeCentre), SumCenter,
            SumCenterDescription, SumCenterID, m_shownSumCenter);
}

void TFormulaWindow::GetSumElement()
{
    DebugLog(NamedSums::loadTrace(ModelID, WCID, CEID));
    showSum(NamedSums::load(*m_db, ModelID, WCID, CEID), SumElement, SumElementDescription, SumElementID,
            m_shownSumElement);
}

void TFormulaWindow::showSum(const NamedSums::Sum &sum, BracketFreeEdit *name,
                             QLineEdit *description, qint32 &id, QString &shown)
{
    shown = sum.name;
    name->setText(sum.name);
    description->setText(sum.description);
    // Pasted brackets put back the name shown for this place (empty when it has none), never
    // one typed or loaded for another place, and never an empty box over an existing sum,
    // which would delete the sum when the editing ends.
    name->setLastAccepted(sum.name);
    id = sum.id;
    description->setEnabled(sum.id != -1);
}

void TFormulaWindow::FillUpSums()
{
    SumList->setRowCount(0);
    fillGrid(SumList, NamedSums::usable(*m_db, ModelID, WCOrder, CEOrder));
}

void TFormulaWindow::SaveSumCenter()
{
    saveSum(true);
}

void TFormulaWindow::SaveSumElement()
{
    saveSum(false);
}

void TFormulaWindow::saveSum(bool centre)
{
    const qint32 id = centre ? SumCenterID : SumElementID;
    const QString name = centre ? SumCenter->text() : SumElement->text();
    const QString description = centre ? SumCenterDescription->text() : SumElementDescription->text();
    const qint32 ce = centre ? NamedSums::WholeCentre : CEID;
    const QString shown = centre ? m_shownSumCenter : m_shownSumElement;
    const auto reload = [&] { centre ? GetSumCenter() : GetSumElement(); };
    // A failed save is rolled back and shown after the reload, which puts what the database
    // holds into the id and the description box's state; the boxes keep what the user typed,
    // so the next end of editing tries again. A save refused because another window changed the
    // sum of the place (stored one, removed it or the place) shows the stored state instead:
    // the typed name was meant for the sum the window showed, and the message names it.
    guarded([&] {
        reloadOnFailure(
            [&] {
                if (storeOrShowStored(
                        [&] { NamedSums::save(*m_db, id, name, description, ModelID, WCID, ce, shown); },
                        reload))
                    reload();
            },
            [&] {
                reload();
                (centre ? SumCenter : SumElement)->setText(name);
                (centre ? SumCenterDescription : SumElementDescription)->setText(description);
            });
    });
}
