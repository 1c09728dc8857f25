/*
 * Puts a Sheet on screen through a QTableView. SheetModel maps the sheet's rows below its fixed
 * rows to model rows, turns the sheet's cell and structure signals into Qt model notifications,
 * and asks the window's hooks (canEdit, validateEntry, editText) about editing. SheetHeader paints
 * sheet row 0 as the column header. SheetView copies column widths, hidden columns and merges from
 * the sheet after each structure change, and writes user resizes back to the sheet. TextMeasurer
 * gives the sheet text widths in the same fonts the view paints with, so fitted widths match the
 * grid.
 */
#include "ui/common/SheetView.h"

#include "ui/common/NumberEntry.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <cmath>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// A point size of zero or less keeps the application's size; bold and italic are always set from
// the format.
QFont fontFor(const CellFormat &f)
{
    QFont font = QApplication::font();
    if (f.pointSize > 0)
        font.setPointSize(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Default horizontal alignment is left and default vertical alignment is bottom, so unformatted
// cells sit bottom-left.
Qt::Alignment alignmentFor(const CellFormat &f)
{
    Qt::Alignment a;
    switch (f.hAlign) {
    case SheetFmt::HAlign::Left: a |= Qt::AlignLeft; break;
    case SheetFmt::HAlign::Center: a |= Qt::AlignHCenter; break;
    case SheetFmt::HAlign::Right: a |= Qt::AlignRight; break;
    case SheetFmt::HAlign::Default: a |= Qt::AlignLeft; break;
    }
    switch (f.vAlign) {
    case SheetFmt::VAlign::Top: a |= Qt::AlignTop; break;
    case SheetFmt::VAlign::Center: a |= Qt::AlignVCenter; break;
    case SheetFmt::VAlign::Bottom:
    case SheetFmt::VAlign::Default: a |= Qt::AlignBottom; break;
    }
    return a;
}

// Widths of texts in the grid's fonts. Fitting a column measures every cell of it, tens of
// thousands in a large quote, so Latin-1 text is measured as the sum of its characters'
// advances, each looked up once per font. Kerning and ligatures mostly narrow a shaped text, and
// the margin a fitted column gets covers the rare pair that widens it.
class TextMeasurer
{
public:
    // Example key: 10 pt bold, not italic, gives (10 << 2) | 2 = 42. Each key's 256-entry table is
    // filled on first use and then reused.
    int operator()(const QString &text, const CellFormat &f)
    {
        // The font of a cell is the application's with the cell's size and style.
        const int key = (f.pointSize << 2) | (f.bold ? 2 : 0) | (f.italic ? 1 : 0);
        // operator[] inserts an empty vector for a new key, and an empty vector is the sign that
        // the table still has to be built.
        QVector<qreal> &advances = m_fonts[key];
        if (advances.isEmpty()) {
            const QFontMetricsF metrics(fontFor(f));
            advances.resize(256);
            for (int ch = 0; ch < 256; ++ch)
                advances[ch] = metrics.horizontalAdvance(QChar(ch));
        }
        qreal width = 0;
        // A single character above U+00FF abandons the sum and measures the whole text with full
        // shaping. The fast path therefore covers only texts that are entirely Latin-1.
        for (const QChar c : text) {
            if (c.unicode() > 0xFF)
                return QFontMetrics(fontFor(f)).horizontalAdvance(text);
            width += advances[c.unicode()];
        }
        // Rounding up keeps a fractional total from giving a column one pixel too few.
        return int(std::ceil(width));
    }

private:
    QHash<int, QVector<qreal>> m_fonts;
};

// Adds the numeric input filter to the cell editors whenever the view's numeric-editor switch is
// on, which is the default.
class SheetDelegate : public QStyledItemDelegate
{
public:
    explicit SheetDelegate(SheetView *view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a QLineEdit editor gets the filter. The filter is created with the editor as its
        // parent, so it lives exactly as long as the editor.
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && m_view->numericEditor())
            new NumberEntry::Filter(edit, NumberEntry::Minus::Anywhere);
        return w;
    }

private:
    SheetView *m_view;
};

} // namespace

// ---- model ----

void SheetModel::setSheet(Sheet *sheet)
{
    // The reset brackets the whole swap, so views never see counts belonging to one sheet mixed
    // with data from the other.
    beginResetModel();
    // Dropping the old sheet's connections stops its cell and structure signals from reaching a
    // model that now shows another sheet.
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    m_sheet = sheet;
    m_rows = rowCount();
    m_cols = columnCount();
    if (m_sheet) {
        // Fixed rows live in the header, so they are subtracted. The result is clamped at 0 for a
        // sheet that has fewer rows than fixed rows.
        m_rows = std::max(0, m_sheet->rowCount() - m_sheet->fixedRows());
        m_cols = m_sheet->columnCount();
        connect(m_sheet, &Sheet::cellChanged, this, &SheetModel::onCellChanged);
        connect(m_sheet, &Sheet::structureChanged, this, &SheetModel::syncSize);
    }
    endResetModel();
}

