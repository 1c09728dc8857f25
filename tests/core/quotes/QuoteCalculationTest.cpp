#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/quotes/QuoteDocument.h"
#include "core/quotes/QuoteSheet.h"
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "support/QuoteFixture.h"
#include "support/TempEnv.h"

#include <cstring>
#include <functional>
#include <random>
#include <sqlite3.h>

namespace {

// A quote over two centres:
//   Assembly: [Hours] manual 2.5, [Rate] rate-table (20 on the quote date), Labour = [Hours]*[Rate]
//   (adder), Material = {Labour}*2 (no adder), "Assembly Total";
//   Paint: [Hours] manual 4 (same name, other centre), Labour = [Hours]*{Assembly Total} (adder),
//   "Paint Total"; then "Price".
// Most cases open it the way the quote editor (one quote, P&L at its price) or the package bulk
// edit (P&L under all blocks once every price is calculated) does.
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

    QuoteSheet &grid(QuoteSheet::Kind kind = QuoteSheet::Kind::Quote)
    {
        view.emplace(conn(), kind);
        return *view;
    }
    const Sheet &sheet() const { return view->sheet(); }
    QString cell(int line, int col) const { return sheet().text(5 + line, col); }
    Sql::Connection &conn() { return *db(); }
    static QString num(double v) { return Numbers::fmt4(v); }

    qint32 ceLabour = 0, ceMaterial = 0, ceUnused = 0, wcA = 0, wcB = 0, varHours = 0, varRate = 0,
           mdl = 0;
    QVector<qint32> ids;
    std::optional<QuoteSheet> view;
};

} // namespace

TEST_F(QuoteCalculationTest, LoadsCalculatesTotalsPriceAndPnL)
{
    QuoteSheet &calc = grid();
    ASSERT_TRUE(calc.load({makeQuote()}));
    EXPECT_FALSE(calc.document().TableValuesFromSave);
    // Title cell over the block, rate taken on the quote date (the earlier period ends that day).
    EXPECT_EQ(sheet().text(1, 0), QStringLiteral("Q1\r\n2026-03-15"));
    EXPECT_EQ(*sheet().mergeAt(1, 0), (CellRange{1, 0, 4, 4}));
    EXPECT_EQ(cell(1, 1), num(20));
    ASSERT_EQ(calc.editCells(0).size(), 2);
    EXPECT_EQ(calc.editCells(0)[0].Row, 5);
    EXPECT_EQ(calc.editCells(0)[0].Col, 1);
    EXPECT_EQ(calc.document().Quotes[0].QuoteCurrency, QStringLiteral("EUR"));

    calc.calculateLoaded();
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
        EXPECT_TRUE(sheet().format(5 + e.line, 0).bold);
    }
    EXPECT_EQ(cell(0, 2), QString()); // no currency on input lines
    EXPECT_EQ(calc.document().GetPrice(0), 250);

    // P&L from row lines + 6, every cost element of the database, Material counted although it
    // is no adder, Unused with zeros.
    const int p = 9 + 6;
    const struct { int row; QString name, amount, share; } pnl[] = {
        {p, QStringLiteral("Labour"), num(250), Numbers::fmt2(100) + QStringLiteral(" %")},
        {p + 2, QStringLiteral("Material"), num(100), Numbers::fmt2(40) + QStringLiteral(" %")},
        {p + 4, QStringLiteral("Unused"), QStringLiteral("0"), QStringLiteral("0 %")},
    };
    for (const auto &r : pnl) {
        EXPECT_EQ(sheet().text(r.row, 0), r.name);
        EXPECT_EQ(sheet().text(r.row, 1), r.amount);
        EXPECT_EQ(sheet().text(r.row, 2), QStringLiteral(" EUR"));
        EXPECT_EQ(sheet().text(r.row + 1, 0), r.name + QStringLiteral(" %"));
        EXPECT_EQ(sheet().text(r.row + 1, 1), r.share);
        EXPECT_TRUE(sheet().format(r.row + 1, 1).italic);
        EXPECT_TRUE(sheet().format(r.row, 0).bold);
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
        const double v = QuoteDocument::GetTableValue(conn(), varRate, c.date, err);
        EXPECT_EQ(err, c.rate ? 0 : 1) << c.date.toStdString();
        EXPECT_EQ(v, c.rate.value_or(0)) << c.date.toStdString();
    }
    qint32 err = 1;
    EXPECT_EQ(QuoteDocument::GetTableValue(conn(), other, QStringLiteral("2030-01-01"), err), 7);
    EXPECT_EQ(err, 0);

    QuoteSheet &calc = grid();
    ASSERT_TRUE(calc.load({makeQuote(QStringLiteral("2025-06-01"))}));
    EXPECT_EQ(cell(1, 1), QString());
    EXPECT_EQ(cell(1, 4), QStringLiteral("Table value missing"));
    calc.calculateLoaded();
    // The formula's token has no value: the line keeps what it was loaded with.
    EXPECT_EQ(cell(2, 1), QString());
    EXPECT_FALSE(calc.document().Quotes[0].QuoteLines[2].HasValue);
    // ... and the total fails on it, and with it the price; no P&L is written.
    EXPECT_EQ(cell(4, 1), QStringLiteral("!!!"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("Line not ok"));
    EXPECT_EQ(cell(8, 4), QStringLiteral("Calculation error, check variables!"));
    EXPECT_EQ(sheet().rowCount(), 5 + 9);
}

