#pragma once
// The worksheet behind the quote, package and scenario grids: cells of text with their
// formats, merged ranges, column widths and the fixed title row. The calculation writes here;
// a view shows it and the workbook writer exports it, so what is shown is what is saved.

#include <QObject>
#include <QString>
#include <QVector>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace SheetFmt {
enum class HAlign : quint8 { Default, Left, Center, Right };
enum class VAlign : quint8 { Default, Top, Center, Bottom };
}

struct CellFormat
{
    // Small: a big quote's grid holds hundreds of thousands of cells.
    bool bold = false;
    bool italic = false;
    SheetFmt::HAlign hAlign = SheetFmt::HAlign::Default;
    SheetFmt::VAlign vAlign = SheetFmt::VAlign::Default;
    int pointSize = 0;              // 0: the sheet's default size
    std::optional<quint32> background; // 0xRRGGBB

    bool operator==(const CellFormat &o) const
    {
        return bold == o.bold && italic == o.italic && pointSize == o.pointSize
            && hAlign == o.hAlign && vAlign == o.vAlign && background == o.background;
    }
};

struct SheetCell
{
    QString text;
    CellFormat format;
};

struct CellRange
{
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool operator==(const CellRange &o) const
    {
        return row1 == o.row1 && col1 == o.col1 && row2 == o.row2 && col2 == o.col2;
    }
};

// A background that runs along one row up to a column without making the sheet that wide:
// the title row's silver band goes to the file in full, while the grid shows only its columns.
struct RowFill
{
    int row = 0;
    int lastCol = 0;
    quint32 color = 0;
};

class Sheet : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultColumnWidth = 64; // pixels
    static constexpr int DefaultRowHeight = 25;
    static constexpr int DefaultPointSize = 10;
    static constexpr quint32 Silver = 0xC0C0C0;

    // Measures the pixel width of a text in a format. Without one the sheet estimates from the
    // character count; a view that shows the sheet gives it one that asks the real fonts.
    using Measurer = std::function<int(const QString &, const CellFormat &)>;
    void setMeasurer(Measurer m) { m_measurer = std::move(m); }
    // The widest line of a text, in pixels.
    int measure(const QString &text, const CellFormat &f) const;

    // While a Batch is alive the sheet sends no change signals; when the last one ends, one
    // structureChanged() stands for everything written meanwhile. Loading or calculating a
    // quote writes tens of thousands of cells, which a view should take in once.
    class Batch
    {
    public:
        explicit Batch(Sheet &sheet) : m_sheet(sheet) { ++m_sheet.m_batchDepth; }
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Sheet &m_sheet;
    };

    explicit Sheet(QObject *parent = nullptr);

    // Empties the sheet: no cells, no merges, default widths, the given size.
    void clear(int rows = 0, int cols = 0);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    // Sets the row or column count; lowering it drops what lies beyond.
    void setRowCount(int rows);
    void setColumnCount(int cols);

    // A writer that knows how wide the sheet will grow: each row then takes room for that many
    // columns when it is first written, instead of growing as the columns come. Not a size: the
    // column count still follows the cells written. clear() forgets it.
    void reserveColumns(int cols) { m_reservedCols = std::max(0, cols); }

    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int n) { m_fixedRows = n; structureChange(); }

    QString text(int r, int c) const;
    CellFormat format(int r, int c) const;
    const SheetCell *cell(int r, int c) const;

    // Every writer grows the sheet to include the cell.
    void setText(int r, int c, const QString &text);
    void setBold(int r, int c, bool on = true);
    void setItalic(int r, int c, bool on = true);
    void setPointSize(int r, int c, int size);
    void setHAlign(int r, int c, SheetFmt::HAlign a);
    void setVAlign(int r, int c, SheetFmt::VAlign a);
    void setBackground(int r, int c, quint32 rgb);

    // A new merge replaces any it overlaps, as a spreadsheet does: merges never overlap.
    void merge(const CellRange &range);
    const QVector<CellRange> &merges() const { return m_merges; }
    // The merged range that covers the cell, if any.
    std::optional<CellRange> mergeAt(int r, int c) const;

    void addRowFill(int row, int lastCol, quint32 rgb);
    const QVector<RowFill> &rowFills() const { return m_rowFills; }
    // The background shown for a cell: its own, else a row fill that reaches it.
    std::optional<quint32> effectiveBackground(int r, int c) const;

    int columnWidth(int c) const;
    void setColumnWidth(int c, int pixels); // 0 hides the column
    bool isColumnHidden(int c) const { return columnWidth(c) == 0; }
    // Fits the column to the widest text of its cells (merged ranges spanning columns excluded).
    void autoSizeColumn(int c);
    // Widens a shown column that is narrower than its widest text; a hidden column, or one
    // wide enough already, keeps its width.
    void widenColumnToFit(int c);
    // autoSizeColumn on each of `autoSized`, then, with `widenAll`, widenColumnToFit on every
    // column; the cells are read once for all of them.
    void fitColumns(const QVector<int> &autoSized, bool widenAll);

signals:
    void cellChanged(int row, int col);
    // Size, merges, fills or widths changed, or a batch of writes ended.
    void structureChanged();

private:
    void changed(int r, int c)
    {
        if (m_batchDepth > 0)
            m_batchChanged = true;
        else
            emit cellChanged(r, c);
    }
    void structureChange();
    // A cell that exists lies inside the sheet: painting formats each cell several times.
    SheetCell &at(int r, int c)
    {
        if (r >= 0 && r < int(m_cells.size()) && c >= 0 && c < int(m_cells[size_t(r)].size()))
            return m_cells[size_t(r)][size_t(c)];
        return grownAt(r, c);
    }
    SheetCell &grownAt(int r, int c);
    // The widths autoSizeColumn gives columns first to last; -1 where no cell has text.
    QVector<int> fittedWidths(int first, int last) const;
    void grow(int rows, int cols);
    void indexMerge(int i);
    // The merge in `row` that overlaps columns c1 to c2 and lies furthest right, if any.
    int mergeInRow(int row, int c1, int c2) const;

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_reservedCols = 0;
    std::vector<std::vector<SheetCell>> m_cells; // grows lazily, row by row
    QVector<CellRange> m_merges;
    // Per row, the merges that cover it by their first column, as indices into m_merges: a
    // package grid has a merged title per quote, and the export asks for every cell.
    std::vector<std::map<int, int>> m_mergeRows;
    QVector<RowFill> m_rowFills;
    QVector<int> m_widths; // -1: default
    Measurer m_measurer;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};
