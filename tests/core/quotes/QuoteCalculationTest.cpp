#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/quotes/QuoteCalculation.h"
#include "support/QuoteFixture.h"
#include "support/TempEnv.h"

namespace {

// A quote over two centres:
//   Assembly: [Hours] manual 2.5, [Rate] rate-table (20 on the quote date), Labour = [Hours]*[Rate]
//   (adder), Material = {Labour}*2 (no adder), "Assembly Total";
//   Paint: [Hours] manual 4 (same name, other centre), Labour = [Hours]*{Assembly Total} (adder),
//   "Paint Total"; then "Price".
class QuoteCalculationTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        ceLabour = costElement(QStringLiteral("Labour"), 1);
        ceMaterial = costElement(QStringLiteral("Material"), 2);
        ceUnused = costElement(QStringLiteral("Unused"), 3);
        wcA = centre(QStringLiteral("Assembly"));
        wcB = centre(QStringLiteral("Paint"));
        varHours = variable(QStringLiteral("Hours"), 1);
        varRate = variable(QStringLiteral("Rate"), 0);
        rate(varRate, QStringLiteral("2026-01-01"), QStringLiteral("2026-03-15"), 10);
        rate(varRate, QStringLiteral("2026-03-15"), QStringLiteral(""), 20);
        mdl = model(QStringLiteral("M"), QStringLiteral("EUR"));
        modelCell(mdl, wcA, ceLabour, QStringLiteral("[Hours]*[Rate]"), true);
        modelCell(mdl, wcA, ceMaterial, QStringLiteral("{Labour}*2"), false, 2);
        modelCell(mdl, wcB, ceLabour, QStringLiteral("[Hours]*{Assembly Total}"), true);
    }

    // The standard quote; `labourFormulaValue` lets a test store a value on the first result.
    qint32 makeQuote(const QString &date = QStringLiteral("2026-03-15"))
    {
        const qint32 q = header(QStringLiteral("Q1"), date, mdl);
        ids.clear();
        ids << line(q, {wcA, ceLabour, varHours, QStringLiteral("Hours"), 1, 2.5});
        ids << line(q, {wcA, ceLabour, varRate, QStringLiteral("Rate"), 0, std::nullopt});
        ids << line(q, {wcA, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        ids << line(q, {wcA, ceMaterial, -1, QStringLiteral("Material"), 3, std::nullopt, false});
        ids << line(q, {wcA, -1, -1, QStringLiteral("Assembly Total"), 4});
        ids << line(q, {wcB, ceLabour, varHours, QStringLiteral("Hours"), 1, 4.0});
        ids << line(q, {wcB, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        ids << line(q, {wcB, -1, -1, QStringLiteral("Paint Total"), 4});
        ids << line(q, {-1, -1, -1, QStringLiteral("Price"), 5});
        return q;
    }

    QString cell(int line, int col) const { return sheet.text(5 + line, col); }
    static QString num(double v) { return Numbers::fmt4(v); }

    qint32 ceLabour = 0, ceMaterial = 0, ceUnused = 0, wcA = 0, wcB = 0, varHours = 0, varRate = 0,
           mdl = 0;
    QVector<qint32> ids;
    Sheet sheet;
};

} // namespace

TEST_F(QuoteCalculationTest, LoadsCalculatesTotalsPriceAndPnL)
{
    QuoteCalculation calc(*db(), sheet, {});
    ASSERT_TRUE(calc.LoadQuote(0, makeQuote()));
    EXPECT_FALSE(calc.TableValuesFromSave);
    // Title cell over the block, rate taken on the quote date (the earlier period ends that day).
    EXPECT_EQ(sheet.text(1, 0), QStringLiteral("Q1\r\n2026-03-15"));
    EXPECT_EQ(*sheet.mergeAt(1, 0), (CellRange{1, 0, 4, 4}));
    EXPECT_EQ(cell(1, 1), num(20));
    ASSERT_EQ(calc.Quotes[0].EditCells.size(), 2);
    EXPECT_EQ(calc.Quotes[0].EditCells[0].Row, 5);
    EXPECT_EQ(calc.Quotes[0].EditCells[0].Col, 1);
    EXPECT_EQ(calc.Quotes[0].QuoteCurrency, QStringLiteral("EUR"));

    calc.runCalculation();
    const struct { int line; double value; } expected[] = {
        {2, 50},   // [Hours] of its own centre 2.5 * 20
        {3, 100},  // {Labour}: the first result line of that name with a value
        {4, 50},   // the non-adder Material stays out of the total
        {6, 200},  // [Hours] of Paint (4) * {Assembly Total}
        {7, 200},
        {8, 250},
    };
    for (const auto &e : expected) {
        EXPECT_EQ(cell(e.line, 1), num(e.value)) << "line " << e.line;
        EXPECT_EQ(cell(e.line, 2), QStringLiteral(" EUR")) << "line " << e.line;
        EXPECT_TRUE(sheet.format(5 + e.line, 0).bold);
    }
    EXPECT_EQ(cell(0, 2), QString()); // no currency on input lines
    EXPECT_EQ(calc.GetPrice(0), 250);

    // P&L from row lines + 6, every cost element of the database, Material counted although it
    // is no adder, Unused with zeros.
    const int p = 9 + 6;
    const struct { int row; QString name, amount, share; } pnl[] = {
        {p, QStringLiteral("Labour"), num(250), Numbers::fmt2(100) + QStringLiteral(" %")},
        {p + 2, QStringLiteral("Material"), num(100), Numbers::fmt2(40) + QStringLiteral(" %")},
        {p + 4, QStringLiteral("Unused"), QStringLiteral("0"), QStringLiteral("0 %")},
    };
    for (const auto &r : pnl) {
        EXPECT_EQ(sheet.text(r.row, 0), r.name);
        EXPECT_EQ(sheet.text(r.row, 1), r.amount);
        EXPECT_EQ(sheet.text(r.row, 2), QStringLiteral(" EUR"));
        EXPECT_EQ(sheet.text(r.row + 1, 0), r.name + QStringLiteral(" %"));
        EXPECT_EQ(sheet.text(r.row + 1, 1), r.share);
        EXPECT_TRUE(sheet.format(r.row + 1, 1).italic);
        EXPECT_TRUE(sheet.format(r.row, 0).bold);
    }
}

TEST_F(QuoteCalculationTest, RateLookUpOnTheQuoteDate)
{
    const struct { QString date; std::optional<double> rate; } cases[] = {
        {QStringLiteral("2025-12-31"), std::nullopt},
        {QStringLiteral("2026-01-01"), 10},
        {QStringLiteral("2026-03-14"), 10},
        {QStringLiteral("2026-03-15"), 20}, // end day excluded, next period open
        {QStringLiteral("2099-01-01"), 20},
    };
    const qint32 other = variable(QStringLiteral("Other"), 0);
    rate(other, QStringLiteral("2026-01-01"), QVariant(), 7); // NULL end leaves it open
    for (const auto &c : cases) {
        qint32 err = -5;
        const double v = QuoteCalculation::GetTableValue(*db(), varRate, c.date, err);
        EXPECT_EQ(err, c.rate ? 0 : 1) << c.date.toStdString();
        EXPECT_EQ(v, c.rate.value_or(0)) << c.date.toStdString();
    }
    qint32 err = 1;
    EXPECT_EQ(QuoteCalculation::GetTableValue(*db(), other, QStringLiteral("2030-01-01"), err), 7);
    EXPECT_EQ(err, 0);

    QuoteCalculation calc(*db(), sheet, {});
    ASSERT_TRUE(calc.LoadQuote(0, makeQuote(QStringLiteral("2025-06-01"))));
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(1, 4), QStringLiteral("Table value missing"));
    calc.runCalculation();
    // The formula's token has no value: the line keeps what it was loaded with.
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_FALSE(calc.Quotes[0].QuoteLines[2].HasValue);
    // ... and the total fails on it, and with it the price; no P&L is written.
    EXPECT_EQ(cell(4, 1), QStringLiteral("!!!"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("Line not ok"));
    EXPECT_EQ(cell(8, 4), QStringLiteral("Calculation error, check variables!"));
    EXPECT_EQ(sheet.rowCount(), 5 + 9);
}

TEST_F(QuoteCalculationTest, StoredValuesWarningFlagAndRefreshRates)
{
    const qint32 q = makeQuote();
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=3 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[1]}});
    // A stored result whose formula cannot be valued keeps its stored value in the total.
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=11 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[6]}});
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableName='Renamed' WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[5]}});

    QuoteCalculation calc(db, sheet, {});
    ASSERT_TRUE(calc.LoadQuote(0, q));
    EXPECT_TRUE(calc.TableValuesFromSave);
    EXPECT_EQ(cell(1, 1), num(3));
    calc.runCalculation();
    EXPECT_EQ(cell(2, 1), num(7.5));
    EXPECT_EQ(cell(6, 1), num(11));
    EXPECT_EQ(cell(7, 1), num(11));

    calc.ReloadRates = true;
    sheet.setRowCount(1);
    calc.Quotes.clear();
    ASSERT_TRUE(calc.LoadQuote(0, q));
    EXPECT_EQ(cell(1, 1), num(20));
    calc.runCalculation();
    EXPECT_EQ(cell(2, 1), num(50));
}

