#include "core/quotes/QuoteSheet.h"

#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"

#include <numeric>
#include <span>

using SheetFmt::HAlign;
using SheetFmt::VAlign;

namespace {

constexpr int W = QuoteSheet::BlockWidth;

// The P&L view's rows of each quote block, between the title cell and the P&L; the totals block
// shows the scenario's total revenue on the revenue row.
enum ScenarioRow : int {
    VolumeRow = 6,
    PriceRow = 7,
    RevenueRow = 8,
    ScenarioPnLRow = 10,
};

// Columns fitted to their texts after a step: `autoSized` (or every column), then with
// `widenAll` every shown column that is narrower than its texts.
struct ColumnFit
{
    std::span<const int> autoSized;
    bool everyColumn = false;
    bool widenAll = false;
};

void fitColumns(Sheet &sheet, const ColumnFit &fit)
{
    if (fit.autoSized.empty() && !fit.everyColumn && !fit.widenAll)
        return;
    QVector<int> columns(fit.autoSized.begin(), fit.autoSized.end());
    if (fit.everyColumn) {
        columns.resize(sheet.columnCount());
        std::iota(columns.begin(), columns.end(), 0);
    }
    sheet.fitColumns(columns, fit.widenAll);
}

bool isResultType(qint32 type) { return type == 3 || type == 4 || type == 5; }

QString currencyText(const QString &currency) { return QLatin1Char(' ') + currency; }

void writeLineValue(Sheet &sheet, int r, int c, double value, const QString &currencyCell)
{
    sheet.setText(r, c + 1, Numbers::fmt4(value));
    sheet.setText(r, c + 2, currencyCell);
    sheet.setText(r, c + 3, QString());
    sheet.setText(r, c + 4, QString());
}

void writeLineFailed(Sheet &sheet, int r, int c)
{
    sheet.setText(r, c + 1, QuoteDocument::TextFailedValue);
    sheet.setText(r, c + 3, QuoteDocument::TextNotOk);
    sheet.setText(r, c + 4, QuoteDocument::TextCalcError);
}

// Name right-aligned, value centred, the currency left: the three columns of a P&L row.
void pnlFormat(Sheet &sheet, int row, int c, bool bold)
{
    sheet.setHAlign(row, c, HAlign::Right);
    sheet.setHAlign(row, c + 1, HAlign::Center);
    sheet.setHAlign(row, c + 2, HAlign::Left);
    for (int x = 0; x <= 2; ++x) {
        sheet.setBold(row, c + x, bold);
        sheet.setItalic(row, c + x);
    }
}

QString share(double amount, double divisor)
{
    // A share of nothing has no value; the cell stays empty.
    if (divisor == 0)
        return QString();
    return Numbers::fmt2(amount / divisor * 100) + QStringLiteral(" %");
}

// A labelled figure of the P&L view: the label right-aligned, the figure centred, the three cells
// bold.
void writeFigure(Sheet &sheet, int r, int c, const QString &label, const QString &figure)
{
    sheet.setText(r, c, label);
    sheet.setText(r, c + 1, figure);
    sheet.setHAlign(r, c, HAlign::Right);
    sheet.setHAlign(r, c + 1, HAlign::Center);
    for (int x = 0; x <= 2; ++x)
        sheet.setBold(r, c + x);
}

void writeTotalRevenue(Sheet &sheet, int r, int c, double revenue, const QString &currency)
{
    writeFigure(sheet, r, c, QStringLiteral("Total Revenue: "), Numbers::fmt2(revenue));
    sheet.setText(r, c + 2, currencyText(currency));
}

QString titleOf(const TQuoteBlock &block)
{
    return block.QuoteName + QStringLiteral("\r\n") + block.QuoteDate;
}

// The five column titles of block q in row 0, on its five cells; with `wholeRow` (the quote
// editor) the silver band runs along the whole row in the file instead.
void writeHeaderRow(Sheet &sheet, int q, bool wholeRow)
{
    static const QString titles[W] = {
        QStringLiteral(" Data title "), QStringLiteral(" Value "), QStringLiteral("Currency"),
        QStringLiteral(" Line Ok "), QStringLiteral(" Error description ")};
    const int c0 = QuoteSheet::blockColumn(q);
    for (int k = 0; k < W; ++k) {
        sheet.setText(0, c0 + k, titles[k]);
        sheet.setHAlign(0, c0 + k, HAlign::Center);
        sheet.setVAlign(0, c0 + k, VAlign::Center);
        sheet.setBold(0, c0 + k);
        sheet.setPointSize(0, c0 + k, 12);
        if (!wholeRow)
            sheet.setBackground(0, c0 + k, Sheet::Silver);
    }
    if (wholeRow)
        sheet.addRowFill(0, 600, Sheet::Silver);
    sheet.setFixedRows(1);
}

// The merged, bold title cell over rows 1 to 4 of block q.
void writeTitle(Sheet &sheet, int q, const QString &text)
{
    const int c = QuoteSheet::blockColumn(q);
    sheet.merge({1, c, 4, c + W - 1});
    sheet.setText(1, c, text);
    sheet.setHAlign(1, c, HAlign::Center);
    sheet.setVAlign(1, c, VAlign::Center);
    sheet.setBold(1, c);
    sheet.setPointSize(1, c, 13);
}

// The line rows of quote q as loading leaves them (names, formats, stored and looked-up values,
// the texts of lines that cannot be calculated) and its title cell.
void writeLoadedQuote(Sheet &sheet, const QuoteDocument &doc, int q)
{
    const TQuoteBlock &block = doc.Quotes[q];
    const int c = QuoteSheet::blockColumn(q);
    const QString currency = currencyText(block.QuoteCurrency);
    // The bottom line first: the sheet grows to its size once, not line by line.
    if (!block.QuoteLines.isEmpty())
        sheet.setVAlign(QuoteSheet::lineRow(int(block.QuoteLines.size()) - 1), c + W - 1,
                        VAlign::Center);
    for (int i = 0; i < block.QuoteLines.size(); ++i) {
        const TQRecord &line = block.QuoteLines[i];
        const int r = QuoteSheet::lineRow(i);
        sheet.setText(r, c, line.QuoteVariableName);
        if (isResultType(line.QuoteVarType)) {
            for (int k = 0; k <= 2; ++k)
                sheet.setBold(r, c + k);
            sheet.setText(r, c + 2, currency);
        }
        sheet.setHAlign(r, c, HAlign::Right);
        sheet.setHAlign(r, c + 1, HAlign::Center);
        for (int k = 0; k < W; ++k)
            sheet.setVAlign(r, c + k, VAlign::Center);
        if (line.QuoteVarType == -1)
            sheet.setText(r, c + 4, QuoteDocument::TextWrongType);
        switch (doc.lineState(q, i)) {
        case LineState::RateFound:
            sheet.setText(r, c + 1, Numbers::fmt4(line.Value));
            sheet.setText(r, c + 4, QString());
            break;
        case LineState::RateMissing:
            sheet.setText(r, c + 1, QString());
            sheet.setText(r, c + 4, QuoteDocument::TextTableMissing);
            break;
        default:
            break;
        }
        if (line.HasValue) {
            sheet.setText(r, c + 1, Numbers::fmt4(line.Value));
            sheet.setText(r, c + 3, QString());
        }
    }
    writeTitle(sheet, q, titleOf(block));
}

// The results of the passes on the result, total and price rows of every quote; a line the last
// pass left alone keeps what it shows.
void writeResults(Sheet &sheet, const QuoteDocument &doc)
{
    for (int q = 0; q < int(doc.Quotes.size()); ++q) {
        const TQuoteBlock &block = doc.Quotes[q];
        const int c = QuoteSheet::blockColumn(q);
        const QString currency = currencyText(block.QuoteCurrency);
        for (int i = 0; i < block.QuoteLines.size(); ++i) {
            const int r = QuoteSheet::lineRow(i);
            switch (doc.lineState(q, i)) {
            case LineState::Calculated:
                writeLineValue(sheet, r, c, block.QuoteLines[i].Value, currency);
                break;
            case LineState::Failed:
                writeLineFailed(sheet, r, c);
                break;
            default:
                break;
            }
        }
    }
}

struct PnLLayout
{
    int firstRow = 0;
    // The quote editor and the bulk edit show each quote's sums as calculated ("0.####"); the
    // P&L view shows them times the quote's volume ("0.##") and its share rows in italic only.
    bool timesVolume = false;
    // One block after the last quote with the summed amounts and their shares of the total
    // revenue (the P&L view).
    bool totalsBlock = false;
};

// Two rows per cost element of `p`, from layout.firstRow, in every block whose quote is in `p`.
void writePnL(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p, const PnLLayout &layout)
{
    const int quotes = int(p.prices.size());
    const auto amountText = [&](double amount) {
        return layout.timesVolume ? Numbers::fmt2(amount) : Numbers::fmt4(amount);
    };
    // The totals block is in the currency of the scenario's last quote.
    const QString totalsCurrency = quotes > 0 ? doc.Quotes[quotes - 1].QuoteCurrency : QString();
    if (layout.totalsBlock)
        writeTotalRevenue(sheet, RevenueRow, QuoteSheet::blockColumn(quotes),
                          p.totalRevenue, totalsCurrency);
    // The texts that repeat along a row are made once and shared by its cells: a package of many
    // quotes has tens of thousands of them.
    QVector<QString> currencies;
    currencies.reserve(quotes);
    for (int q = 0; q < quotes; ++q)
        currencies.append(currencyText(doc.Quotes[q].QuoteCurrency));
    const QString zero = QStringLiteral("0"), zeroShare = QStringLiteral("0 %");
    for (int k = 0; k < p.elements.size(); ++k) {
        const PnLFigures::Element &e = p.elements[k];
        const QString shareName = e.name + QStringLiteral(" %");
        const int r = layout.firstRow + 2 * k;
        for (int q = 0; q < quotes; ++q) {
            const int c = QuoteSheet::blockColumn(q);
            sheet.setText(r, c, e.name);
            sheet.setText(r + 1, c, shareName);
            if (!e.amounts[q]) {
                sheet.setText(r, c + 1, zero);
                sheet.setText(r + 1, c + 1, zeroShare);
            } else {
                const double amount = *e.amounts[q];
                sheet.setText(r, c + 1, amountText(layout.timesVolume ? amount * p.volumes[q] : amount));
                // The share of one unit, whatever the volume.
                sheet.setText(r + 1, c + 1, share(amount, p.prices[q]));
            }
            sheet.setText(r, c + 2, currencies[q]);
            pnlFormat(sheet, r, c, true);
            pnlFormat(sheet, r + 1, c, !layout.timesVolume);
        }
        if (layout.totalsBlock) {
            const int c = QuoteSheet::blockColumn(quotes);
            sheet.setText(r, c, e.name);
            sheet.setText(r, c + 1, Numbers::fmt2(e.total));
            sheet.setText(r, c + 2, currencyText(totalsCurrency));
            sheet.setText(r + 1, c, shareName);
            sheet.setText(r + 1, c + 1, share(e.total, p.totalRevenue));
            pnlFormat(sheet, r, c, true);
            pnlFormat(sheet, r + 1, c, false);
        }
    }
}

// The P&L view's rows of each quote block: its volume, its price (or the texts of a failed price,
// also for a quote without a price line) and, once priced, its revenue.
void writeScenarioRows(Sheet &sheet, const QuoteDocument &doc, const PnLFigures &p)
{
    for (int q = 0; q < int(p.prices.size()); ++q) {
        const int c = QuoteSheet::blockColumn(q);
        const QString currency = currencyText(doc.Quotes[q].QuoteCurrency);
        writeFigure(sheet, VolumeRow, c, QStringLiteral("Volume: "), Numbers::fmt2(p.volumes[q]));
        if (doc.priceOk(q)) {
            writeFigure(sheet, PriceRow, c, QStringLiteral("Price: "), Numbers::fmt4(p.prices[q]));
            sheet.setText(PriceRow, c + 2, currency);
            sheet.setText(PriceRow, c + 3, QString());
            sheet.setText(PriceRow, c + 4, QString());
            writeFigure(sheet, RevenueRow, c, QStringLiteral("Revenue: "), Numbers::fmt2(p.revenues[q]));
            sheet.setText(RevenueRow, c + 2, currency);
        } else {
            writeFigure(sheet, PriceRow, c, QStringLiteral("Price: "), QuoteDocument::TextFailedValue);
            sheet.setText(PriceRow, c + 3, QuoteDocument::TextNotOk);
            sheet.setText(PriceRow, c + 4, QuoteDocument::TextCalcError);
        }
        sheet.setHAlign(PriceRow, c + 2, HAlign::Left);
    }
}

constexpr int EditorFittedOnLoading[] = {0, 3, 4};
constexpr int EditorFittedOnCalculating[] = {3, 4};

} // namespace

