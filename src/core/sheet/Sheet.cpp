#include "core/sheet/Sheet.h"

#include <algorithm>

namespace {

int estimateWidth(const QString &text, const CellFormat &f)
{
    // Roughly the advance of a proportional font: 7 pixels a character at 10 points.
    const int size = f.pointSize > 0 ? f.pointSize : Sheet::DefaultPointSize;
    double perChar = 7.0 * size / Sheet::DefaultPointSize;
    if (f.bold)
        perChar *= 1.1;
    return int(text.size() * perChar + 0.5);
}

// The widest a column grows by fitting itself to its texts. One very long name (a cost element
// of thousands of characters) would otherwise push every other column of every quote off the
// screen. 480 pixels hold some 68 characters of the grid's font, more than a name is read at a
// glance, and leave the value column beside a capped first column in view even in the quote
// editor at its smallest (600 pixels). The text stays whole in the cell and in the export, and
// the user can still widen the column by hand.
constexpr int kMaxFittedWidth = 480;

} // namespace

int Sheet::measure(const QString &text, const CellFormat &f) const
{
    // Fitting a column measures every cell of it; most texts are one line and need no split.
    if (!text.contains(QLatin1Char('\n')) && !text.endsWith(QLatin1Char('\r')))
        return m_measurer ? m_measurer(text, f) : estimateWidth(text, f);
    int widest = 0;
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString l = line.toString();
        widest = std::max(widest, m_measurer ? m_measurer(l, f) : estimateWidth(l, f));
    }
    return widest;
}

Sheet::Sheet(QObject *parent) : QObject(parent) {}

Sheet::Batch::~Batch()
{
    if (--m_sheet.m_batchDepth == 0 && m_sheet.m_batchChanged) {
        m_sheet.m_batchChanged = false;
        emit m_sheet.structureChanged();
    }
}

void Sheet::structureChange()
{
    if (m_batchDepth > 0)
        m_batchChanged = true;
    else
        emit structureChanged();
}

void Sheet::clear(int rows, int cols)
{
    m_cells.clear();
    m_merges.clear();
    m_mergeRows.clear();
    m_rowFills.clear();
    m_widths.clear();
    m_reservedCols = 0;
    m_rows = std::max(0, rows);
    m_cols = std::max(0, cols);
    structureChange();
}

void Sheet::grow(int rows, int cols)
{
    bool changed = false;
    if (rows > m_rows) {
        m_rows = rows;
        changed = true;
    }
    if (cols > m_cols) {
        m_cols = cols;
        changed = true;
    }
    if (changed)
        structureChange();
}

void Sheet::setRowCount(int rows)
{
    if (rows == m_rows || rows < 0)
        return;
    if (rows < m_rows) {
        // Shrinking drops what lies below; the grids never shrink below what they wrote.
        if (int(m_cells.size()) > rows)
            m_cells.resize(rows);
        m_rows = rows;
        structureChange();
    } else {
        grow(rows, m_cols);
    }
}

void Sheet::setColumnCount(int cols)
{
    if (cols == m_cols || cols < 0)
        return;
    if (cols < m_cols) {
        for (auto &row : m_cells)
            if (int(row.size()) > cols)
                row.resize(cols);
        m_cols = cols;
        structureChange();
    } else {
        grow(m_rows, cols);
    }
}

const SheetCell *Sheet::cell(int r, int c) const
{
    if (r < 0 || c < 0 || r >= int(m_cells.size()))
        return nullptr;
    const auto &row = m_cells[r];
    return c < int(row.size()) ? &row[c] : nullptr;
}

QString Sheet::text(int r, int c) const
{
    const SheetCell *p = cell(r, c);
    return p ? p->text : QString();
}

CellFormat Sheet::format(int r, int c) const
{
    const SheetCell *p = cell(r, c);
    return p ? p->format : CellFormat();
}