TEST_F(QuoteCalculationTest, FailedFormulaFailsItsLineTotalAndPriceButNotThePass)
{
    Sql::Connection &db = *this->db();
    const qint32 q = makeQuote();
    const struct { QString formula; } cases[] = {
        {QStringLiteral("[Hours]/0")},   // infinite
        {QStringLiteral("[Hours] [Rate]")}, // two numbers glued by a blank
        {QStringLiteral("(")},
    };
    for (const auto &c : cases) {
        db.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCWCID=:w AND "
                               "ModelWCCostElement=:c"),
                {{QStringLiteral("f"), c.formula}, {QStringLiteral("w"), wcA}, {QStringLiteral("c"), ceLabour}});
        Sheet s;
        QuoteCalculation calc(db, s, {});
        ASSERT_TRUE(calc.LoadQuote(0, q));
        calc.runCalculation();
        EXPECT_EQ(s.text(7, 1), QStringLiteral("!!!")) << c.formula.toStdString();
        EXPECT_EQ(s.text(7, 3), QStringLiteral("Line not ok"));
        EXPECT_EQ(s.text(7, 4), QStringLiteral("Calculation error, check variables!"));
        EXPECT_EQ(s.text(5 + 4, 1), QStringLiteral("!!!")); // the centre total
        EXPECT_EQ(s.text(5 + 8, 1), QStringLiteral("!!!")); // the price
        EXPECT_FALSE(calc.AllPricesOk);
        EXPECT_EQ(s.rowCount(), 5 + 9); // no P&L
        // Lines whose tokens now lack a value are left as loaded; the pass still reached the price.
        EXPECT_EQ(s.text(5 + 3, 1), QString());
        EXPECT_EQ(s.text(5 + 6, 1), QString());
    }
}