// What sets the three grids apart; the functions read it instead of asking for the kind.
struct QuoteSheet::KindTraits
{
    enum class Titles {
        // One title row along the whole row, standing before anything is loaded (the editor).
        AlongTheRow,
        // Each block's titles on its own five cells, written before its quote is read: a block
        // whose quote is gone keeps them.
        EachBlockFirst,
        // Each block's titles once its quote is read.
        EachLoadedBlock,
    };
    enum class PnLFrom {
        LineCount,  // the one quote's line count + pnlOffset: under its lines
        LoadedRows, // the grid's row count after loading + pnlOffset: under the longest quote
        Top,        // row pnlOffset
    };

    Titles titles;
    // The grid before anything is loaded.
    int emptyRows;
    int emptyColumns;
    // Names, values and results in the line rows; without them each block shows its scenario rows.
    bool lineRows;
    bool editableCells;
    // A header that is gone ends the loading with nothing to calculate; otherwise the quotes
    // before it stay and are calculated.
    bool missingQuoteEndsAll;
    // Nothing to calculate without a quote.
    bool needsAQuote;
    ColumnFit fitAfterLoading;
    ColumnFit fitAfterFirstPass;
    // Opening calculates once more, so that a formula naming a later line gets its value.
    bool secondPassOnOpening;
    // The P&L follows the one quote's own price line; otherwise every quote's price, and a quote
    // without a price line does not stop it.
    bool pnlAtOwnPrice;
    PnLFrom pnlFrom;
    int pnlOffset;
    bool amountsTimesVolume;
    bool totalsBlock;
    // What the blocks side by side are the quotes of, in the export's refusal: a grid too wide
    // for a workbook has too many of them. None for the editor's one block.
    const char *quotesOf;
};

