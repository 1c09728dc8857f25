/*
 * Loads quote headers and their lines into blocks of five sheet columns, then calculates them in
 * one pass over every line. LoadQuote fills a TQuoteBlock in Quotes and fetches rates for rate
 * lines. runCalculation then walks each block's lines in stored order: formula lines get valued
 * through MakeValuedFormula and findVarValue, total lines sum the formula lines above them and
 * feed the cost-element sums, and price lines sum the totals. The P&L rows read those sums, so
 * they are correct only after a pass. Quotes, CeSums and AllPricesOk are the state shared by these
 * steps, and every pass rebuilds CeSums and AllPricesOk.
 */
#include "core/quotes/QuoteCalculation.h"

#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/model/FormulaDecoder.h"

using SheetFmt::HAlign;
using SheetFmt::VAlign;

const QString QuoteCalculation::TextNotOk = QStringLiteral("Line not ok");
const QString QuoteCalculation::TextCalcError = QStringLiteral("Calculation error, check variables!");
const QString QuoteCalculation::TextFailedValue = QStringLiteral("!!!");
const QString QuoteCalculation::TextTableMissing = QStringLiteral("Table value missing");
const QString QuoteCalculation::TextWrongType = QStringLiteral("Wrong variable type! Check the model!");

namespace {

// The LEFT JOIN on Quote still returns one row for a header without lines, so LoadQuote then
// appends one line built from NULL columns. The ModelWC join supplies the formula of the model
// cell with the same centre and cost element. QuoteOrder puts the lines in the order the generator
// numbered them.
const QString kLoadQuery = QStringLiteral(
    "SELECT QS_Name, QS_Date, QS_Model, QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, "
    "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, ModelWCFormula "
    "FROM QuoteSetup LEFT JOIN Quote ON QS_ID=QuoteSetupID "
    "LEFT JOIN ModelWC ON QuoteWCID=ModelWCWCID AND QuoteCEID=ModelWCCostElement "
    "AND ModelWCModelID=QS_Model WHERE QS_ID=:QSID ORDER BY QuoteOrder ASC");

// Each value must equal the position of its column in kLoadQuery's SELECT list.
enum LoadColumn {
    ColName, ColDate, ColModel, ColQuoteID, ColWCID, ColCEID, ColVariable, ColVariableName,
    ColValue, ColType, ColAdder, ColFormula
};

// A period covers the date from its start day up to, but not including, its end day; a NULL or
// empty end leaves it open. There is no ORDER BY, so when periods overlap the callers take
// whichever row comes first.
const QString kRateQuery = QStringLiteral(
    "SELECT VariableTableVarValue FROM VariableTable LEFT JOIN Variables "
    "ON VariableTableVarID=VariableID WHERE VariableTableVarID=:VarID "
    "AND VariableTableDateFrom<=:Date AND (VariableTableDateTo>:Date "
    "OR VariableTableDateTo IsNull OR VariableTableDateTo='')");

// Total, centre-total and price lines are shown bold with the currency.
bool isResultType(qint32 type) { return type == 3 || type == 4 || type == 5; }

} // namespace

QuoteCalculation::QuoteCalculation(Sql::Connection &db, Sheet &sheet, Options options)
    : m_db(db), m_sheet(sheet), m_options(options)
{
}

void QuoteCalculation::SetupHeaderRow(int q, bool wholeRow)
{
    static const QString titles[BlockWidth] = {
        QStringLiteral(" Data title "), QStringLiteral(" Value "), QStringLiteral("Currency"),
        QStringLiteral(" Line Ok "), QStringLiteral(" Error description ")};
    const int c0 = blockColumn(q);
    for (int k = 0; k < BlockWidth; ++k) {
        m_sheet.setText(0, c0 + k, titles[k]);
        m_sheet.setHAlign(0, c0 + k, HAlign::Center);
        m_sheet.setVAlign(0, c0 + k, VAlign::Center);
        m_sheet.setBold(0, c0 + k);
        m_sheet.setPointSize(0, c0 + k, 12);
        if (!wholeRow)
            m_sheet.setBackground(0, c0 + k, Sheet::Silver);
    }
    if (wholeRow)
        m_sheet.addRowFill(0, 600, Sheet::Silver);
    // Keeps row 0 of titles fixed.
    m_sheet.setFixedRows(1);
}

