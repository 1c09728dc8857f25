/*
 * Builds the shared list window of the base-data editors and its grid. ListGrid is a read-only,
 * row-selecting table that frames the current row and shows cut-off cell text as a tooltip. The
 * ListWindow constructor creates the boxes, buttons, grid and model and wires every control
 * through guarded(). A member then sets rows, texts and extra inputs, and finishSetup, called
 * last, lays everything out, sets the tab order and opens the list. Every write goes through
 * storeAndReload, which reads the list again on success, on a stale refusal and on any other
 * failure; each read leaves the first row current.
 */
#include "ui/common/ListWindow.h"

#include "ui/common/Widgets.h"

#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

// ---------------------------------------------------------------------------------------------
ListGrid::ListGrid(QWidget *parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // Each row is the font's height plus 8 pixels, e.g. 24 pixels for a 16-pixel font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

bool ListGrid::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        const QModelIndex idx = indexAt(he->pos());
        if (idx.isValid()) {
            const QString text = idx.data(Qt::DisplayRole).toString();
            const QRect r = visualRect(idx);
            // The cell's padding on both sides, as the item delegate draws it.
            const int needed = viewport()->fontMetrics().horizontalAdvance(text) + 8;
            // A cell whose text needs more room than it has shows that text in full. For example,
            // 120 pixels of text plus 8 is 128, which exceeds a 100-pixel cell, so the tooltip
            // appears and stays while the pointer is inside that cell's rectangle.
            if (!text.isEmpty() && needed > r.width()) {
                QToolTip::showText(he->globalPos(), text, viewport(), r);
                return true;
            }
        }
        // Elsewhere, or where the cell's text fits, the grid's own hint is shown if it has one.
        if (!toolTip().isEmpty()) {
            QToolTip::showText(he->globalPos(), toolTip(), viewport());
            return true;
        }
        // With neither, any open tooltip is hidden, and returning true keeps the base view from
        // showing the item's own tooltip.
        QToolTip::hideText();
        e->ignore();
        return true;
    }
    return QTableView::viewportEvent(e);
}

void ListGrid::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // A frame in the selection colour, distinct from the fill of a selected row: in the
    // multi-selection windows the current row is not selected until the user selects it.
    const QRect row(0, rowViewportPosition(current.row()), viewport()->width(), rowHeight(current.row()));
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // The rectangle is inset by one pixel so that the 2-pixel pen stays inside the row and is not
    // clipped by the neighbouring rows.
    p.drawRect(row.adjusted(1, 1, -1, -1));
}

void ListGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // The frame spans the whole row; the view itself repaints only the cells it knows changed.
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
ListWindow::ListWindow(Sql::Database db, QWidget *parent, QLineEdit *nameEdit)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // A supplied box is reparented to the window, so the window owns the name box either way.
    ed_name = nameEdit ? nameEdit : new QLineEdit;
    ed_name->setParent(this);
    ed_name->setObjectName(QStringLiteral("ed_name"));
    ed_description = new QLineEdit(this);
    ed_description->setObjectName(QStringLiteral("ed_description"));
    lbl_Calc_Center = new QLabel(QStringLiteral("Name:"), this);
    lbl_Calc_Center->setObjectName(QStringLiteral("lbl_Calc_Center"));
    lbl_Calc_Center->setBuddy(ed_name);
    lbl_description = new QLabel(QStringLiteral("Description:"), this);
    lbl_description->setObjectName(QStringLiteral("lbl_description"));
    lbl_description->setBuddy(ed_description);
    // The default input rows, in order; addInputRow inserts into this list, and finishSetup lays
    // it out.
    m_inputRows = {{lbl_Calc_Center, ed_name}, {lbl_description, ed_description}};

    auto button = [this](const char *name, const QString &caption) {
        return makeButton(this, name, caption);
    };
    btn_add = button("btn_add", QStringLiteral("Add As New"));
    btn_savedited = button("btn_savedited", QStringLiteral("Save Edited"));
    btn_delete = button("btn_delete", QStringLiteral("Delete Selected"));
    btn_close = button("btn_close", QStringLiteral("Close"));

    grid = new ListGrid(this);
    model = new QueryModel(m_db, this);
    grid->setModel(model);

    moveSlot = new QHBoxLayout;
    moveSlot->setSpacing(2);
    belowGrid = new QVBoxLayout;

    // Each handler runs inside guarded(), so an exception from a click shows the error box and
    // never leaves the Qt slot.
    connect(btn_add, &QPushButton::clicked, this, [this] { guarded([this] { btn_addClick(); }); });
    connect(btn_savedited, &QPushButton::clicked, this,
            [this] { guarded([this] { btn_saveditedClick(); }); });
    connect(btn_delete, &QPushButton::clicked, this,
            [this] { guarded([this] { btn_deleteClick(); }); });
    connect(btn_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { GridDblClick(); }); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guarded([this, column] { GridTitleClick(column); }); });
    // currentRowChanged is the hook members override; it also runs after every read of the list,
    // through runQuery.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { guarded([this] { currentRowChanged(); }); });
}