const QuoteSheet::KindTraits &QuoteSheet::traitsOf(Kind kind)
{
    using Titles = KindTraits::Titles;
    using PnLFrom = KindTraits::PnLFrom;
    static constexpr KindTraits quote{
        .titles = Titles::AlongTheRow,
        .emptyRows = 0,
        .emptyColumns = BlockWidth,
        .lineRows = true,
        .editableCells = true,
        .missingQuoteEndsAll = false,
        .needsAQuote = true,
        // The stored values stand readable behind a warning.
        .fitAfterLoading = {EditorFittedOnLoading, false, true},
        // The error texts of the first pass would run into the empty cells to their right in a
        // spreadsheet; here the info columns are fitted to them instead.
        .fitAfterFirstPass = {EditorFittedOnCalculating, false, true},
        .secondPassOnOpening = false,
        .pnlAtOwnPrice = true,
        // One empty row between the last line (row line count + 4) and the P&L.
        .pnlFrom = PnLFrom::LineCount,
        .pnlOffset = 6,
        .amountsTimesVolume = false,
        .totalsBlock = false,
        .quotesOf = nullptr,
    };
    static constexpr KindTraits package{
        .titles = Titles::EachBlockFirst,
        .emptyRows = 0,
        .emptyColumns = 0,
        .lineRows = true,
        .editableCells = true,
        .missingQuoteEndsAll = false,
        .needsAQuote = false,
        .fitAfterLoading = {{}, false, true},
        .fitAfterFirstPass = {{}, true, false},
        .secondPassOnOpening = true,
        .pnlAtOwnPrice = false,
        // Three empty rows under the longest quote.
        .pnlFrom = PnLFrom::LoadedRows,
        .pnlOffset = 3,
        .amountsTimesVolume = false,
        .totalsBlock = false,
        .quotesOf = "package",
    };
    static constexpr KindTraits scenario{
        .titles = Titles::EachLoadedBlock,
        // The grid fills the window from the start; the blocks appear when they are loaded.
        .emptyRows = 1,
        .emptyColumns = 1,
        .lineRows = false,
        .editableCells = false,
        .missingQuoteEndsAll = true,
        .needsAQuote = false,
        .fitAfterLoading = {},
        .fitAfterFirstPass = {{}, true, false},
        .secondPassOnOpening = false,
        .pnlAtOwnPrice = false,
        .pnlFrom = PnLFrom::Top,
        .pnlOffset = ScenarioPnLRow,
        .amountsTimesVolume = true,
        .totalsBlock = true,
        .quotesOf = "scenario",
    };
    switch (kind) {
    case Kind::Quote:
        return quote;
    case Kind::Package:
        return package;
    case Kind::Scenario:
        break;
    }
    return scenario;
}