double QuoteCalculation::GetTableValue(Sql::Connection &db, qint32 variableId,
                                       const QString &date, qint32 &error)
{
    // Prepares the statement on every call; LoadQuote instead prepares once and resets per line.
    Sql::Statement st = db.prepare(kRateQuery);
    st.bind(QStringLiteral(":VarID"), variableId);
    st.bind(QStringLiteral(":Date"), date);
    if (st.next()) {
        error = 0;
        return st.real(0);
    }
    error = 1;
    return 0;
}

bool QuoteCalculation::LoadQuote(int q, qint32 quoteSetupId)
{
    Sql::Connection &db = m_db;
    Sql::Statement st = db.prepare(kLoadQuery);
    st.bind(QStringLiteral(":QSID"), quoteSetupId);
    // A missing header returns before Quotes is touched, so existing blocks stay as they were.
    if (!st.next())
        return false;

    // A q beyond the end also creates empty blocks in between. A q inside replaces that block, and
    // the reset below drops its old lines, sums and edit cells.
    if (q >= Quotes.size())
        Quotes.resize(q + 1);
    TQuoteBlock &block = Quotes[q];
    block = TQuoteBlock();
    block.QuoteSetupID = quoteSetupId;
    block.QuoteName = st.text(ColName);
    block.QuoteDate = st.text(ColDate);
    block.QuoteCurrency = GetModelCurrency(db, qint32(st.integer(ColModel)));

    const bool show = m_options.showLines;
    const int c = blockColumn(q);
    Sql::Statement rate = db.prepare(kRateQuery);
    int i = 0;
    do {
        const int r = lineRow(i);
        TQRecord rec;
        rec.QuoteID = qint32(st.integer(ColQuoteID));
        rec.QuoteWCID = qint32(st.integer(ColWCID));
        rec.QuoteCEID = qint32(st.integer(ColCEID));
        rec.QuoteVariable = qint32(st.integer(ColVariable));
        rec.QuoteVariableName = st.text(ColVariableName);
        rec.QuoteVarType = qint32(st.integer(ColType));
        // The join can return a formula for any line whose keys match a model cell, but only
        // formula lines keep it.
        rec.Formula = rec.QuoteVarType == 3 ? st.text(ColFormula) : QString();
        rec.Adder = st.integer(ColAdder) != 0;
        // A NULL value means nothing was stored yet, so the line starts neither valued nor Ok.
        if (st.isNull(ColValue)) {
            rec.Value = 0;
            rec.HasValue = rec.Ok = false;
        } else {
            rec.Value = st.real(ColValue);
            rec.HasValue = rec.Ok = true;
        }

        if (show) {
            m_sheet.setText(r, c, rec.QuoteVariableName);
            // Stored as column then row: the block's value column and this line's row.
            if (rec.QuoteVarType == 1 && m_options.editable)
                block.EditCells.append({c + 1, r});
            if (isResultType(rec.QuoteVarType)) {
                for (int k = 0; k <= 2; ++k)
                    m_sheet.setBold(r, c + k);
                m_sheet.setText(r, c + 2, QLatin1Char(' ') + block.QuoteCurrency);
            }
            m_sheet.setHAlign(r, c, HAlign::Right);
            m_sheet.setHAlign(r, c + 1, HAlign::Center);
            for (int k = 0; k < BlockWidth; ++k)
                m_sheet.setVAlign(r, c + k, VAlign::Center);
        }

        // Set when any rate line has a stored value; LoadQuote only ever sets it, never clears it.
        if (rec.QuoteVarType == 0 && rec.HasValue)
            TableValuesFromSave = true;
        if (rec.QuoteVarType == -1 && show)
            m_sheet.setText(r, c + 4, TextWrongType);
        // With ReloadRates, a rate line that has a stored value is looked up again. If no period
        // covers the quote date, the stored value is dropped and the line loses its value.
        if (rec.QuoteVarType == 0 && (!rec.HasValue || ReloadRates)) {
            rate.reset();
            rate.bind(QStringLiteral(":VarID"), rec.QuoteVariable);
            rate.bind(QStringLiteral(":Date"), block.QuoteDate);
            if (rate.next()) {
                rec.Value = rate.real(0);
                rec.HasValue = true;
                if (show) {
                    m_sheet.setText(r, c + 1, Numbers::fmt4(rec.Value));
                    m_sheet.setText(r, c + 4, QString());
                }
            } else {
                rec.Value = 0;
                rec.HasValue = false;
                if (show) {
                    m_sheet.setText(r, c + 1, QString());
                    m_sheet.setText(r, c + 4, TextTableMissing);
                }
            }
        }
        // Any valued line has its value cell written and its Line Ok cell cleared, input lines
        // included.
        if (show && rec.HasValue) {
            m_sheet.setText(r, c + 1, Numbers::fmt4(rec.Value));
            m_sheet.setText(r, c + 3, QString());
        }
        block.QuoteLines.append(rec);
        ++i;
    } while (st.next());

    if (show)
        WriteTitleCell(q, block.QuoteName + QStringLiteral("\r\n") + block.QuoteDate);
    return true;
}

