#pragma once
// Paints a quote document into a sheet: the quote blocks of five columns (titles in row 0, the
// merged title cell over rows 1 to 4, line i in row 5 + i), the results of a calculation pass and
// the P&L block. The three quote windows differ only in the parameters they pass.

#include "core/quotes/QuoteDocument.h"

class Sheet;

namespace QuoteSheet {

// The five column titles of block q in row 0, on its five cells; with `wholeRow` (the quote
// editor) the silver band runs along the whole row in the file instead.
void writeHeaderRow(Sheet &sheet, int q, bool wholeRow);

// The merged, bold title cell over rows 1 to 4 of block q.
void writeTitle(Sheet &sheet, int q, const QString &text);

// The line rows of quote q as loading leaves them (names, formats, stored and looked-up values,
// the texts of lines that cannot be calculated) and its title cell.
void writeLoadedQuote(Sheet &sheet, const QuoteDocument &doc, int q);

// The results of the passes on the result, total and price rows of every quote; a line the last
// pass left alone keeps what it shows.
void writeResults(Sheet &sheet, const QuoteDocument &doc);

struct PnLLayout
{
    int firstRow = 0;
    // The quote editor and the bulk edit show each quote's sums as calculated ("0.####"); the
    // P&L view shows them times the quote's volume ("0.##") and its share rows in italic only.
    bool timesVolume = false;
    // One block after the last quote with the summed amounts and their shares of the total
    // revenue (the P&L view).
    bool totalsBlock = false;
    // The totals block's "Total Revenue: " row.
    int totalRevenueRow = 8;
};

// Two rows per cost element of `p`, from layout.firstRow, in every block whose quote is in `p`.
void writePnL(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p, const PnLLayout &layout);

// The P&L view's rows of each quote block: "Volume: " in row 6, the price in row 7 (or the texts
// of a failed price, also for a quote without a price line) and the revenue in row 8.
void writeScenarioRows(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p);

// Columns 3 and 4 of every block (the line state and the error text) hidden, or fitted to their
// texts again.
void setInfoColumnsHidden(Sheet &sheet, bool hidden);

} // namespace QuoteSheet