TEST_F(QuoteCalculationTest, StoredValuesWarningFlagAndRefreshRates)
{
    const qint32 q = makeQuote();
    Sql::Connection &db = conn();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=3 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[1]}});
    // A stored result whose formula cannot be valued keeps its stored value in the total.
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=11 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[6]}});
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableName='Renamed' WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[5]}});

    QuoteSheet &calc = grid();
    ASSERT_TRUE(calc.load({q}));
    EXPECT_TRUE(calc.document().TableValuesFromSave);
    EXPECT_EQ(cell(1, 1), num(3));
    calc.calculateLoaded();
    EXPECT_EQ(cell(2, 1), num(7.5));
    EXPECT_EQ(cell(6, 1), num(11));
    EXPECT_EQ(cell(7, 1), num(11));

    calc.document().refreshRates();
    EXPECT_FALSE(calc.document().isSaved());
    ASSERT_TRUE(calc.load({q}));
    EXPECT_EQ(cell(1, 1), num(20));
    calc.calculateLoaded();
    EXPECT_EQ(cell(2, 1), num(50));
}

TEST_F(QuoteCalculationTest, FailedFormulaFailsItsLineTotalAndPriceButNotThePass)
{
    Sql::Connection &db = conn();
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
        QuoteSheet calc(conn(), QuoteSheet::Kind::Quote);
        const Sheet &s = calc.sheet();
        ASSERT_TRUE(calc.load({q}));
        calc.calculateLoaded();
        EXPECT_EQ(s.text(7, 1), QStringLiteral("!!!")) << c.formula.toStdString();
        EXPECT_EQ(s.text(7, 3), QStringLiteral("Line not ok"));
        EXPECT_EQ(s.text(7, 4), QStringLiteral("Calculation error, check variables!"));
        EXPECT_EQ(s.text(5 + 4, 1), QStringLiteral("!!!")); // the centre total
        EXPECT_EQ(s.text(5 + 8, 1), QStringLiteral("!!!")); // the price
        EXPECT_FALSE(calc.document().AllPricesOk);
        EXPECT_FALSE(calc.document().priceOk(0));
        EXPECT_EQ(s.rowCount(), 5 + 9); // no P&L
        // Lines whose tokens now lack a value are left as loaded; the pass still reached the price.
        EXPECT_EQ(s.text(5 + 3, 1), QString());
        EXPECT_EQ(s.text(5 + 6, 1), QString());
    }
}