QuoteSheet::QuoteSheet(Sql::Connection &db, Kind kind)
    : m_traits(traitsOf(kind)), m_doc(db, QuoteDocument::Options{m_traits.editableCells})
{
    m_sheet.setColumnCount(m_traits.emptyColumns);
    m_sheet.setRowCount(m_traits.emptyRows);
    if (m_traits.titles == KindTraits::Titles::AlongTheRow)
        writeHeaderRow(m_sheet, 0, true);
}

std::optional<QuoteLineRef> QuoteSheet::lineAt(int row, int col) const
{
    if (col < 0 || row < FirstLineRow)
        return std::nullopt;
    const QuoteLineRef at{col / BlockWidth, row - FirstLineRow};
    if (at.quote >= int(m_doc.Quotes.size()) || at.line >= m_doc.Quotes[at.quote].QuoteLines.size())
        return std::nullopt;
    return at;
}

bool QuoteSheet::isEditCell(int row, int col) const
{
    const std::optional<QuoteLineRef> at = lineAt(row, col);
    return at && col == blockColumn(at->quote) + 1 && m_doc.isEditable(at->quote, at->line);
}

QVector<TECell> QuoteSheet::editCells(int q) const
{
    QVector<TECell> cells;
    for (int i = 0; i < m_doc.Quotes[q].QuoteLines.size(); ++i)
        if (m_doc.isEditable(q, i))
            cells.append({blockColumn(q) + 1, lineRow(i)});
    return cells;
}