int SheetModel::sheetRow(int modelRow) const { return modelRow + fixedRows(); }

int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

// Brings the model's counts to the sheet's size with insert and remove notifications. Example:
// m_rows 5 and a sheet of 8 rows with 1 fixed row gives rows 7, so rows 5 and 6 are inserted. All
// cells and headers are then announced as changed, because a structure change can move contents
// without changing the counts.
void SheetModel::syncSize()
{
    if (!m_sheet)
        return;
    const int rows = std::max(0, m_sheet->rowCount() - m_sheet->fixedRows());
    const int cols = m_sheet->columnCount();
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    if (cols > m_cols) {
        beginInsertColumns({}, m_cols, cols - 1);
        m_cols = cols;
        endInsertColumns();
    } else if (cols < m_cols) {
        beginRemoveColumns({}, cols, m_cols - 1);
        m_cols = cols;
        endRemoveColumns();
    }
    if (m_rows > 0 && m_cols > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1));
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

void SheetModel::onCellChanged(int row, int col)
{
    // A write may come before the size signal has been handled.
    if (col >= m_cols || row - fixedRows() >= m_rows)
        syncSize();
    // A write to a fixed row only repaints the header. Only sheet row 0 is shown there, through
    // headerData.
    if (row < fixedRows()) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex i = index(row - fixedRows(), col);
    emit dataChanged(i, i);
}

QVariant SheetModel::cellData(int sheetRow, int col, int role) const
{
    if (!m_sheet)
        return {};
    const CellFormat f = m_sheet->format(sheetRow, col);
    switch (role) {
    case Qt::EditRole:
        // The editText hook supplies the editor's starting text. When the hook is unset or returns
        // nothing, the editor opens on the displayed text.
        if (editText)
            if (std::optional<QString> t = editText(sheetRow, col))
                return *t;
        return m_sheet->text(sheetRow, col);
    case Qt::DisplayRole:
        return m_sheet->text(sheetRow, col);
    case Qt::FontRole:
        return fontFor(f);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentFor(f));
    case Qt::BackgroundRole:
        // Without a background colour the role stays empty, and the view's own palette shows
        // through.
        if (auto bg = m_sheet->effectiveBackground(sheetRow, col))
            return QColor(QRgb(*bg));
        return {};
    default:
        return {};
    }
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    return cellData(sheetRow(index.row()), index.column(), role);
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The header always reads sheet row 0 whenever there is at least one fixed row. Without fixed
    // rows the header is hidden by applyStructure.
    if (o == Qt::Horizontal && fixedRows() > 0)
        return cellData(0, section, role);
    return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only when a canEdit hook is set and it returns true.
    if (canEdit && canEdit(sheetRow(index.row()), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool SheetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_sheet || !index.isValid() || role != Qt::EditRole)
        return false;
    const int r = sheetRow(index.row());
    const int c = index.column();
    // The edit check is repeated here, so a programmatic setData cannot write a cell the hook
    // refuses.
    if (!canEdit || !canEdit(r, c))
        return false;
    const QString text = value.toString();
    // A false from validateEntry leaves the sheet untouched and returns false, so the view shows
    // the old text again.
    if (validateEntry && !validateEntry(r, c, text))
        return false; // the cell keeps its previous text
    m_sheet->setText(r, c, text);
    return true;
}

// ---- header ----

SheetHeader::SheetHeader(SheetModel *model, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent), m_model(model)
{
    // The header only shows the title row: clicks and selection highlights would suggest sorting
    // or selecting columns.
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultSectionSize(Sheet::DefaultColumnWidth);
    // A minimum size of 0 lets sheet columns of any width, however narrow, be shown exactly.
    setMinimumSectionSize(0);
}

void SheetHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // Save and restore keep the pen and font changes here from leaking into the header's other
    // painting.
    painter->save();
    const QVariant bg = m_model->headerData(logicalIndex, Qt::Horizontal, Qt::BackgroundRole);
    painter->fillRect(rect, bg.isValid() ? bg.value<QColor>() : palette().color(QPalette::Base));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    painter->setPen(palette().color(QPalette::Text));
    painter->setFont(m_model->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole).value<QFont>());
    const auto align = m_model->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole)
                           .value<Qt::Alignment>();
    // The text is inset 3 pixels on each side, so it does not touch the grid lines drawn at the
    // right edge.
    painter->drawText(rect.adjusted(3, 0, -3, 0), int(align),
                      m_model->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString());
    painter->restore();
}

QSize SheetHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The header row is as tall as a sheet row, so the title looks like the rest of the sheet.
    s.setHeight(Sheet::DefaultRowHeight);
    return s;
}

// ---- view ----