void QuoteCalculation::WriteTitleCell(int q, const QString &text)
{
    const int c = blockColumn(q);
    // Rows 1 to 4 across the block's five columns, e.g. block 1 spans columns 5 to 9.
    m_sheet.merge({1, c, 4, c + BlockWidth - 1});
    m_sheet.setText(1, c, text);
    m_sheet.setHAlign(1, c, HAlign::Center);
    m_sheet.setVAlign(1, c, VAlign::Center);
    m_sheet.setBold(1, c);
    m_sheet.setPointSize(1, c, 13);
}

double QuoteCalculation::findVarValue(const QString &name, int q, qint32 centre,
                                      qint32 &error) const
{
    // Starts as not found, and stays so for an unknown block or a name with no valued line.
    error = 1;
    if (q < 0 || q >= Quotes.size())
        return 0;
    for (const TQRecord &l : Quotes[q].QuoteLines) {
        if (l.QuoteVariableName != name)
            continue;
        // Input lines (types -1 to 1) count only in the formula's own centre. Total, result and
        // price lines match from any centre.
        if (l.QuoteWCID != centre && l.QuoteVarType <= 1)
            continue;
        // A line with the name but no value is skipped, so a later valued line of that name can
        // still answer.
        if (l.HasValue) {
            error = 0;
            return l.Value;
        }
    }
    return 0;
}

QString QuoteCalculation::MakeValuedFormula(const QString &formula, int col, int row,
                                            qint32 &error) const
{
    error = 0;
    // Recovers the block from its value column, e.g. block 2's value column 11 gives (11+1)/5 = 2,
    // and block 0's column 1 gives 0.
    const int q = (col + 1) / BlockWidth;
    const int line = row - FirstLineRow;
    qint32 centre = 0;
    // A row outside the block's lines leaves centre 0, so only result lines can then supply
    // values.
    if (q >= 0 && q < Quotes.size() && line >= 0 && line < Quotes[q].QuoteLines.size())
        centre = Quotes[q].QuoteLines[line].QuoteWCID;

    TFormulaDecode engine(formula);
    const auto tokens = engine.GetTokens();
    QString result;
    for (const QString &token : tokens) {
        // Variable tokens are bracketed. A token without a value stays in the text as written and
        // sets error, while the remaining tokens are still substituted.
        if (token.startsWith(QLatin1Char('[')) || token.startsWith(QLatin1Char('{'))) {
            qint32 err = 0;
            const double v = findVarValue(engine.StripBrackets(token), q, centre, err);
            if (err != 0) {
                error = err;
                result += token;
            } else {
                result += Numbers::formulaValue(v);
            }
        } else {
            result += token;
        }
    }
    return result;
}