void ListWindow::addInputRow(QLabel *label, QWidget *field, int position)
{
    // An out-of-range position appends: with two rows, position 5 or -1 becomes 2.
    if (position < 0 || position > m_inputRows.size())
        position = int(m_inputRows.size());
    m_inputRows.insert(position, {label, field});
}

void ListWindow::setRows(const NamedRows::Table &table, const QVector<NamedRows::Reference> &references)
{
    m_rows = table;
    m_references = references;
}

void ListWindow::finishSetup(const Sql::Query &openingQuery)
{
    if (m_rows.description.isEmpty()) {
        // A table without a description column drops the description row from the layout and tab
        // order. This is why setRows must run before finishSetup.
        m_inputRows.removeIf([this](const auto &r) { return r.second == ed_description; });
        ed_description->hide();
        lbl_description->hide();
    }
    model->setKeyField(m_rows.key);
    grid->setSelectionMode(m_multiSelect ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);

    auto *inputs = new QGridLayout;
    for (int i = 0; i < m_inputRows.size(); ++i) {
        inputs->addWidget(m_inputRows[i].first, i, 0);
        inputs->addWidget(m_inputRows[i].second, i, 1);
    }
    inputs->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_add);
    buttons->addWidget(btn_savedited);
    buttons->addLayout(moveSlot);
    buttons->addWidget(btn_delete);
    buttons->addStretch();

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(btn_close);

    auto *main = new QVBoxLayout(this);
    // The grid's stretch factor of 1 gives it all the height the inputs and buttons leave over.
    if (m_gridFirst) {
        // Top to bottom in tab order: the grid, the buttons that act on it, the name box.
        main->addWidget(grid, 1);
        main->addLayout(belowGrid);
        main->addLayout(buttons);
        main->addLayout(inputs);
    } else {
        main->addLayout(inputs);
        main->addLayout(buttons);
        main->addWidget(grid, 1);
        main->addLayout(belowGrid);
    }
    main->addLayout(closeRow);

    // Tab order follows the layout: inputs, buttons, grid, close; or grid, buttons, inputs,
    // close when the grid comes first.
    QWidgetList inputOrder;
    for (const auto &r : m_inputRows)
        inputOrder << r.second;
    QWidgetList gridOrder{grid};
    // Only widgets placed directly in belowGrid join the tab order; nested layouts in it are
    // skipped.
    for (int i = 0; i < belowGrid->count(); ++i)
        if (QWidget *w = belowGrid->itemAt(i)->widget())
            gridOrder << w;
    const QWidgetList buttonOrder{btn_add, btn_savedited, btn_delete};
    const QWidgetList order = m_gridFirst ? gridOrder + buttonOrder + inputOrder + QWidgetList{btn_close}
                                          : inputOrder + buttonOrder + gridOrder + QWidgetList{btn_close};
    // Each widget is chained to the next, so Tab walks the list in order and ends at Close.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Enter on a focused button presses that button (application-wide), so "Close" being the
    // default never swallows a row a keyboard user meant to add.
    if (m_closeIsDefault)
        btn_close->setDefault(true);

    // Opening: the list, nothing loaded, the first row current but not selected. A list that
    // cannot be read shows the error and leaves the window usable with an empty grid.
    setEdited(-1);
    guarded([&] { reloadWith(openingQuery); });
    ed_name->setFocus();
}