SheetView::SheetView(QWidget *parent) : QTableView(parent), m_model(new SheetModel(this))
{
    setModel(m_model);
    auto *header = new SheetHeader(m_model, this);
    setHorizontalHeader(header);
    // Double-clicking a column border fits the column through the sheet, so the export
    // gets the same width.
    disconnect(header, &QHeaderView::sectionHandleDoubleClicked, this,
               &QTableView::resizeColumnToContents);
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int c) {
        if (sheet())
            sheet()->autoSizeColumn(c);
    });
    // Widths that the user drags go into the sheet. m_applying silences this while applyStructure
    // sets widths taken from the sheet, which would otherwise be written straight back.
    connect(header, &QHeaderView::sectionResized, this, [this](int c, int, int w) {
        if (!m_applying && sheet())
            sheet()->setColumnWidth(c, w);
    });
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(4);
    verticalHeader()->setDefaultSectionSize(Sheet::DefaultRowHeight);
    setItemDelegate(new SheetDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(true);
    // Mouse tracking delivers moves with no button pressed, which is what keeps the hint following
    // the pointer.
    setMouseTracking(true);
    // Tab and Shift+Tab move on to the window's next control, as the tab order says, instead
    // of walking the cells; an open cell editor ends its entry first (see closeEditor).
    setTabKeyNavigation(false);
    // Inserted sections and a reset get their widths, hidden states and spans from the sheet
    // again.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &SheetView::applyStructure);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &SheetView::applyStructure);
    connect(m_model, &QAbstractItemModel::modelReset, this, &SheetView::applyStructure);
}

void SheetView::setSheet(Sheet *s)
{
    if (sheet())
        disconnect(sheet(), nullptr, this, nullptr);
    m_model->setSheet(s);
    if (s) {
        // Widths fitted to the texts are the widths these fonts need.
        s->setMeasurer(TextMeasurer());
        connect(s, &Sheet::structureChanged, this, &SheetView::applyStructure);
    }
    applyStructure();
}

void SheetView::applyStructure()
{
    Sheet *s = sheet();
    if (!s)
        return;
    m_applying = true;
    QHeaderView *header = horizontalHeader();
    // The header row is shown only when the sheet has a fixed row to put in it.
    header->setVisible(s->fixedRows() > 0);
    // A header that paints works out where a resized section now stands, a pass over every
    // section before it: all widths are set first, then it lays out once.
    const bool headerUpdates = header->updatesEnabled();
    header->setUpdatesEnabled(false);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int w = s->columnWidth(c);
        // A sheet width of 0 means the column is hidden. A hidden column keeps its last view
        // width.
        setColumnHidden(c, w == 0);
        if (w > 0 && columnWidth(c) != w)
            setColumnWidth(c, w);
    }
    header->setUpdatesEnabled(headerUpdates);
    clearSpans();
    // Merges are shifted past the fixed rows. Example: with 1 fixed row, a merge over sheet rows
    // 1–2 and columns 0–3 becomes a span starting at model row 0 that is 2 rows tall and 4 columns
    // wide. Merges that start in a fixed row or reach past the model are skipped.
    for (const CellRange &m : s->merges()) {
        const int r1 = m.row1 - s->fixedRows();
        if (r1 < 0 || m.row2 - s->fixedRows() >= m_model->rowCount()
            || m.col2 >= m_model->columnCount())
            continue;
        setSpan(r1, m.col1, m.row2 - m.row1 + 1, m.col2 - m.col1 + 1);
    }
    m_applying = false;
    viewport()->update();
    horizontalHeader()->viewport()->update();
}

QModelIndex SheetView::indexOf(int sheetRow, int col) const
{
    // A fixed row gives a negative model row, which QAbstractTableModel::index turns into an
    // invalid index.
    return m_model->index(sheetRow - m_model->fixedRows(), col);
}

void SheetView::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    // The open editor belongs to the current cell. commitData sends its text through setData, so
    // validateEntry decides whether the text is kept.
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void SheetView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate has committed the text (through the entry check) before it asks for the
    // next or previous cell; without tab navigation the focus leaves the grid instead.
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    if (!tabKeyNavigation() && (next || hint == QAbstractItemDelegate::EditPreviousItem)) {
        // NoHint closes the editor without moving the current cell, and the focus then goes to the
        // next or previous control.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

QPoint SheetView::cellAt(const QPoint &viewportPos) const
{
    const QModelIndex i = indexAt(viewportPos);
    if (!i.isValid())
        return {-1, -1};
    // The x coordinate is the column and y is the sheet row, fixed rows included.
    return {i.column(), m_model->sheetRow(i.row())};
}

void SheetView::updateHintAt(const QPoint &viewportPos)
{
    const QPoint cell = cellAt(viewportPos);
    // Positions outside any cell, or an unset hook, leave the hint and tooltip as they were.
    if (cell.y() < 0 || !m_hintFor)
        return;
    if (auto h = m_hintFor(cell.y(), cell.x())) {
        m_hint = *h;
        viewport()->setToolTip(m_hint);
    }
}

void SheetView::mouseMoveEvent(QMouseEvent *e)
{
    updateHintAt(e->position().toPoint());
    QTableView::mouseMoveEvent(e);
}