TEST_F(QuoteCalculationTest, ASumWithoutAFiniteValueFailsLikeAFormula)
{
    // Each result is a number; what they add up to is not. A total or a price shown as "inf"
    // would let the P&L be written with it.
    const struct
    {
        const char *what;
        QString labourA, materialA, labourB;
        bool totalAOk, priceOk;
    } cases[] = {
        {"a centre total", QStringLiteral("17e307"), QStringLiteral("17e307"), QStringLiteral("1"), false, false},
        {"the price", QStringLiteral("17e307"), QStringLiteral("0"), QStringLiteral("17e307"), true, false},
        {"neither", QStringLiteral("1e307"), QStringLiteral("1e307"), QStringLiteral("1e307"), true, true},
    };
    Sql::Connection &db = conn();
    const qint32 q = header(QStringLiteral("Q1"), QStringLiteral("2026-03-15"), mdl);
    line(q, {wcA, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
    line(q, {wcA, ceMaterial, -1, QStringLiteral("Material"), 3, std::nullopt, true});
    line(q, {wcA, -1, -1, QStringLiteral("Assembly Total"), 4});
    line(q, {wcB, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
    line(q, {wcB, -1, -1, QStringLiteral("Paint Total"), 4});
    line(q, {-1, -1, -1, QStringLiteral("Price"), 5});
    const auto setFormula = [&](qint32 wc, qint32 ce, const QString &f) {
        db.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCWCID=:w AND ModelWCCostElement=:c"),
                {{QStringLiteral("f"), f}, {QStringLiteral("w"), wc}, {QStringLiteral("c"), ce}});
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setFormula(wcA, ceLabour, c.labourA);
        setFormula(wcA, ceMaterial, c.materialA);
        setFormula(wcB, ceLabour, c.labourB);
        QuoteSheet calc(conn(), QuoteSheet::Kind::Quote);
        const Sheet &s = calc.sheet();
        ASSERT_TRUE(calc.load({q}));
        calc.calculateLoaded();
        for (int i : {0, 1, 3})
            EXPECT_NE(s.text(5 + i, 1), QStringLiteral("!!!")) << i; // every formula has a value
        EXPECT_EQ(s.text(5 + 2, 1) == QStringLiteral("!!!"), !c.totalAOk);
        EXPECT_EQ(s.text(5 + 5, 1) == QStringLiteral("!!!"), !c.priceOk);
        if (!c.priceOk)
            EXPECT_EQ(s.text(5 + 5, 3), QStringLiteral("Line not ok"));
        EXPECT_EQ(calc.document().priceOk(0), c.priceOk);
        EXPECT_EQ(calc.document().AllPricesOk, c.priceOk);
        EXPECT_EQ(s.rowCount() > 5 + 6, c.priceOk); // a P&L only under a price
        for (int r = 0; r < s.rowCount(); ++r)
            for (int col = 0; col < s.columnCount(); ++col)
                EXPECT_FALSE(s.text(r, col).contains(QLatin1String("inf"))) << r << "," << col;
    }
}

TEST_F(QuoteCalculationTest, ValuedFormulaWritesNegativesAsNegInTheLocale)
{
    const qint32 q = header(QStringLiteral("N"), QStringLiteral("2026-01-01"), mdl);
    line(q, {wcA, ceLabour, varHours, QStringLiteral("Hours"), 1, 2.5});
    line(q, {wcB, ceLabour, -1, QStringLiteral("Rate"), 3, -3.0});
    line(q, {wcA, ceLabour, -1, QStringLiteral("Tiny"), 3, -0.00001});
    line(q, {wcA, ceLabour, -1, QStringLiteral("Out"), 3, std::nullopt});
    QuoteSheet &calc = grid();
    ASSERT_TRUE(calc.load({q}));
    const QString sep = QString(Numbers::decimalSeparator());
    qint32 err = -1;
    EXPECT_EQ(calc.document().MakeValuedFormula(QStringLiteral("[Hours]*{Rate}"), 0, 3, err),
              QStringLiteral("2") + sep + QStringLiteral("5000000000000000*neg(3") + sep
                  + QStringLiteral("0000000000000000)"));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(calc.document().MakeValuedFormula(QStringLiteral("{Tiny}"), 0, 3, err),
              QStringLiteral("neg(0") + sep + QStringLiteral("0000100000000000)"));
    // [Rate] in square brackets: Rate is a result line of another centre, which qualifies.
    EXPECT_EQ(calc.document().MakeValuedFormula(QStringLiteral("[Rate]+[Nothing]+{Out}"), 0, 3, err),
              QStringLiteral("neg(3") + sep + QStringLiteral("0000000000000000)+[Nothing]+{Out}"));
    EXPECT_EQ(err, 1);
}

TEST_F(QuoteCalculationTest, ZeroPriceLeavesSharesEmptyAndHeaderWithoutLinesLoadsOneRow)
{
    Sql::Connection &db = conn();
    db.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[Hours]*0'"), {});
    const qint32 q = makeQuote();
    QuoteSheet &calc = grid();
    ASSERT_TRUE(calc.load({q}));
    calc.calculateLoaded();
    EXPECT_EQ(cell(8, 1), QStringLiteral("0"));
    EXPECT_EQ(sheet().text(15, 1), QStringLiteral("0"));
    EXPECT_EQ(sheet().text(16, 1), QString()); // a share of a zero price: never inf or nan

    const qint32 empty = header(QStringLiteral("Empty"), QStringLiteral("2026-01-01"), mdl);
    QuoteSheet c2(conn(), QuoteSheet::Kind::Quote);
    // Loading stops at a header that is gone; the quote before it is shown and calculated.
    ASSERT_TRUE(c2.load({empty, 9999}));
    ASSERT_EQ(c2.document().Quotes.size(), 1);
    ASSERT_EQ(c2.document().Quotes[0].QuoteLines.size(), 1);
    EXPECT_EQ(c2.document().Quotes[0].QuoteLines[0].QuoteVarType, 0);
    EXPECT_EQ(c2.sheet().text(5, 4), QStringLiteral("Table value missing"));
    c2.calculateLoaded();
    EXPECT_EQ(c2.document().GetPrice(0), -1);
    // No price line is no price: nothing to share the costs by.
    EXPECT_FALSE(c2.document().priceOk(0));
    EXPECT_FALSE(c2.document().AllPricesOk);

    EXPECT_FALSE(c2.document().LoadQuote(1, 9999));
    EXPECT_EQ(c2.document().Quotes.size(), 1);
    // The editor with no quote at all has nothing to calculate.
    EXPECT_FALSE(c2.load({9999}));
}

TEST_F(QuoteCalculationTest, MultiQuoteBlocksWriteOneCommonPnLOnlyWhenEveryPriceIsOk)
{
    const qint32 q1 = makeQuote();
    const qint32 q2 = makeQuote(QStringLiteral("2025-01-01")); // no rate: its price fails
    QuoteSheet &calc = grid(QuoteSheet::Kind::Package);
    ASSERT_TRUE(calc.load({q1, q1}));
    EXPECT_EQ(calc.pnlFirstRow(), sheet().rowCount() + 3);
    calc.calculateLoaded();
    EXPECT_TRUE(calc.document().priceOk(0));
    EXPECT_TRUE(calc.document().priceOk(1));
    EXPECT_EQ(sheet().text(5 + 8, 6), num(250));
    EXPECT_EQ(sheet().text(calc.pnlFirstRow(), 5), QStringLiteral("Labour"));
    EXPECT_EQ(sheet().text(calc.pnlFirstRow(), 6), num(250));

    ASSERT_TRUE(calc.load({q1, q2}));
    const int before = sheet().rowCount();
    calc.calculateLoaded();
    EXPECT_FALSE(calc.document().AllPricesOk);
    EXPECT_EQ(sheet().rowCount(), before); // nothing new written; the earlier block stays
}

TEST_F(QuoteCalculationTest, APackagePreparesItsStatementsOnceWhateverItsQuotesAndKeepsNoReadOpen)
{
    const qint32 q = makeQuote();
    // SQLite asks the authorizer once for every SELECT it compiles.
    int selectsCompiled = 0;
    sqlite3_set_authorizer(
        conn().handle(),
        [](void *count, int action, const char *, const char *, const char *, const char *) {
            if (action == SQLITE_SELECT)
                ++*static_cast<int *>(count);
            return SQLITE_OK;
        },
        &selectsCompiled);
    const auto compiledOpening = [&](const TIntArray &quotes) {
        selectsCompiled = 0;
        QuoteSheet package(conn(), QuoteSheet::Kind::Package);
        EXPECT_TRUE(package.open(quotes));
        return selectsCompiled;
    };
    const int few = compiledOpening(TIntArray(2, q));
    // A header that is gone ends the loading there: its statements are left as for the others.
    const int many = compiledOpening(TIntArray(40, q) << 999999);
    sqlite3_set_authorizer(conn().handle(), nullptr, nullptr);
    EXPECT_GT(few, 0);
    EXPECT_EQ(many, few);

    // Statements kept for the next quote must not keep the file locked meanwhile: another
    // connection writes at once.
    QuoteSheet package(conn(), QuoteSheet::Kind::Package);
    ASSERT_TRUE(package.open(TIntArray(3, q) << 999999));
    Sql::Connection other(conn().fileName());
    other.setBusyTimeout(0);
    Sql::Transaction tr(other);
    other.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Name='Renamed'"), {});
    EXPECT_NO_THROW(tr.commit());
}

TEST_F(QuoteCalculationTest, WithoutLineRowsNothingIsWrittenButSumsAndPricesAreThere)
{
    const qint32 q = makeQuote();
    // The P&L view's grid: no edits, titles but no line rows.
    QuoteSheet &view = grid(QuoteSheet::Kind::Scenario);
    view.setScenario(QStringLiteral("Scenario"), {});
    ASSERT_TRUE(view.load({q, q}));
    const QuoteDocument &doc = view.document();
    EXPECT_TRUE(view.editCells(0).isEmpty());
    EXPECT_FALSE(view.isEditCell(5, 1));
    EXPECT_EQ(sheet().rowCount(), 5); // neither line rows nor a P&L
    view.document().runCalculation();
    EXPECT_EQ((QVector<double>{doc.GetPrice(0), doc.GetPrice(1)}), (QVector<double>{250, 250}));
    EXPECT_TRUE(doc.AllPricesOk);
    ASSERT_EQ(doc.Quotes[1].CeSums.size(), 2);
    EXPECT_EQ(doc.Quotes[1].CeSums[doc.FindSumItem(1, ceLabour)].Amount, 250);
    EXPECT_EQ(doc.FindSumItem(1, ceUnused), -1);
    EXPECT_EQ(sheet().text(1, 10), QStringLiteral("Total for\r\nScenario"));
    EXPECT_EQ(*sheet().mergeAt(4, 14), (CellRange{1, 10, 4, 14}));
}

TEST_F(QuoteCalculationTest, TwoQuotesTypedCalculatedAndSavedTogetherOrNotAtAll)
{
    const qint32 q1 = makeQuote();
    const QVector<qint32> first = ids;
    const qint32 q2 = makeQuote();
    const QVector<qint32> second = ids;
    QuoteSheet &view = grid(QuoteSheet::Kind::Package);
    QuoteDocument &doc = view.document();
    ASSERT_EQ(doc.LoadQuotes({q1, 4242, q2}), 1) << "loading stops at a header that is gone";
    ASSERT_EQ(doc.LoadQuotes({q1, q2}), 2);
    EXPECT_TRUE(doc.isSaved());

    // Value cells are column 5q + 1 of manual lines; the quote of a column is col div 5.
    const QString sep(Numbers::decimalSeparator());
    EXPECT_TRUE(view.isEditCell(5, 6));
    EXPECT_FALSE(view.isEditCell(6, 6)); // a rate line
    EXPECT_FALSE(view.isEditCell(5, 5));
    EXPECT_EQ(view.typeValue(5, 6, QStringLiteral("x")), QuoteDocument::Entry::Refused);
    EXPECT_EQ(view.typeValue(5, 6, QStringLiteral("2") + sep + QStringLiteral("5")),
              QuoteDocument::Entry::Unchanged);
    EXPECT_TRUE(doc.isSaved());
    EXPECT_EQ(view.typeValue(5, 6, QStringLiteral("3")), QuoteDocument::Entry::Changed);
    EXPECT_EQ(view.typeValue(5, 1, QStringLiteral("1") + sep + QStringLiteral("25")),
              QuoteDocument::Entry::Changed);
    EXPECT_FALSE(doc.isSaved());
    doc.runCalculation();
    EXPECT_TRUE(view.lineAt(9, 4) && view.lineAt(9, 4)->quote == 0 && view.lineAt(9, 4)->line == 4);
    EXPECT_FALSE(view.lineAt(5 + 9, 0)); // below the lines
    EXPECT_EQ(doc.GetPrice(0), 1.25 * 20 + 4 * 1.25 * 20);
    EXPECT_EQ(doc.GetPrice(1), 3.0 * 20 + 4 * 3 * 20);
    EXPECT_EQ(view.hintAt(7, 5), QStringLiteral("[Hours]*[Rate]"));
    EXPECT_EQ(view.hintAt(7, 10), std::nullopt); // beside the blocks
    EXPECT_EQ(view.hintAt(3, 0), std::nullopt);  // over the title rows

    // A write that fails half way through the second quote undoes the first quote's lines too.
    conn().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Quote WHEN OLD.QuoteID=%1 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(second[6]));
    EXPECT_THROW(doc.SaveQuote(), Sql::Error);
    EXPECT_FALSE(doc.isSaved());
    EXPECT_EQ(storedValue(first[0]), std::optional<double>(2.5));
    EXPECT_EQ(storedValue(first[8]), std::nullopt);
    EXPECT_EQ(storedValue(second[0]), std::optional<double>(2.5));

    conn().exec(QStringLiteral("DROP TRIGGER refuse"));
    doc.SaveQuote();
    EXPECT_TRUE(doc.isSaved());
    EXPECT_EQ(storedValue(first[0]), std::optional<double>(1.25));
    EXPECT_EQ(storedValue(first[8]), std::optional<double>(doc.GetPrice(0)));
    EXPECT_EQ(storedValue(second[0]), std::optional<double>(3));
    EXPECT_EQ(storedValue(second[8]), std::optional<double>(doc.GetPrice(1)));
    EXPECT_EQ(storedValue(second[1]), std::optional<double>(20)); // looked-up rates are stored too

    // Inside an action of the caller the save is part of it: undone with it.
    view.typeValue(5, 1, QStringLiteral("9"));
    {
        Sql::Transaction outer(conn());
        doc.SaveQuote();
    }
    EXPECT_EQ(storedValue(first[0]), std::optional<double>(1.25));
}

TEST_F(QuoteCalculationTest, AValueCellsEditorOpensOnTheValueItselfAndTheShownFigureIsANumberToo)
{
    // Four decimals show these rounded: the cell's text reads back as another number.
    for (const double value : {1000.0 / 3, 0.1 + 0.2, 12.345678, 0.00003, -3e-18, 58.84456})
    {
        SCOPED_TRACE(value);
        const qint32 q = makeQuote();
        conn().exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=:v WHERE QuoteID=:id"),
                    {{QStringLiteral("v"), value}, {QStringLiteral("id"), ids[0]}});
        QuoteSheet &view = grid();
        ASSERT_TRUE(view.open({q}));
        const QString shown = cell(0, 1);
        ASSERT_EQ(shown, num(value));
        // Ended as it opened: no change, the value kept to the last bit.
        const std::optional<QString> opened = view.editText(5, 1);
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, Numbers::shortest(value));
        EXPECT_EQ(view.typeValue(5, 1, *opened), QuoteDocument::Entry::Unchanged);
        EXPECT_TRUE(view.document().isSaved());
        EXPECT_EQ(view.document().Quotes[0].QuoteLines[0].Value, value);
        // The figure the cell shows, typed, is the number it reads as.
        EXPECT_EQ(view.typeValue(5, 1, shown), QuoteDocument::Entry::Changed);
        EXPECT_EQ(view.document().Quotes[0].QuoteLines[0].Value, Numbers::parse(shown));
        EXPECT_FALSE(view.document().isSaved());
    }
    // A line without value opens on its cell's own text; other cells have no editor text.
    const qint32 q = makeQuote();
    conn().exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=NULL WHERE QuoteID=:id"),
                {{QStringLiteral("id"), ids[0]}});
    QuoteSheet &view = grid();
    ASSERT_TRUE(view.open({q}));
    EXPECT_FALSE(view.editText(5, 1));
    EXPECT_EQ(view.editText(10, 1), Numbers::shortest(4.0)); // the second centre's Hours
    EXPECT_FALSE(view.editText(6, 1));
    EXPECT_FALSE(view.editText(5, 0));
}

