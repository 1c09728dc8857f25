#pragma once
// The quote document: one or more quotes loaded from the database, with everything the quote
// editor, the package bulk edit and the P&L view do to them apart from showing them: the rate
// look-up on the quote date, the editable-line rule, typed-value validation, the calculation
// pass (line results, centre totals, price, cost-element sums), the P&L figures, saving and
// whether anything is unsaved. It works in quotes and lines; QuoteSheet places them in a grid.
//
//   QuoteDocument doc(db);                 // the connection the window was opened with
//   doc.LoadQuotes({id});                  // or LoadQuote(q, id) block by block
//   doc.runCalculation();
//   doc.typeValue(q, line, text);          // an entry for a manual line
//   doc.SaveQuote();                       // every line of every quote, one transaction
//
// A calculation pass is linear in the lines: every formula is tokenised and converted once, when
// its quote is loaded, and the line a token names is found through tables built then, by the
// same rule a scan from the first line to the last would follow.

#include "core/app/TIntArray.h"
#include "core/model/FormulaDecoder.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>
#include <vector>

namespace Sql {
class Connection;
class Statement;
class StatementCache;
}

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
    // The value the file held when the line was loaded or last saved: a save stores over it only
    // while the file still holds it.
    std::optional<double> Stored;
};

// Moved in memory as a whole when a quote's lines grow: a big quote has tens of thousands.
Q_DECLARE_TYPEINFO(TQRecord, Q_RELOCATABLE_TYPE);

// One cost-element sum of a quote.
struct TSRecord
{
    qint32 CEID = 0;
    QString CEName;
    double Amount = 0;
};

// One editable grid cell (QuoteSheet gives them).
struct TECell
{
    qint32 Col = 0;
    qint32 Row = 0;
};

// What a line's row shows after loading and after the passes since.
enum class LineState : quint8 {
    Loaded,      // its stored value, or none
    RateFound,   // a rate-table line that took the rate valid on the quote date
    RateMissing, // one that found none: "Table value missing"
    WrongType,   // a variable missing from the variables table
    Calculated,  // a pass gave it a value
    Failed,      // a pass failed it: "!!!", "Line not ok", "Calculation error, check variables!"
};

// What the document keeps per quote block.
struct TQuoteBlock
{
    qint32 QuoteSetupID = -1;
    qint32 QuoteModel = -1;
    QString QuoteName;
    QString QuoteDate;
    QString QuoteCurrency;
    QVector<TQRecord> QuoteLines;
    QVector<TSRecord> CeSums;
};

// The P&L of the loaded quotes: per cost element of the database (in its order) each quote's
// sum, and with volumes (the P&L view) the revenues and the totals.
struct PnLFigures
{
    struct Element
    {
        qint32 id = 0;
        QString name;
        QVector<std::optional<double>> amounts; // per quote, per unit; none: no sum of it
        double total = 0;                       // sum over the quotes of amount x volume
    };
    QVector<Element> elements;
    QVector<double> prices;   // GetPrice of each quote
    QVector<double> volumes;  // 1 for every quote unless given
    QVector<double> revenues; // price x volume; 0 where the price failed
    double totalRevenue = 0;
};

class QuoteDocument
{
public:
    struct Options
    {
        bool editable = true; // manual-entry lines take typed values
    };

    // Line texts of the calculation.
    static const QString TextNotOk;        // "Line not ok"
    static const QString TextCalcError;    // "Calculation error, check variables!"
    static const QString TextFailedValue;  // "!!!"
    static const QString TextTableMissing; // "Table value missing"
    static const QString TextWrongType;    // "Wrong variable type! Check the model!"

    explicit QuoteDocument(Sql::Connection &db);
    QuoteDocument(Sql::Connection &db, Options options);
    ~QuoteDocument();
    QuoteDocument(const QuoteDocument &) = delete;
    QuoteDocument &operator=(const QuoteDocument &) = delete;

    // Calculation state, named as the windows hold it.
    QVector<TQuoteBlock> Quotes; // loaded quotes, in block order
    bool ReloadRates = false;
    bool TableValuesFromSave = false;
    bool AllPricesOk = true;

    // ---- loading ------------------------------------------------------------------------
    // Loads header `quoteSetupId` as block q (q == Quotes.size() appends). False, with nothing
    // loaded, when the header does not exist.
    bool LoadQuote(int q, qint32 quoteSetupId);
    // Empties the document, then loads the headers in order until one does not exist: the
    // quotes after it are not loaded. Returns the number loaded.
    int LoadQuotes(const TIntArray &quoteSetupIds);
    void clear();
    LineState lineState(int q, int line) const;
    Sql::Connection &connection() const { return m_db; }