void QuoteCalculation::writeLineFailed(int q, int line)
{
    if (!m_options.showLines)
        return;
    const int c = blockColumn(q), r = lineRow(line);
    // The value cell shows the failure marker, Line Ok says not ok, and the description column
    // asks to check the variables.
    m_sheet.setText(r, c + 1, TextFailedValue);
    m_sheet.setText(r, c + 3, TextNotOk);
    m_sheet.setText(r, c + 4, TextCalcError);
}

void QuoteCalculation::writeLineValue(int q, int line)
{
    if (!m_options.showLines)
        return;
    const int c = blockColumn(q), r = lineRow(line);
    m_sheet.setText(r, c + 1, Numbers::fmt4(Quotes[q].QuoteLines[line].Value));
    m_sheet.setText(r, c + 2, QLatin1Char(' ') + Quotes[q].QuoteCurrency);
    m_sheet.setText(r, c + 3, QString());
    m_sheet.setText(r, c + 4, QString());
}

void QuoteCalculation::runCalculation()
{
    // Reset on every pass so repeated passes do not add the same amounts to the sums twice.
    AllPricesOk = true;
    for (TQuoteBlock &b : Quotes)
        b.CeSums.clear();

    for (int q = 0; q < Quotes.size(); ++q) {
        QVector<TQRecord> &lines = Quotes[q].QuoteLines;
        // First line of the current centre: the line after the previous total line.
        int s = 0;
        for (int i = 0; i < lines.size(); ++i) {
            TQRecord &line = lines[i];
            switch (line.QuoteVarType) {
            case 3: {
                qint32 err = 0;
                const QString valued =
                    MakeValuedFormula(line.Formula, blockColumn(q) + 1, lineRow(i), err);
                // Neither the line nor its cells change, so it keeps its loaded value or the value
                // of the previous pass.
                if (err != 0)
                    break; // a token without value: the line keeps what it had
                qint32 flag = 0;
                double v = 0;
                try {
                    TFormulaDecode engine(valued);
                    v = engine.Evaluate(flag);
                } catch (...) {
                    // One formula that cannot be evaluated fails its line, not the pass.
                    flag = 1;
                }
                // Either Evaluate reported a failure or it threw.
                if (flag != 0) {
                    line.HasValue = line.Ok = false;
                    writeLineFailed(q, i);
                } else {
                    line.Value = v;
                    line.HasValue = line.Ok = true;
                    writeLineValue(q, i);
                }
                break;
            }
            case 4: {
                double sum = 0;
                bool ok = true;
                // Formula lines from s up to this total are scanned. Only Adder lines add to the
                // total, but every Ok formula line feeds its cost element, e.g. adder 10 and
                // non-adder 5 give a total of 10 and element sums of 10 and 5. A failed adder ends
                // the scan, so later lines of the segment reach no sum.
                for (int j = s; j <= i; ++j) {
                    const TQRecord &l = lines[j];
                    if (l.QuoteVarType == 3 && l.Adder) {
                        if (!l.Ok) {
                            ok = false;
                            break;
                        }
                        sum += l.Value;
                    }
                    if (l.QuoteVarType == 3 && l.Ok)
                        AddValueToCe(q, l.QuoteCEID, l.Value);
                }
                line.Value = sum;
                line.HasValue = line.Ok = ok;
                if (ok)
                    writeLineValue(q, i);
                else
                    writeLineFailed(q, i);
                // The next centre's segment starts after this total.
                s = i + 1;
                break;
            }
            case 5: {
                double sum = 0;
                bool ok = true;
                // Sums every total line from the top, e.g. totals 10 and 20 give a price of 30; a
                // second price line would include the totals before the first.
                for (int j = 0; j <= i; ++j) {
                    const TQRecord &l = lines[j];
                    if (l.QuoteVarType != 4)
                        continue;
                    if (!l.Ok) {
                        ok = false;
                        break;
                    }
                    sum += l.Value;
                }
                line.Value = sum;
                line.HasValue = line.Ok = ok;
                if (ok)
                    writeLineValue(q, i);
                else
                    writeLineFailed(q, i);
                if (!ok)
                    AllPricesOk = false;
                if (onPriceLine)
                    onPriceLine(q, i, ok, sum);
                // The lines fill rows 5 to n+4, so the P&L starts at n+6 and leaves one row empty,
                // e.g. 10 lines put it at row 16.
                if (ok && m_options.pnl == PnLMode::AtEachPrice)
                    GeneratePandL(lines.size() + 6, sum);
                break;
            }
            default:
                break;
            }
        }
    }
    // Written only when every price line of every block was Ok in this pass.
    if (m_options.pnl == PnLMode::AfterAllPrices && AllPricesOk)
        GeneratePandL();
    if (onPassEnd)
        onPassEnd();
}