TEST_F(QuoteCalculationTest, TheDocumentDecidesWhatIsUnsaved)
{
    const qint32 q = makeQuote();
    const struct
    {
        const char *action;
        std::function<void(QuoteSheet &)> run;
        bool savedAfter;
    } cases[] = {
        {"opening calculates what was stored", [](QuoteSheet &) {}, true},
        {"a calculation the user asks for", [](QuoteSheet &v) { v.recalculate(); }, false},
        {"refreshing the rates", [](QuoteSheet &v) { v.document().refreshRates(); v.load({v.document().Quotes[0].QuoteSetupID}); }, false},
        {"a refused entry", [](QuoteSheet &v) { v.typeValue(5, 1, QStringLiteral("x")); }, true},
        {"an entry outside the value cells", [](QuoteSheet &v) { v.typeValue(5, 0, QStringLiteral("7")); }, true},
        {"a typed value, then let go", [](QuoteSheet &v) { v.typeValue(5, 1, QStringLiteral("7")); v.document().discardChanges(); }, true},
        {"a typed value, then saved", [](QuoteSheet &v) { v.typeValue(5, 1, QStringLiteral("7")); v.document().SaveQuote(); }, true},
    };
    for (const auto &c : cases) {
        QuoteSheet view(conn(), QuoteSheet::Kind::Quote);
        ASSERT_TRUE(view.open({q}));
        c.run(view);
        EXPECT_EQ(view.document().isSaved(), c.savedAfter) << c.action;
    }
}