TEST_F(QuoteCalculationTest, ValuedFormulaWritesNegativesAsNegInTheLocale)
{
    const qint32 q = header(QStringLiteral("N"), QStringLiteral("2026-01-01"), mdl);
    line(q, {wcA, ceLabour, varHours, QStringLiteral("Hours"), 1, 2.5});
    line(q, {wcB, ceLabour, -1, QStringLiteral("Rate"), 3, -3.0});
    line(q, {wcA, ceLabour, -1, QStringLiteral("Tiny"), 3, -0.00001});
    line(q, {wcA, ceLabour, -1, QStringLiteral("Out"), 3, std::nullopt});
    QuoteCalculation calc(*db(), sheet, {});
    ASSERT_TRUE(calc.LoadQuote(0, q));
    const QString sep = QString(Numbers::decimalSeparator());
    qint32 err = -1;
    EXPECT_EQ(calc.MakeValuedFormula(QStringLiteral("[Hours]*{Rate}"), 1, 8, err),
              QStringLiteral("2") + sep + QStringLiteral("5000000000000000*neg(3") + sep
                  + QStringLiteral("0000000000000000)"));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(calc.MakeValuedFormula(QStringLiteral("{Tiny}"), 1, 8, err),
              QStringLiteral("neg(0") + sep + QStringLiteral("0000100000000000)"));
    // [Rate] in square brackets: Rate is a result line of another centre, which qualifies.
    EXPECT_EQ(calc.MakeValuedFormula(QStringLiteral("[Rate]+[Nothing]+{Out}"), 1, 8, err),
              QStringLiteral("neg(3") + sep + QStringLiteral("0000000000000000)+[Nothing]+{Out}"));
    EXPECT_EQ(err, 1);
}

