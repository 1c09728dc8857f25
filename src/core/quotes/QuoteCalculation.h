#pragma once
// The quote calculation shared by the quote editor, the package bulk edit and the P&L view:
// loading the lines of one or many quotes into quote blocks of five sheet columns, rate
// look-up on the quote date, valued formulas, the calculation pass with centre totals and
// price, the cost-element sums and the P&L block. What differs between the windows is in
// Options; the windows only show the sheet and react to the hooks.
//
// The three windows:
//   quote editor      Options{}                                  one block; LoadQuote(0, id)
//   package bulk edit Options{true, true, PnLMode::AfterAllPrices} LoadQuote(q, ids[q]) until one
//                     fails; PnLFirstRow = sheet.rowCount() + 3 after loading
//   P&L view          Options{false, false, PnLMode::None}        rows 6 to 8 from onPriceLine,
//                     its own P&L from onPassEnd when AllPricesOk; WriteTitleCell for the titles
// Loading writes into the sheet without clearing it: a window that reloads first cuts the
// sheet back to its title row (Sheet::setRowCount(1)).

#include "core/sheet/Sheet.h"

#include <QString>
#include <QVector>
#include <functional>

namespace Sql { class Connection; }

// One quote line in memory.
struct TQRecord
{
    qint32 QuoteID = 0;
    qint32 QuoteWCID = 0;
    qint32 QuoteCEID = 0;
    qint32 QuoteVariable = 0;
    QString QuoteVariableName;
    double Value = 0;
    qint32 QuoteVarType = 0; // -1 missing variable, 0 rate, 1 manual, 3 formula, 4 total, 5 price
    bool Adder = false;
    bool Ok = false;
    QString Formula;
    bool HasValue = false;
};

// One cost-element sum of a quote.
struct TSRecord
{
    qint32 CEID = 0;
    QString CEName;
    double Amount = 0;
};

// One editable grid cell.
struct TECell
{
    qint32 Col = 0;
    qint32 Row = 0;
};

// What the calculation keeps per quote block.
struct TQuoteBlock
{
    qint32 QuoteSetupID = -1;
    QString QuoteName;
    QString QuoteDate;
    QString QuoteCurrency;
    QVector<TQRecord> QuoteLines;
    QVector<TSRecord> CeSums;
    QVector<TECell> EditCells;
};

class QuoteCalculation
{
public:
    static constexpr int BlockWidth = 5;
    static constexpr int FirstLineRow = 5;

    enum class PnLMode {
        AtEachPrice,    // the quote editor: right at a successful price line, below the lines
        AfterAllPrices, // the package bulk edit: after the pass, from PnLFirstRow, when AllPricesOk
        None,           // the window writes its own P&L (the onPassEnd hook)
    };

    struct Options
    {
        bool showLines = true;  // line rows written to the sheet
        bool editable = true;   // manual-entry value cells collected in EditCells
        PnLMode pnl = PnLMode::AtEachPrice;
    };

    // Line texts of the calculation.
    static const QString TextNotOk;        // "Line not ok"
    static const QString TextCalcError;    // "Calculation error, check variables!"
    static const QString TextFailedValue;  // "!!!"
    static const QString TextTableMissing; // "Table value missing"
    static const QString TextWrongType;    // "Wrong variable type! Check the model!"

    // Every read runs on `db`, which must outlive the calculation.
    QuoteCalculation(Sql::Connection &db, Sheet &sheet, Options options);

    // Calculation state, as the windows hold it.
    QVector<TQuoteBlock> Quotes; // loaded quotes, in block order
    bool ReloadRates = false;
    bool TableValuesFromSave = false;
    bool AllPricesOk = true;
    int PnLFirstRow = 0;

    // Called at every price line (quote index, line index, price calculated, price).
    std::function<void(int q, int line, bool ok, double price)> onPriceLine;
    // Called once at the end of every pass.
    std::function<void()> onPassEnd;

    // Writes the five column titles of block q in row 0: on the five cells only, or, for the
    // quote editor, with the silver band running along the whole row in the file.
    void SetupHeaderRow(int q, bool wholeRow);

    // Loads quote header `quoteSetupId` as block q (q == Quotes.size() appends). False when
    // the header does not exist; nothing is loaded then.
    bool LoadQuote(int q, qint32 quoteSetupId);

    // The merged, bold title cell over rows 1 to 4 of block q.
    void WriteTitleCell(int q, const QString &text);

    // The rate of a variable valid on a date (from the start day up to, not including, the
    // end day; an empty end leaves the period open). error: 0 found, 1 none.
    static double GetTableValue(Sql::Connection &db, qint32 variableId, const QString &date,
                                qint32 &error);

    // The value of the line a formula token names, for a formula in centre `centre` of quote q.
    double findVarValue(const QString &name, int q, qint32 centre, qint32 &error) const;
    // The formula with every variable token replaced by its number; `col` is a block's value
    // column and `row` the formula line's grid row.
    QString MakeValuedFormula(const QString &formula, int col, int row, qint32 &error) const;

    // One pass over every line of every quote.
    void runCalculation();

    void AddValueToCe(int q, qint32 ceid, double value);
    int FindSumItem(int q, qint32 ceid) const;
    // Value of the quote's last price line; -1 when it has none.
    double GetPrice(int q) const;

    // The P&L block of the quote editor (one quote, its price).
    void GeneratePandL(int firstRow, double price);
    // The P&L block of the multi-quote windows: every loaded block, from PnLFirstRow.
    void GeneratePandL();

    // Row of the sheet a line is shown in, and the block's first column.
    static int lineRow(int line) { return FirstLineRow + line; }
    static int blockColumn(int q) { return BlockWidth * q; }

    Sheet &sheet() { return m_sheet; }
    const Options &options() const { return m_options; }

private:
    void writeLineFailed(int q, int line);
    void writeLineValue(int q, int line);
    void writePandL(int firstRow, const QVector<double> &prices);

    Sql::Connection &m_db;
    Sheet &m_sheet;
    Options m_options;
};