namespace {

// The calculation read literally: a token's line found by scanning the quote's lines from the
// first, the formula valued as text and evaluated by the engine. The document must give the
// same values, flags and sums on any quote.
struct Reference
{
    QVector<TQRecord> lines;

    const TQRecord *named(const QString &name, qint32 centre) const
    {
        for (const TQRecord &l : lines)
            if (l.QuoteVariableName == name && (l.QuoteWCID == centre || l.QuoteVarType > 1)
                && l.HasValue)
                return &l;
        return nullptr;
    }

    void pass()
    {
        int s = 0;
        for (int i = 0; i < lines.size(); ++i) {
            TQRecord &line = lines[i];
            if (line.QuoteVarType == 3) {
                QString valued;
                bool ok = true;
                for (const QString &t : TFormulaDecode(line.Formula).GetTokens()) {
                    if (!t.startsWith('[') && !t.startsWith('{')) {
                        valued += t;
                        continue;
                    }
                    const TQRecord *n = named(TFormulaDecode::StripBrackets(t), line.QuoteWCID);
                    ok = ok && n;
                    valued += n ? Numbers::formulaValue(n->Value) : t;
                }
                if (!ok)
                    continue;
                qint32 flag = 0;
                const double v = TFormulaDecode(valued).Evaluate(flag);
                line.HasValue = line.Ok = flag == 0;
                if (flag == 0)
                    line.Value = v;
            } else if (line.QuoteVarType == 4 || line.QuoteVarType == 5) {
                double sum = 0;
                bool ok = true;
                for (int j = line.QuoteVarType == 4 ? s : 0; j <= i; ++j) {
                    const TQRecord &l = lines[j];
                    const bool counts = line.QuoteVarType == 4 ? (l.QuoteVarType == 3 && l.Adder)
                                                               : l.QuoteVarType == 4;
                    if (!counts)
                        continue;
                    if (!l.Ok) {
                        ok = false;
                        break;
                    }
                    sum += l.Value;
                }
                line.Value = sum;
                line.HasValue = line.Ok = ok;
                if (line.QuoteVarType == 4)
                    s = i + 1;
            }
        }
    }
};

} // namespace