QuoteDocument::Entry QuoteSheet::typeValue(int row, int col, const QString &text)
{
    if (!isEditCell(row, col))
        return QuoteDocument::Entry::Refused;
    // The editor opened on the value itself (editText), so the text ended with is a number
    // the user means: equal to the value it changes nothing, any other one is the new value,
    // also where it is the four-decimal figure the cell showed.
    const QuoteLineRef at = *lineAt(row, col);
    return m_doc.typeValue(at.quote, at.line, text);
}

std::optional<QString> QuoteSheet::editText(int row, int col) const
{
    if (!isEditCell(row, col))
        return std::nullopt;
    const QuoteLineRef at = *lineAt(row, col);
    const TQRecord &line = m_doc.Quotes[at.quote].QuoteLines[at.line];
    if (!line.HasValue)
        return std::nullopt;
    return Numbers::shortest(line.Value);
}

std::optional<QString> QuoteSheet::hintAt(int row, int col) const
{
    const std::optional<QuoteLineRef> at = lineAt(row, col);
    if (!at)
        return std::nullopt;
    return m_doc.Quotes[at->quote].QuoteLines[at->line].Formula;
}

void QuoteSheet::setScenario(const QString &name, const QVector<double> &volumes)
{
    m_scenarioName = name;
    m_volumes = volumes;
}

bool QuoteSheet::load(const TIntArray &quoteIds)
{
    Sheet::Batch batch(m_sheet);
    {
        // The quotes are read as one state of the file, locked once for all of them rather
        // than again for every statement of every quote.
        Sql::Transaction reading(m_doc.connection(), Sql::Transaction::Intent::Read);
        const bool loaded = loadQuotes(quoteIds);
        reading.commit();
        if (!loaded)
            return false;
    }
    m_loadedRows = m_sheet.rowCount();
    fitColumns(m_sheet, m_traits.fitAfterLoading);
    return true;
}

bool QuoteSheet::loadQuotes(const TIntArray &quoteIds)
{
    using Titles = KindTraits::Titles;
    if (m_traits.titles == Titles::AlongTheRow) {
        // The lines of an earlier load (and a P&L block below them) go; the title row stays.
        m_sheet.setRowCount(1);
        m_sheet.setColumnCount(BlockWidth);
    } else {
        m_sheet.clear(1, 1);
    }
    m_sheet.reserveColumns(blockColumn(int(quoteIds.size()) + (m_traits.totalsBlock ? 1 : 0)));
    m_doc.clear();
    for (int q = 0; q < quoteIds.size(); ++q) {
        if (m_traits.titles == Titles::EachBlockFirst)
            writeHeaderRow(m_sheet, q, false);
        if (!m_doc.LoadQuote(q, quoteIds[q])) {
            if (m_traits.missingQuoteEndsAll)
                return false;
            // The quotes before a header that is gone stay.
            break;
        }
        if (m_traits.titles == Titles::EachLoadedBlock)
            writeHeaderRow(m_sheet, q, false);
        if (m_traits.lineRows)
            writeLoadedQuote(m_sheet, m_doc, q);
        else
            writeTitle(m_sheet, q, titleOf(m_doc.Quotes[q]));
    }
    if (m_traits.totalsBlock) {
        const int n = int(quoteIds.size());
        writeHeaderRow(m_sheet, n, false);
        writeTitle(m_sheet, n, QStringLiteral("Total for\r\n") + m_scenarioName);
    }
    return !m_traits.needsAQuote || !m_doc.Quotes.isEmpty();
}