    // ---- editing --------------------------------------------------------------------------
    // A manual-entry line of a loaded quote, in a document that takes edits.
    bool isEditable(int q, int line) const;
    enum class Entry { Refused, Unchanged, Changed };
    // A finished entry for a line: text that is no number is refused (the cell gets its
    // previous text back); a number equal to the value the line has changes nothing; any
    // other becomes the line's value and the document is unsaved. Nothing is recalculated.
    Entry typeValue(int q, int line, const QString &text);

    // ---- calculation ----------------------------------------------------------------------
    // One pass over every line of every quote. Loading calculates what was stored: nothing
    // becomes unsaved by it.
    void runCalculation();
    // The pass the user asks for: its results are not stored yet.
    void recalculate();
    // Value of the quote's last price line; -1 when it has none.
    double GetPrice(int q) const;
    // The quote has a price line and the last pass calculated it.
    bool priceOk(int q) const;

    // The value of the line a formula token names, for a formula in centre `centre` of quote q:
    // the first line of the name that is in that centre or is a result (type above 1) and has
    // a value. error: 0 found, 1 none.
    double findVarValue(const QString &name, int q, qint32 centre, qint32 &error) const;
    // The formula with every variable token replaced by its number, for the formula of line
    // `line` of quote q (whose centre its square-bracket tokens look in).
    QString MakeValuedFormula(const QString &formula, int q, int line, qint32 &error) const;
    // The rate of a variable valid on a date (from the start day up to, not including, the
    // end day; an empty end leaves the period open). error: 0 found, 1 none.
    static double GetTableValue(Sql::Connection &db, qint32 variableId, const QString &date,
                                qint32 &error);
    // The query a quote is loaded with (one row per line, the header's columns on each), for
    // measuring the loading against a bare read of the same rows.
    static const QString &loadQueryText();

    void AddValueToCe(int q, qint32 ceid, double value);
    int FindSumItem(int q, qint32 ceid) const;

    // The P&L of the last pass: every cost element of the database, each quote's sum and price,
    // amounts times `volumes` (one per quote; empty: 1 each) for the revenues and totals.
    PnLFigures pnlFigures(const QVector<double> &volumes = {}) const;

    // ---- saving ---------------------------------------------------------------------------
    // Writes the value of every line of every loaded quote (NULL where it has none) in one
    // transaction; a failure rolls back all of them and leaves the document unsaved. In that
    // transaction each quote is first checked against what was loaded (another copy of the
    // program may have changed it since): its header still names the same model and date, its
    // lines are the same lines in the same order, keyed and named as loaded, and its input lines
    // hold the values they held. Otherwise the save is a StaleWrite (QuoteValues; Gone or
    // Changed, naming the quote) and nothing is written. Linear in the lines.
    void SaveQuote();
    // After a refused save: the values typed since the last load or save are put back by the
    // next load, each on the line it was typed for where that line is still the same line.
    void keepTypedValues();
    // Nothing typed, calculated or refreshed since the last load or save.
    bool isSaved() const { return m_saved; }
    // Rates are looked up again at the next load, over the stored ones; what the loaded lines
    // had is replaced, so the document is unsaved.
    void refreshRates();
    // The user lets the unsaved values go (cancelling the window): nothing asks for them.
    void discardChanges() { m_saved = true; }

private:
    struct Span;
    struct SlotRef;
    struct Index;
    struct TextIds;
    void buildIndex(int q);
    // The save's check of quote q, in its transaction; `header` and `lines` are its statements.
    void requireAsLoaded(int q, Sql::Statement &header, Sql::Statement &lines) const;
    // Puts kept typed values back on the lines of a quote just loaded.
    void putBackTyped(TQuoteBlock &block);
    // The line a token stands for now: the first of its candidate lines that has a value.
    const TQRecord *valueLine(int q, const SlotRef &ref) const;

    Sql::Connection &m_db;
    // The loading's statements, prepared once for all the quotes of a package.
    std::unique_ptr<Sql::StatementCache> m_statements;
    Options m_options;
    bool m_saved = true;
    std::vector<Index> m_index; // per quote, beside Quotes
    // Formulas prepared once per document: big models repeat the same formula in many cells.
    std::unique_ptr<TextIds> m_formulaIds;
    QVector<TPreparedFormula> m_formulas;
    // Typed values waiting for the next load (keepTypedValues), per QuoteID.
    struct TypedValue
    {
        qint32 quote, wc, ce, variable;
        QString name;
        double value;
    };
    QHash<qint32, TypedValue> m_typed;
};
