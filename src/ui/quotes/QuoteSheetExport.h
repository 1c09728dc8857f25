#pragma once
// The export of the quote grids (the quote editor, the package bulk edit and the P&L view): the
// file dialog ("Excel|*.xlsx"), the grid written as a workbook, then "File Saved".

class QWidget;
class QuoteSheet;

// A grid too large for a workbook is refused before the file dialog, so that no name is asked
// for in vain. Errors are thrown to the caller's guard; a cancelled file dialog writes nothing.
void exportQuoteSheet(QWidget *parent, const QuoteSheet &grid, bool confirmOverwrite);