SheetCell &Sheet::grownAt(int r, int c)
{
    Q_ASSERT(r >= 0 && c >= 0);
    grow(r + 1, c + 1);
    if (int(m_cells.size()) <= r)
        m_cells.resize(r + 1);
    auto &row = m_cells[r];
    if (int(row.size()) <= c) {
        // A grid writes a row from left to right, so the width the sheet has or will have is the
        // first guess for a new row. Past it the row grows by half of itself at least: the
        // package grids add a block of columns per quote, and a row grown to just the new width
        // would move all its cells again for every block, the square of the quotes in all.
        if (size_t(c) >= row.capacity())
            row.reserve(std::max({size_t(c) + 1, size_t(m_cols), size_t(m_reservedCols),
                                  row.capacity() + row.capacity() / 2}));
        row.resize(c + 1);
    }
    return row[c];
}

void Sheet::setText(int r, int c, const QString &text)
{
    SheetCell &cl = at(r, c);
    if (cl.text == text)
        return;
    cl.text = text;
    changed(r, c);
}

#define SHEET_SET_FORMAT(field, value)      \
    SheetCell &cl = at(r, c);               \
    if (cl.format.field == (value))         \
        return;                             \
    cl.format.field = (value);              \
    changed(r, c);

void Sheet::setBold(int r, int c, bool on) { SHEET_SET_FORMAT(bold, on) }
void Sheet::setItalic(int r, int c, bool on) { SHEET_SET_FORMAT(italic, on) }
void Sheet::setPointSize(int r, int c, int size) { SHEET_SET_FORMAT(pointSize, size) }
void Sheet::setHAlign(int r, int c, SheetFmt::HAlign a) { SHEET_SET_FORMAT(hAlign, a) }
void Sheet::setVAlign(int r, int c, SheetFmt::VAlign a) { SHEET_SET_FORMAT(vAlign, a) }
void Sheet::setBackground(int r, int c, quint32 rgb)
{
    SHEET_SET_FORMAT(background, std::optional<quint32>(rgb))
}
#undef SHEET_SET_FORMAT

void Sheet::merge(const CellRange &range)
{
    CellRange r = range;
    if (r.row2 < r.row1)
        std::swap(r.row1, r.row2);
    if (r.col2 < r.col1)
        std::swap(r.col1, r.col2);
    bool overlaps = false;
    for (int row = r.row1; row <= r.row2 && row < int(m_mergeRows.size()) && !overlaps; ++row)
        overlaps = mergeInRow(row, r.col1, r.col2) >= 0;
    if (overlaps) {
        // A new merge replaces any it overlaps, as a spreadsheet does. The others keep their
        // order; the grids only ever merge a range again over itself, so this stays rare.
        m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                      [&](const CellRange &m) {
                                          return !(m.row2 < r.row1 || m.row1 > r.row2
                                                   || m.col2 < r.col1 || m.col1 > r.col2);
                                      }),
                       m_merges.end());
        m_mergeRows.clear();
        for (int i = 0; i < m_merges.size(); ++i)
            indexMerge(i);
    }
    m_merges.append(r);
    indexMerge(int(m_merges.size()) - 1);
    grow(r.row2 + 1, r.col2 + 1);
    structureChange();
}

void Sheet::indexMerge(int i)
{
    const CellRange &m = m_merges[i];
    if (m.row2 < 0)
        return;
    if (int(m_mergeRows.size()) <= m.row2)
        m_mergeRows.resize(size_t(m.row2) + 1);
    for (int row = std::max(0, m.row1); row <= m.row2; ++row)
        m_mergeRows[size_t(row)][m.col1] = i;
}

int Sheet::mergeInRow(int row, int c1, int c2) const
{
    if (row < 0 || row >= int(m_mergeRows.size()))
        return -1;
    // The merges of a row do not overlap: the last one that starts at c2 or before is the only
    // one that can reach c1.
    const std::map<int, int> &inRow = m_mergeRows[size_t(row)];
    auto it = inRow.upper_bound(c2);
    if (it == inRow.begin())
        return -1;
    --it;
    return m_merges[it->second].col2 >= c1 ? it->second : -1;
}