void QuoteSheet::calculateLoaded()
{
    Sheet::Batch batch(m_sheet);
    calculate();
    fitColumns(m_sheet, m_traits.fitAfterFirstPass);
}

void QuoteSheet::finishOpening()
{
    if (m_traits.secondPassOnOpening)
        calculate();
}

bool QuoteSheet::open(const TIntArray &quoteIds)
{
    if (!load(quoteIds))
        return false;
    calculateLoaded();
    finishOpening();
    return true;
}

void QuoteSheet::calculate()
{
    Sheet::Batch batch(m_sheet);
    m_doc.runCalculation();
    paintCalculation();
}

void QuoteSheet::recalculate()
{
    Sheet::Batch batch(m_sheet);
    m_doc.recalculate();
    paintCalculation();
    // The grid cuts a text at its cell's edge, so a price or a P&L name wider than its column
    // would be unreadable; each pass widens what it wrote into. Hidden columns stay hidden.
    m_sheet.fitColumns({}, true);
}

bool QuoteSheet::pnlShown() const
{
    if (m_traits.pnlAtOwnPrice)
        return !m_doc.Quotes.isEmpty() && m_doc.priceOk(0);
    // One failed price leaves a package or a scenario without P&L: its totals would be wrong.
    return m_doc.AllPricesOk;
}

QString QuoteSheet::exportRefusal() const
{
    const QString refusal = WorkbookWriter::sizeRefusal(m_sheet);
    if (refusal.isEmpty())
        return refusal;
    if (m_traits.quotesOf && m_sheet.columnCount() > WorkbookWriter::maxColumns()) {
        // Every quote takes a block, and so do the totals where there are any.
        const int fit = WorkbookWriter::maxColumns() / BlockWidth - (m_traits.totalsBlock ? 1 : 0);
        const QString of = QString::fromLatin1(m_traits.quotesOf);
        return refusal
               + QStringLiteral(" This window exports a %1 of at most %2 quotes; split this %1 "
                                "into smaller ones to export them.")
                     .arg(of)
                     .arg(fit);
    }
    return refusal + QStringLiteral(" Export quotes of fewer lines.");
}

int QuoteSheet::pnlFirstRow() const
{
    switch (m_traits.pnlFrom) {
    case KindTraits::PnLFrom::LineCount:
        return m_doc.Quotes.isEmpty() ? 0 : int(m_doc.Quotes[0].QuoteLines.size()) + m_traits.pnlOffset;
    case KindTraits::PnLFrom::LoadedRows:
        return m_loadedRows + m_traits.pnlOffset;
    case KindTraits::PnLFrom::Top:
        break;
    }
    return m_traits.pnlOffset;
}

void QuoteSheet::paintCalculation()
{
    const bool pnl = pnlShown();
    // The figures read the cost elements from the database: only when something shows them.
    const PnLFigures p = !m_traits.lineRows || pnl ? m_doc.pnlFigures(m_volumes) : PnLFigures();
    if (m_traits.lineRows)
        writeResults(m_sheet, m_doc);
    else
        writeScenarioRows(m_sheet, m_doc, p);
    if (pnl)
        writePnL(m_sheet, m_doc, p, {pnlFirstRow(), m_traits.amountsTimesVolume, m_traits.totalsBlock});
}

void QuoteSheet::setInfoColumnsHidden(bool hidden)
{
    Sheet::Batch batch(m_sheet);
    QVector<int> info;
    for (int c = 0; c < m_sheet.columnCount(); c += W)
        info << c + 3 << c + 4;
    if (hidden) {
        for (const int c : std::as_const(info))
            m_sheet.setColumnWidth(c, 0);
    } else {
        // All in one reading of the sheet: fitting them one by one goes through every quote's
        // title merge once a column, the square of the quotes in all.
        m_sheet.fitColumns(info, false);
    }
}