TEST_F(QuoteCalculationTest, ZeroPriceLeavesSharesEmptyAndHeaderWithoutLinesLoadsOneRow)
{
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[Hours]*0'"), {});
    const qint32 q = makeQuote();
    QuoteCalculation calc(db, sheet, {});
    ASSERT_TRUE(calc.LoadQuote(0, q));
    calc.runCalculation();
    EXPECT_EQ(cell(8, 1), QStringLiteral("0"));
    EXPECT_EQ(sheet.text(15, 1), QStringLiteral("0"));
    EXPECT_EQ(sheet.text(16, 1), QString()); // a share of a zero price: never inf or nan

    const qint32 empty = header(QStringLiteral("Empty"), QStringLiteral("2026-01-01"), mdl);
    Sheet s;
    QuoteCalculation c2(db, s, {});
    ASSERT_TRUE(c2.LoadQuote(0, empty));
    ASSERT_EQ(c2.Quotes[0].QuoteLines.size(), 1);
    EXPECT_EQ(c2.Quotes[0].QuoteLines[0].QuoteVarType, 0);
    EXPECT_EQ(s.text(5, 4), QStringLiteral("Table value missing"));
    c2.runCalculation();
    EXPECT_EQ(c2.GetPrice(0), -1);

    EXPECT_FALSE(c2.LoadQuote(1, 9999));
    EXPECT_EQ(c2.Quotes.size(), 1);
}

TEST_F(QuoteCalculationTest, MultiQuoteBlocksWriteOneCommonPnLOnlyWhenEveryPriceIsOk)
{
    const qint32 q1 = makeQuote();
    const qint32 q2 = makeQuote(QStringLiteral("2025-01-01")); // no rate: its price fails
    QuoteCalculation calc(*db(), sheet, {true, true, QuoteCalculation::PnLMode::AfterAllPrices});
    int prices = 0;
    calc.onPriceLine = [&](int, int, bool, double) { ++prices; };
    ASSERT_TRUE(calc.LoadQuote(0, q1));
    ASSERT_TRUE(calc.LoadQuote(1, q1));
    calc.PnLFirstRow = sheet.rowCount() + 3;
    calc.runCalculation();
    EXPECT_EQ(prices, 2);
    EXPECT_EQ(sheet.text(5 + 8, 6), num(250));
    EXPECT_EQ(sheet.text(calc.PnLFirstRow, 5), QStringLiteral("Labour"));
    EXPECT_EQ(sheet.text(calc.PnLFirstRow, 6), num(250));

    ASSERT_TRUE(calc.LoadQuote(1, q2));
    const int before = sheet.rowCount();
    calc.runCalculation();
    EXPECT_FALSE(calc.AllPricesOk);
    EXPECT_EQ(sheet.rowCount(), before); // nothing new written; the earlier block stays
}

TEST_F(QuoteCalculationTest, WithoutLineRowsNothingIsWrittenButSumsPricesAndHooksWork)
{
    const qint32 q = makeQuote();
    QuoteCalculation calc(*db(), sheet, {false, false, QuoteCalculation::PnLMode::None});
    QVector<double> prices;
    int passes = 0;
    calc.onPriceLine = [&](int, int, bool ok, double price) { prices << (ok ? price : -1); };
    calc.onPassEnd = [&] { ++passes; };
    ASSERT_TRUE(calc.LoadQuote(0, q));
    ASSERT_TRUE(calc.LoadQuote(1, q));
    EXPECT_TRUE(calc.Quotes[0].EditCells.isEmpty());
    calc.runCalculation();
    EXPECT_EQ(prices, (QVector<double>{250, 250}));
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(sheet.rowCount(), 0); // neither line rows nor titles nor a P&L
    ASSERT_EQ(calc.Quotes[1].CeSums.size(), 2);
    EXPECT_EQ(calc.Quotes[1].CeSums[calc.FindSumItem(1, ceLabour)].Amount, 250);
    EXPECT_EQ(calc.FindSumItem(1, ceUnused), -1);
    calc.WriteTitleCell(2, QStringLiteral("Total for\r\nScenario"));
    EXPECT_EQ(*sheet.mergeAt(4, 14), (CellRange{1, 10, 4, 14}));
}