std::optional<CellRange> Sheet::mergeAt(int r, int c) const
{
    const int i = mergeInRow(r, c, c);
    if (i < 0)
        return std::nullopt;
    return m_merges[i];
}

void Sheet::addRowFill(int row, int lastCol, quint32 rgb)
{
    m_rowFills.append({row, lastCol, rgb});
    grow(row + 1, 0);
    structureChange();
}

std::optional<quint32> Sheet::effectiveBackground(int r, int c) const
{
    if (const SheetCell *p = cell(r, c); p && p->format.background)
        return p->format.background;
    for (int i = m_rowFills.size() - 1; i >= 0; --i)
        if (m_rowFills[i].row == r && c <= m_rowFills[i].lastCol)
            return m_rowFills[i].color;
    return std::nullopt;
}

int Sheet::columnWidth(int c) const
{
    if (c < 0 || c >= m_widths.size() || m_widths[c] < 0)
        return DefaultColumnWidth;
    return m_widths[c];
}

void Sheet::setColumnWidth(int c, int pixels)
{
    if (c < 0)
        return;
    if (m_widths.size() <= c)
        m_widths.resize(c + 1, -1);
    pixels = std::max(0, pixels);
    if (m_widths[c] == pixels)
        return;
    m_widths[c] = pixels;
    structureChange();
}

QVector<int> Sheet::fittedWidths(int first, int last) const
{
    const int n = std::max(0, last - first + 1);
    QVector<int> widest(n, -1);
    // A text merged across columns belongs to no single column.
    auto mergedRows = std::vector<std::vector<std::pair<int, int>>>(size_t(n));
    for (const CellRange &m : m_merges)
        if (m.col1 != m.col2)
            for (int c = std::max(m.col1, first); c <= std::min(m.col2, last); ++c)
                mergedRows[size_t(c - first)].emplace_back(m.row1, m.row2);
    // Row by row: the cells of a row lie together, a column's are spread over the rows.
    for (int r = 0; r < int(m_cells.size()); ++r) {
        const auto &row = m_cells[size_t(r)];
        const int end = std::min(first + n, int(row.size()));
        for (int c = first; c < end; ++c) {
            const SheetCell &cell = row[size_t(c)];
            if (cell.text.isEmpty())
                continue;
            const auto &merged = mergedRows[size_t(c - first)];
            if (std::any_of(merged.cbegin(), merged.cend(),
                            [r](const auto &m) { return m.first <= r && r <= m.second; }))
                continue;
            int &w = widest[c - first];
            w = std::max(w, measure(cell.text, cell.format));
        }
    }
    for (int &w : widest)
        if (w >= 0)
            w = std::min(w + 8, kMaxFittedWidth);
    return widest;
}

void Sheet::autoSizeColumn(int c)
{
    const int w = fittedWidths(c, c).value(0, -1);
    // An empty column keeps a usable width rather than collapsing.
    setColumnWidth(c, w < 0 ? DefaultColumnWidth : w);
}

void Sheet::widenColumnToFit(int c)
{
    if (isColumnHidden(c))
        return;
    const int w = fittedWidths(c, c).value(0, -1);
    if (w > columnWidth(c))
        setColumnWidth(c, w);
}

void Sheet::fitColumns(const QVector<int> &autoSized, bool widenAll)
{
    const QVector<int> fitted = fittedWidths(0, m_cols - 1);
    for (const int c : autoSized) {
        const int w = fitted.value(c, -1);
        setColumnWidth(c, w < 0 ? DefaultColumnWidth : w);
    }
    // A column just fitted is as wide as its texts already.
    if (widenAll)
        for (int c = 0; c < m_cols; ++c)
            if (!isColumnHidden(c) && fitted[c] > columnWidth(c))
                setColumnWidth(c, fitted[c]);
}
