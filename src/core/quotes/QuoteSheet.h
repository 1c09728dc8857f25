#pragma once
// The quote grids' presenter: a quote document and the sheet it is painted into, for the quote
// editor, the package bulk edit and the P&L view. It owns the block geometry (quote q occupies
// columns 5q to 5q + 4: titles in row 0, the merged title cell over rows 1 to 4, line i in row
// 5 + i, the value in column 5q + 1), turns a grid cell into the (quote, line) the document works
// in, and runs the whole sequence: load and paint, calculate and paint the results and the P&L,
// fit the columns. The three grids differ only in their Kind, which picks one description of
// what sets them apart; the windows wire their grid and buttons to it and show its sheet.
//
//   QuoteSheet view(db, QuoteSheet::Kind::Package);
//   view.open(quoteIds);                    // what the window's first activation shows
//   view.typeValue(row, col, text);         // an entry in the grid
//   view.recalculate();                     // "Calculate Quote"
//   view.document().SaveQuote();

#include "core/quotes/QuoteDocument.h"
#include "core/sheet/Sheet.h"

#include <optional>

struct QuoteLineRef
{
    int quote = 0;
    int line = 0;
};

class QuoteSheet
{
public:
    enum class Kind {
        // The quote editor: one quote, its P&L below its lines once its price is calculated.
        Quote,
        // The bulk edit: the quotes side by side, one P&L below all of them once every price is.
        Package,
        // The P&L view: read-only, no line rows; volume, price and revenue per quote, its
        // amounts times its volume, and a totals block after the last quote.
        Scenario,
    };

    static constexpr int BlockWidth = 5;
    static constexpr int FirstLineRow = 5;
    static int blockColumn(int q) { return BlockWidth * q; }
    static int lineRow(int line) { return FirstLineRow + line; }

    QuoteSheet(Sql::Connection &db, Kind kind);
    QuoteSheet(const QuoteSheet &) = delete;
    QuoteSheet &operator=(const QuoteSheet &) = delete;

    QuoteDocument &document() { return m_doc; }
    const QuoteDocument &document() const { return m_doc; }
    Sheet &sheet() { return m_sheet; }
    const Sheet &sheet() const { return m_sheet; }

    // ---- cells ----------------------------------------------------------------------------
    // The loaded line shown in a cell of a quote block; none over the title rows and beside
    // or below the lines.
    std::optional<QuoteLineRef> lineAt(int row, int col) const;
    // The value cell of a manual-entry line, in a grid that takes edits.
    bool isEditCell(int row, int col) const;
    QVector<TECell> editCells(int q) const;
    // The text an edit cell's editor opens with: the line's value itself, in the shortest text
    // that reads back as it, where the cell shows it with four decimals. None for a line without
    // value (its cell's own text) and for any other cell.
    std::optional<QString> editText(int row, int col) const;
    // A finished entry in the grid; anything but an edit cell is refused.
    QuoteDocument::Entry typeValue(int row, int col, const QString &text);
    // The formula of the line shown at the cell (empty for lines without one).
    std::optional<QString> hintAt(int row, int col) const;

    // ---- the sequence ---------------------------------------------------------------------
    // The scenario's name (its totals block's title) and each quote's volume.
    void setScenario(const QString &name, const QVector<double> &volumes);
    // Loads the quotes in order and paints them. False when there is nothing to calculate:
    // the editor loaded no quote, or the P&L view met a quote that is gone (its totals would
    // be wrong). A package stops at a header that is gone and goes on with the quotes before.
    bool load(const TIntArray &quoteIds);
    // The calculation that follows loading, with the columns fitted to what it wrote.
    void calculateLoaded();
    // What opening adds after that: the bulk edit calculates once more.
    void finishOpening();
    // load, calculateLoaded and finishOpening: what a grid shows when it is opened.
    bool open(const TIntArray &quoteIds);
    // One pass, its results and the P&L painted; the columns keep their widths.
    void calculate();
    // "Calculate Quote": a pass the user asked for, its results not stored yet; the columns
    // are widened to what it wrote.
    void recalculate();
    // Columns 3 and 4 of every block (the line state and the error text) hidden, or fitted to
    // their texts again.
    void setInfoColumnsHidden(bool hidden);

    // Why the grid cannot be exported as a workbook sheet, with what this grid can export;
    // nothing when it can. Asked before a file name is.
    QString exportRefusal() const;

    // The first row of the P&L block.
    int pnlFirstRow() const;

private:
    struct KindTraits;
    static const KindTraits &traitsOf(Kind kind);

    bool loadQuotes(const TIntArray &quoteIds);
    void paintCalculation();
    bool pnlShown() const;

    const KindTraits &m_traits;
    QuoteDocument m_doc;
    Sheet m_sheet;
    // The grid's row count when loading ended: the bulk edit's P&L starts below it.
    int m_loadedRows = 0;
    QString m_scenarioName;
    QVector<double> m_volumes;
};