TEST_F(QuoteCalculationTest, APassGivesWhatScanningTheLinesGivesOnRandomQuotes)
{
    std::mt19937 rng(31);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const QStringList names = {"a", "b", "c", "Labour", "Total", "x y"};
    const QStringList operands = {"[a]", "[b]", "{c}", "{a}", "{Labour}", "[x y]", "{Total}", "2",
                                  "neg([b])", "sin([a])", "([a]-{c})"};
    const QStringList operators = {"+", "*", "-", "/"};
    const QStringList pieces = {"(", ")", "neg(", "0,5", "0.5", "sin[a]", " ", "2", "[a]"};
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        const qint32 q = header(QStringLiteral("R"), QStringLiteral("2026-03-15"), mdl);
        Reference ref;
        const int centres = 1 + pick(4);
        for (int w = 1; w <= centres; ++w) {
            const qint32 wc = w == 1 ? wcA : wcB + w;
            for (int k = pick(6); k > 0; --k) {
                const int type = pick(5) == 0 ? 0 : 1;
                Line l{wc, ceLabour, varHours, names[pick(names.size())], type};
                if (pick(3) != 0)
                    l.value = double(pick(2000) - 1000) / 8;
                line(q, l);
            }
            for (int k = 1 + pick(5); k > 0; --k) {
                // Mostly well-formed formulas, now and then a piece that breaks one.
                QString f = operands[pick(operands.size())];
                for (int n = pick(4); n > 0; --n)
                    f += operators[pick(operators.size())] + operands[pick(operands.size())];
                if (pick(5) == 0)
                    f.insert(pick(int(f.size()) + 1), pieces[pick(pieces.size())]);
                const qint32 ce = costElement(QStringLiteral("E%1").arg(rng()), 10);
                modelCell(mdl, wc, ce, f, pick(3) != 0);
                Line l{wc, ce, -1, names[pick(names.size())], 3, std::nullopt, pick(3) != 0};
                if (pick(4) == 0)
                    l.value = double(pick(100));
                line(q, l);
            }
            line(q, {wc, -1, -1, pick(2) ? QStringLiteral("Total") : QStringLiteral("c"), 4});
        }
        line(q, {-1, -1, -1, QStringLiteral("Price"), 5});

        QuoteDocument doc(conn());
        ASSERT_TRUE(doc.LoadQuote(0, q));
        ref.lines = doc.Quotes[0].QuoteLines;
        for (int pass = 0; pass < 3; ++pass) {
            doc.runCalculation();
            ref.pass();
            const QVector<TQRecord> &got = doc.Quotes[0].QuoteLines;
            ASSERT_EQ(got.size(), ref.lines.size());
            for (int i = 0; i < got.size(); ++i) {
                SCOPED_TRACE(i);
                ASSERT_EQ(got[i].HasValue, ref.lines[i].HasValue);
                ASSERT_EQ(got[i].Ok, ref.lines[i].Ok);
                ASSERT_EQ(std::memcmp(&got[i].Value, &ref.lines[i].Value, sizeof(double)), 0)
                    << got[i].Value << " " << ref.lines[i].Value << " " << got[i].Formula.toStdString();
            }
        }
    }
}