bool ListWindow::event(QEvent *e)
{
    // Every activation, including a return from a message box, calls FormActivate, which by
    // default puts the focus back in the name box.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void ListWindow::keyPressEvent(QKeyEvent *e)
{
    // When Close is not the default button, a bare Escape is eaten here, so it does not reach
    // QDialog and reject the window.
    if (!m_closeIsDefault && e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void ListWindow::FormActivate()
{
    if (m_focusNameOnActivate)
        ed_name->setFocus();
}

// ---- grid -----------------------------------------------------------------------------------
void ListWindow::setColumnWidths(const QVector<int> &widths)
{
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
}

int ListWindow::currentRow() const
{
    const QModelIndex idx = grid->currentIndex();
    // A current index past the end of the model, which can remain after the list shrank, counts as
    // no current row.
    return idx.isValid() && idx.row() < model->rowCount() ? idx.row() : -1;
}

void ListWindow::setCurrentRow(int row, bool select)
{
    // An empty list leaves nothing current and nothing selected.
    if (model->rowCount() == 0) {
        grid->selectionModel()->clear();
        return;
    }
    // Any out-of-range row, -1 included, falls back to the first row.
    if (row < 0 || row >= model->rowCount())
        row = 0;
    const QModelIndex idx = model->index(row, 0);
    // In a single-selection grid the current row is always selected as well. In a multi-selection
    // grid it is only selected when `select` is true.
    grid->selectionModel()->setCurrentIndex(
        idx, select || !m_multiSelect ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                      : QItemSelectionModel::NoUpdate);
    grid->scrollTo(idx);
}

void ListWindow::clearSelection()
{
    if (m_multiSelect)
        grid->clearSelection();
    else
        setCurrentRow(currentRow());
}

void ListWindow::reload()
{
    runQuery([this] { model->reload(); });
}

void ListWindow::reloadWith(const Sql::Query &query)
{
    runQuery([this, &query] { model->setQuery(query); });
}

void ListWindow::runQuery(const std::function<void()> &query)
{
    // Also after a failed query: the (empty) list then has no current row to act on.
    try {
        query();
    } catch (...) {
        // The reset runs before the rethrow so that the hooks see an empty or stale list with a
        // valid current state.
        setCurrentRow(-1);
        currentRowChanged();
        throw;
    }
    setCurrentRow(-1);
    currentRowChanged();
}

Sql::Query ListWindow::sortQuery(const QString &field) const
{
    // An empty query tells GridTitleClick to keep the present order.
    if (!m_resortOnTitleClick)
        return {};
    return NamedRows::sortedList(m_rows, field);
}

void ListWindow::GridTitleClick(int column)
{
    const Sql::Query query = sortQuery(model->columnField(column));
    if (!query.isEmpty())
        reloadWith(query);
}

// ---- loading and writing --------------------------------------------------------------------
void ListWindow::setEdited(qint64 id)
{
    // -1 means nothing is loaded; "Save Edited" is enabled only while a row is loaded.
    EditedID = qint32(id);
    btn_savedited->setEnabled(id != -1);
}

void ListWindow::GridDblClick()
{
    const int row = currentRow();
    // A double click with no current row does nothing.
    if (row < 0)
        return;
    loadRow(row);
}

void ListWindow::loadRow(int row)
{
    ed_name->setText(model->value(row, m_rows.name).toString());
    // LoadedName is read back from the box, so it holds the list's text exactly as shown.
    LoadedName = ed_name->text();
    if (!m_rows.description.isEmpty())
        ed_description->setText(model->value(row, m_rows.description).toString());
    setEdited(model->key(row));
}

void ListWindow::clearInputs()
{
    ed_name->clear();
    ed_description->clear();
}

bool ListWindow::storeAndReload(const std::function<void()> &write)
{
    bool stored = false;
    // A stale refusal is caught inside storeOrShowStored, which reports it and calls showStored,
    // and that reloads. Any other failure reaches reloadOnFailure, which reloads and rethrows. So
    // each path reads the list exactly once.
    reloadOnFailure([&] { stored = storeOrShowStored(write, [this] { showStored(); }); },
                    [this] { reload(); });
    // Only a stored write reloads here, because the refused path already reloaded inside
    // showStored.
    if (stored)
        reload();
    return stored;
}

bool ListWindow::writeAndReset(const std::function<void()> &write)
{
    // After a failure the list shows what the file now holds and the inputs keep what the user
    // typed; the error box then reports it.
    if (!storeAndReload(write))
        return false;
    // These resets happen only after a successful store; on failure the typed text and the loaded
    // row stay.
    clearInputs();
    setEdited(-1);
    clearSelection();
    return true;
}

void ListWindow::showStored()
{
    reload();
    // With nothing loaded, the fresh list is all there is to show.
    if (EditedID == -1)
        return;
    // The loaded key is looked up again, because its position may differ in the fresh list.
    const int row = model->rowOfKey(EditedID);
    if (row < 0) {
        // Nothing left to save over; "Add As New" still stores what was typed.
        setEdited(-1);
        return;
    }
    setCurrentRow(row);
    loadedRowStored(row);
}

void ListWindow::loadedRowStored(int row)
{
    LoadedName = model->value(row, m_rows.name).toString();
}

NamedRows::Rename ListWindow::renameRule() const
{
    // An empty renameClash text means no rename test is made, so the rename may take any name.
    return m_texts.renameClash.isEmpty() ? NamedRows::Rename::AnyName : NamedRows::Rename::FreeName;
}

bool ListWindow::nameExists(const QString &name)
{
    return NamedRows::nameExists(*m_db, m_rows, name);
}

bool ListWindow::nameExistsElsewhere(const QString &name, qint64 id)
{
    return NamedRows::nameExists(*m_db, m_rows, name, id);
}

void ListWindow::saveNew()
{
    writeAndReset([this] { NamedRows::insert(*m_db, m_rows, ed_name->text(), ed_description->text()); });
}

void ListWindow::overwrite(qint64 id)
{
    writeAndReset([this, id] {
        NamedRows::update(*m_db, m_rows, id, LoadedName, ed_name->text(), ed_description->text(),
                          renameRule());
    });
}

bool ListWindow::deleteUnlessUsed(qint64 id)
{
    return NamedRows::removeUnused(*m_db, m_rows, m_references, id);
}

void ListWindow::btn_addClick()
{
    const QString name = ed_name->text();
    // An empty name is ignored without a message.
    if (name.isEmpty())
        return;
    if (nameExists(name)) {
        dialogs().message(m_texts.existsCaption, m_texts.exists, IDialogs::Icon::Error);
        return;
    }
    // Clearing the loaded row before the insert makes this a new row, and "Save Edited" stays
    // disabled even if the insert fails.
    setEdited(-1);
    saveNew();
}

void ListWindow::btn_saveditedClick()
{
    // With nothing loaded, "Save Edited" behaves exactly as "Add As New".
    if (EditedID == -1) {
        btn_addClick();
        return;
    }
    if (!m_texts.renameClash.isEmpty() && nameExistsElsewhere(ed_name->text(), EditedID)) {
        dialogs().message(m_texts.existsCaption, m_texts.renameClash, IDialogs::Icon::Error);
        return;
    }
    // A declined question leaves the inputs and the list untouched.
    if (!m_texts.overwrite.isEmpty()
        && !askNoYes(QStringLiteral("Overwrite"), m_texts.overwrite, IDialogs::Icon::Error))
        return;
    overwrite(EditedID);
}

QVector<int> ListWindow::rowsToDelete() const
{
    QVector<int> rows;
    if (m_multiSelect) {
        for (const QModelIndex &i : grid->selectionModel()->selectedRows())
            rows.append(i.row());
    } else if (const int r = currentRow(); r >= 0) {
        rows.append(r);
    }
    return rows;
}

void ListWindow::btn_deleteClick()
{
    // The question comes before the rows are gathered; if none is selected or current, nothing
    // more happens.
    if (!askNoYes(QStringLiteral("Delete"), m_texts.deleteQuestion))
        return;
    const QVector<int> rows = rowsToDelete();
    if (rows.isEmpty())
        return;

    bool refused = false;
    bool deleted = false;
    // `failed` turns false only when the loop finishes. The reload then runs after a throw or
    // after at least one deletion; a run in which every row was refused leaves the list as it was.
    bool failed = true;
    // The list is not reloaded inside the loop, so the remaining rows stay where they are. Each
    // deletion stands on its own: after a failure the list shows what is left.
    writeThenReload(
        [&] {
            for (int row : rows) {
                // Keys are read from the unreloaded model, so row numbers gathered before the loop
                // still point at the right rows.
                if (deleteUnlessUsed(model->key(row)))
                    deleted = true;
                else
                    refused = true;
            }
            failed = false;
        },
        [&] {
            if (deleted || failed)
                reload();
        });
    // The refusal notice comes after the list was read again, and covers every refused row at
    // once.
    if (refused)
        dialogs().message(QStringLiteral("Delete failure"), m_texts.deleteFailure,
                          IDialogs::Icon::Information);
    // Only the two boxes: a type or currency choice stays for the next entry.
    ed_name->clear();
    ed_description->clear();
    // Unlike writeAndReset, the inputs are cleared even after a deletion failed or was refused.
    setEdited(-1);
    clearSelection();
    ed_name->setFocus();
}