void QuoteCalculation::AddValueToCe(int q, qint32 ceid, double value)
{
    const int k = FindSumItem(q, ceid);
    if (k >= 0)
        Quotes[q].CeSums[k].Amount += value;
    else
        Quotes[q].CeSums.append({ceid, QString(), value});
}

int QuoteCalculation::FindSumItem(int q, qint32 ceid) const
{
    const QVector<TSRecord> &sums = Quotes[q].CeSums;
    for (int k = 0; k < sums.size(); ++k)
        if (sums[k].CEID == ceid)
            return k;
    return -1;
}

double QuoteCalculation::GetPrice(int q) const
{
    const QVector<TQRecord> &lines = Quotes[q].QuoteLines;
    // Takes the last price line even when it is not Ok.
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].QuoteVarType == 5)
            return lines[i].Value;
    return -1;
}

void QuoteCalculation::GeneratePandL(int firstRow, double price)
{
    // With a single price, writePandL writes only block 0's columns.
    writePandL(firstRow, {price});
}

void QuoteCalculation::GeneratePandL()
{
    QVector<double> prices;
    for (int q = 0; q < Quotes.size(); ++q)
        prices.append(GetPrice(q));
    writePandL(PnLFirstRow, prices);
}

void QuoteCalculation::writePandL(int firstRow, const QVector<double> &prices)
{
    Sql::Connection &db = m_db;
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT CostElementID, CostElementName FROM CostElement ORDER BY CostElementOrder ASC"));
    int k = 0;
    while (st.next()) {
        const qint32 ceid = qint32(st.integer(0));
        const QString name = st.text(1);
        // Two rows per cost element, amount then share, e.g. from row 16: element 0 uses rows 16
        // and 17, element 1 rows 18 and 19.
        const int r = firstRow + 2 * k;
        // Stops at the shorter of prices and Quotes.
        for (int q = 0; q < prices.size() && q < Quotes.size(); ++q) {
            const int c = blockColumn(q);
            const int item = FindSumItem(q, ceid);
            const double price = prices[q];
            m_sheet.setText(r, c, name);
            m_sheet.setText(r + 1, c, name + QStringLiteral(" %"));
            // A block with no sum for this element shows 0 and 0 %.
            if (item < 0) {
                m_sheet.setText(r, c + 1, QStringLiteral("0"));
                m_sheet.setText(r + 1, c + 1, QStringLiteral("0 %"));
            } else {
                // The share is amount / price * 100, e.g. 25 of a price of 200 gives 12.5, shown
                // through fmt2. A block without a price line has price -1, which makes the share
                // negative.
                const double amount = Quotes[q].CeSums[item].Amount;
                m_sheet.setText(r, c + 1, Numbers::fmt4(amount));
                // A share of a zero price has no value; the cell stays empty.
                m_sheet.setText(r + 1, c + 1,
                                price == 0 ? QString()
                                           : Numbers::fmt2(amount / price * 100) + QStringLiteral(" %"));
            }
            m_sheet.setText(r, c + 2, QLatin1Char(' ') + Quotes[q].QuoteCurrency);
            for (int row : {r, r + 1}) {
                m_sheet.setHAlign(row, c, HAlign::Right);
                m_sheet.setHAlign(row, c + 1, HAlign::Center);
                m_sheet.setHAlign(row, c + 2, HAlign::Left);
                for (int x = 0; x <= 2; ++x) {
                    m_sheet.setBold(row, c + x);
                    m_sheet.setItalic(row, c + x);
                }
            }
        }
        ++k;
    }
}