TEST_F(QuoteCalculationTest, AGridTooLargeForAWorkbookSaysWhatItsKindOfGridCanExport)
{
    // Every quote takes a block of five columns, and the P&L view's totals take one more.
    const struct
    {
        QuoteSheet::Kind kind;
        int lastRow, lastCol;
        const char *canExport; // nullptr: it fits
    } cases[] = {
        {QuoteSheet::Kind::Package, 0, 5 * 3276 - 1, nullptr},
        {QuoteSheet::Kind::Package, 0, 5 * 3277 - 1, "This window exports a package of at most 3276 quotes"},
        {QuoteSheet::Kind::Scenario, 0, 5 * 3276 - 1, nullptr},
        {QuoteSheet::Kind::Scenario, 0, 5 * 3277 - 1, "This window exports a scenario of at most 3275 quotes"},
        {QuoteSheet::Kind::Quote, 1048576, 4, "Export quotes of fewer lines."},
        {QuoteSheet::Kind::Package, 1048576, 9, "Export quotes of fewer lines."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.lastRow << "," << c.lastCol);
        QuoteSheet &view = grid(c.kind);
        view.sheet().setText(c.lastRow, c.lastCol, QStringLiteral("x"));
        const QString refusal = view.exportRefusal();
        if (!c.canExport) {
            EXPECT_EQ(refusal, QString());
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(WorkbookWriter::sizeRefusal(view.sheet()))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QLatin1String(c.canExport))) << refusal.toStdString();
    }
}
