/*
 * Opens the profit-and-loss view of a volume scenario on a fixture database and checks the grid it
 * fills, cell by cell. The fixture builds two priced models, quotes on them and a scenario that
 * lists quotes with volumes. open() calls Init and then FormActivate, the call that loads the grid
 * in these tests. The grid is read in blocks of five columns, one block per quote and a last one
 * for the totals. Rows 6 to 15 of each block hold volume, price, revenue and each cost element
 * followed by its share. Further tests cover failed prices, a missing quote, read-only state,
 * column hiding, workbook export, input queued during the load and a grid too wide to export.
 */
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "ui/common/SheetView.h"
#include "ui/quotes/viewpnl.h"
#include "support/QueuedInput.h"
#include "support/QuoteFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

namespace {

// Two models with one centre "Assembly" and a manual [Units]: Euro prices a unit at 120 (Labour
// = [Units]*30, Material = [Units]*90), Dollar at 80 (Labour = [Units]*20, Material =
// [Units]*60); "Freight" is an element no model uses. Quotes carry their lines as stored, the
// way the view reads them.
class ViewPnLTest : public QuoteFixture
{
protected:
    // Element orders 1, 2 and 3 are the order in which the cost rows appear in every block: Labour
    // at row 10, Material at 12, Freight at 14. Freight gets its rows with 0 although no model
    // prices it.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        ceLabour = costElement(QStringLiteral("Labour"), 1);
        ceMaterial = costElement(QStringLiteral("Material"), 2);
        costElement(QStringLiteral("Freight"), 3);
        wc = centre(QStringLiteral("Assembly"));
        units = variable(QStringLiteral("Units"), 1);
        euro = priced(QStringLiteral("Euro"), QStringLiteral("EUR"), 30, 90);
        dollar = priced(QStringLiteral("Dollar"), QStringLiteral("USD"), 20, 60);
        // The package is inserted directly and its id read back with lastInsertId, so that every
        // quote and scenario below belongs to it.
        db()->exec(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('P', 'd')"));
        package = qint32(db()->lastInsertId());
    }

    // Labour and Material are the only figures that differ between the two models. Each becomes a
    // cost row, and their sum per unit is the price: Euro 30 + 90 = 120, Dollar 20 + 60 = 80.
    qint32 priced(const QString &name, const QString &currency, int labour, int material)
    {
        const qint32 m = model(name, currency);
        modelCentre(m, wc, 1);
        modelCell(m, wc, ceLabour, QStringLiteral("[Units]*%1").arg(labour), true);
        modelCell(m, wc, ceMaterial, QStringLiteral("[Units]*%1").arg(material), true, 2);
        return m;
    }

    // A quote on a model with its lines; no `units` leaves the manual value empty, which fails
    // the price; `withPrice` false leaves out the price line.
    qint32 quote(const QString &name, qint32 modelId, std::optional<double> unitCount,
                 bool withPrice = true)
    {
        // Every quote belongs to the same package, so any scenario of that package may list any of
        // them.
        const qint32 id = header(name, QStringLiteral("2026-03-01"), modelId, package);
        // The Units line carries the manual count that both formulas multiply; the cost cells, the
        // centre total and the price line follow it in the order the view reads them.
        line(id, {wc, -1, units, QStringLiteral("Units"), 1, unitCount});
        line(id, {wc, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        line(id, {wc, ceMaterial, -1, QStringLiteral("Material"), 3, std::nullopt, true});
        line(id, {wc, -1, -1, QStringLiteral("Assembly Total"), 4});
        if (withPrice)
            line(id, {wc, -1, -1, QStringLiteral("Price"), 5});
        return id;
    }

    // A scenario of the package with these quotes and volumes, in this order.
    qint32 scenario(const QVector<QPair<qint32, double>> &quotes)
    {
        // Each call adds a new scenario of the package under the name open() passes to Init;
        // callers keep the returned id to open that one.
        db()->exec(QStringLiteral("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, "
                                  "VolumeOrder) VALUES ('Big order', :p, 0, 0)"),
                   {{QStringLiteral("p"), package}});
        const qint32 v = qint32(db()->lastInsertId());
        // VQ_QuoteOrder takes the vector index, so the view's blocks appear left to right in the
        // vector's order.
        for (int i = 0; i < quotes.size(); ++i)
            db()->exec(QStringLiteral("INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, "
                                      "VQ_QuoteSetupID, VQ_QuoteVolume) VALUES (:v, :o, :q, :x)"),
                       {{QStringLiteral("v"), v}, {QStringLiteral("o"), i},
                        {QStringLiteral("q"), quotes[i].first}, {QStringLiteral("x"), quotes[i].second}});
        return v;
    }

    // The caller owns the returned form; the grid is already filled when it comes back.
    std::unique_ptr<TViewPnLForm> open(qint32 volumeId)
    {
        auto f = std::make_unique<TViewPnLForm>(db());
        f->Init(volumeId, QStringLiteral("Big order"));
        f->FormActivate();
        return f;
    }

    // Three cells of a row from column c on, joined by "|".
    static QString row(TViewPnLForm &f, int r, int c)
    {
        return f.sheet().text(r, c) + QLatin1Char('|') + f.sheet().text(r, c + 1) + QLatin1Char('|')
               + f.sheet().text(r, c + 2);
    }

    static QString pct(double v) { return Numbers::fmt2(v) + QStringLiteral(" %"); }

    // Ids filled by SetUp and shared by the helpers; they stay 0 until SetUp runs.
    qint32 ceLabour = 0, ceMaterial = 0, wc = 0, units = 0, euro = 0, dollar = 0, package = 0;
};

} // namespace

TEST_F(ViewPnLTest, EachQuoteShowsItsVolumePriceRevenueAndPnLTimesItsVolumeThenTheTotals)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    const qint32 b = quote(QStringLiteral("B"), dollar, 1);
    auto f = open(scenario({{a, 50}, {b, 50}}));
    EXPECT_TRUE(dlg->asked.isEmpty());

    // All three blocks (quote A, quote B and the totals) carry a header in each of their five
    // columns in row 0.
    for (int block = 0; block < 3; ++block)
        for (int k = 0; k < 5; ++k)
            EXPECT_FALSE(f->sheet().text(0, 5 * block + k).isEmpty()) << block << "," << k;
    EXPECT_EQ(f->sheet().text(1, 0), QStringLiteral("A\r\n2026-03-01"));
    EXPECT_EQ(f->sheet().text(1, 5), QStringLiteral("B\r\n2026-03-01"));
    EXPECT_EQ(f->sheet().text(1, 10), QStringLiteral("Total for\r\nBig order"));

    // Worked figures. A: 1 unit at 120 EUR times volume 50 gives revenue 6000; Labour 30 * 50 =
    // 1500, which is 1500 / 6000 = 25 %. B: 80 * 50 = 4000 USD; Labour 20 * 50 = 1000, again 25 %.
    // The totals add the plain numbers with no conversion: 6000 + 4000 = 10000, Labour 1500 + 1000
    // = 2500, Material 4500 + 3000 = 7500.
    struct Case
    {
        int r, c;
        QString expected;
    } cases[] = {
        {6, 0, "Volume: |50|"},
        {7, 0, "Price: |120| EUR"},
        {8, 0, "Revenue: |6000| EUR"},
        {7, 5, "Price: |80| USD"},
        {8, 5, "Revenue: |4000| USD"},
        {10, 0, "Labour|1500| EUR"},
        {11, 0, "Labour %|25 %|"},
        {12, 0, "Material|4500| EUR"},
        {13, 0, "Material %|75 %|"},
        {14, 0, "Freight|0| EUR"},
        {15, 0, "Freight %|0 %|"},
        {10, 5, "Labour|1000| USD"},
        {11, 5, "Labour %|25 %|"},
        // The totals: in the last quote's currency, shares of the total revenue.
        {8, 10, "Total Revenue: |10000| USD"},
        {10, 10, "Labour|2500| USD"},
        {11, 10, "Labour %|25 %|"},
        {12, 10, "Material|7500| USD"},
        {13, 10, "Material %|75 %|"},
        {14, 10, "Freight|0| USD"},
        {15, 10, "Freight %|0 %|"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(row(*f, c.r, c.c), c.expected) << c.r << "," << c.c;
    // Freight is the last element, so its share at row 15 ends the block and row 16 stays empty.
    EXPECT_TRUE(f->sheet().text(16, 0).isEmpty());

    // Amount rows bold italic, share rows italic, the figures centred.
    EXPECT_TRUE(f->sheet().format(10, 1).bold && f->sheet().format(10, 1).italic);
    EXPECT_TRUE(!f->sheet().format(11, 1).bold && f->sheet().format(11, 1).italic);
    EXPECT_EQ(f->sheet().format(8, 10).hAlign, SheetFmt::HAlign::Right);
}

TEST_F(ViewPnLTest, FractionsZeroVolumesZeroPricesAndAnEmptyScenario)
{
    struct Quote
    {
        bool euro;
        double units, volume;
    };
    struct Cell
    {
        int r, c;
        QString expected;
    };
    // First case: 0.5 units price at 0.5 * 120 = 60 EUR, times 2.5 that is 150, and Labour is 0.5
    // * 30 * 2.5 = 37.5. The dollar quote at volume 0 earns and spends 0, yet its Labour share is
    // still 20 / 80 = 25 % of one unit. Second case: 0 units give price 0 and revenue 0, so a
    // share would divide by zero and its cell is left empty. Third case: with no quote the totals
    // block moves to column 0, and its currency cell holds only a space.
    const struct Case
    {
        const char *what;
        QVector<Quote> quotes;
        QVector<Cell> cells;
    } cases[] = {
        {"fractions, and a volume of 0: nothing earned or spent, the shares those of one unit",
         {{true, 0.5, 2.5}, {false, 1, 0}},
         {{6, 0, QStringLiteral("Volume: |") + Numbers::fmt2(2.5) + QLatin1Char('|')},
          {8, 0, "Revenue: |150| EUR"},
          {10, 0, QStringLiteral("Labour|") + Numbers::fmt2(37.5) + QStringLiteral("| EUR")},
          {8, 5, "Revenue: |0| USD"},
          {10, 5, "Labour|0| USD"},
          {11, 5, "Labour %|25 %|"},
          {8, 10, "Total Revenue: |150| USD"}}},
        {"a price of 0 in a scenario that earns nothing: shares of nothing stay empty",
         {{true, 0, 10}},
         {{7, 0, "Price: |0| EUR"},
          {10, 0, "Labour|0| EUR"},
          {11, 0, "Labour %||"},
          {11, 5, "Labour %||"},
          {15, 5, "Freight %||"}}},
        {"no quotes: only the totals block",
         {},
         {{0, 0, " Data title | Value |Currency"},
          {1, 0, "Total for\r\nBig order||"},
          {8, 0, "Total Revenue: |0| "},
          {10, 0, "Labour|0| "},
          {11, 0, "Labour %||"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogsScope dlg;
        QVector<QPair<qint32, double>> quotes;
        // Each case makes fresh quotes and a new scenario; rows from earlier cases stay in the
        // database, but the new scenario lists only its own quotes.
        for (const Quote &q : c.quotes)
            quotes.append({quote(QStringLiteral("Q"), q.euro ? euro : dollar, q.units), q.volume});
        auto f = open(scenario(quotes));
        for (const Cell &cell : c.cells)
            EXPECT_EQ(row(*f, cell.r, cell.c), cell.expected) << cell.r << "," << cell.c;
    }
}

TEST_F(ViewPnLTest, AFailedPriceLeavesTheWholeScenarioWithoutPnL)
{
    // Quote B's price fails in two ways, through an empty Units value or through a missing price
    // line; both must give the same grid.
    struct Case
    {
        const char *what;
        std::optional<double> units;
        bool withPrice;
    } cases[] = {{"a value missing", std::nullopt, true}, {"no price line", 1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogsScope dlg;
        const qint32 a = quote(QStringLiteral("A"), euro, 1);
        const qint32 b = quote(QStringLiteral("B"), dollar, c.units, c.withPrice);
        auto f = open(scenario({{a, 50}, {b, 50}}));
        // A's revenue is still shown, but below it no cost or share row is filled in any block,
        // and the totals block has no revenue.
        EXPECT_EQ(row(*f, 8, 0), QStringLiteral("Revenue: |6000| EUR"));
        EXPECT_EQ(row(*f, 6, 5), QStringLiteral("Volume: |50|"));
        EXPECT_EQ(row(*f, 7, 5), QStringLiteral("Price: |!!!|"));
        // Columns 8 and 9 are the fourth and fifth columns of B's block, where the line status and
        // the error text of the failed price appear.
        EXPECT_EQ(f->sheet().text(7, 8), QStringLiteral("Line not ok"));
        EXPECT_EQ(f->sheet().text(7, 9), QStringLiteral("Calculation error, check variables!"));
        EXPECT_EQ(row(*f, 8, 5), QStringLiteral("||"));
        for (int col : {0, 5, 10}) {
            EXPECT_EQ(row(*f, 10, col), QStringLiteral("||")) << col;
            EXPECT_EQ(row(*f, 11, col), QStringLiteral("||")) << col;
        }
        EXPECT_EQ(row(*f, 8, 10), QStringLiteral("||")) << "no total revenue";
        EXPECT_EQ(f->sheet().text(1, 10), QStringLiteral("Total for\r\nBig order"));
        // The failure is shown in the grid only; no dialog is raised.
        EXPECT_TRUE(dlg->asked.isEmpty());
    }
}

TEST_F(ViewPnLTest, AMissingQuoteIsReportedOnceAndTheQuotesBeforeItStay)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    const qint32 b = quote(QStringLiteral("B"), dollar, 1);
    // 9999 names no quote, so the second entry cannot be loaded while A before it can.
    auto f = open(scenario({{a, 50}, {9999, 10}, {b, 50}}));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Quote missing: Quote data is missing. Recreate the quote!")});
    EXPECT_TRUE(f->dataLoaded());
    EXPECT_EQ(f->sheet().text(1, 0), QStringLiteral("A\r\n2026-03-01"));
    // B's block and the totals block are never drawn once the load stops at the missing quote.
    for (int col : {5, 10})
        EXPECT_TRUE(f->sheet().text(0, col).isEmpty() && f->sheet().text(1, col).isEmpty()) << col;
    EXPECT_TRUE(f->sheet().text(8, 0).isEmpty()) << "nothing is calculated for part of a scenario";
    // A second activation adds no second message, so the report comes once per form.
    f->FormActivate();
    EXPECT_EQ(dlg->messages().size(), 1);
}

TEST_F(ViewPnLTest, ActivatingAgainChangesNothingAndNothingIsWrittenOrEditable)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    auto f = open(scenario({{a, 50}}));
    // Every cell text in row-major order, so that two snapshots compare position by position.
    const auto snapshot = [&] {
        QStringList texts;
        for (int r = 0; r < f->sheet().rowCount(); ++r)
            for (int c = 0; c < f->sheet().columnCount(); ++c)
                texts << f->sheet().text(r, c);
        return texts;
    };
    const QStringList before = snapshot();
    // total_changes() is SQLite's count of rows changed on this connection; it staying equal shows
    // that activating the window wrote nothing.
    const int changes = int(db()->scalar(QStringLiteral("SELECT total_changes()")).toInt());
    f->show();
    QApplication::setActiveWindow(f.get());
    // The short wait lets the real show and activation events arrive before FormActivate is called
    // by hand.
    QTest::qWait(20);
    f->FormActivate();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT total_changes()")).toInt(), changes);
    SheetView *grid = f->grid();
    // ASSERT stops at the first editable cell instead of reporting thousands of them.
    for (int r = 0; r < f->sheet().rowCount(); ++r)
        for (int c = 0; c < f->sheet().columnCount(); ++c)
            ASSERT_FALSE(grid->model()->flags(grid->model()->index(r, c)) & Qt::ItemIsEditable) << r << "," << c;
}

TEST_F(ViewPnLTest, InfoColumnsHideInEveryBlockAndTheExportMatchesTheGrid)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    // B fails its price, so its block's fourth and fifth columns hold the status and error text
    // that the hide button hides.
    const qint32 b = quote(QStringLiteral("B"), dollar, std::nullopt);
    auto f = open(scenario({{a, 50}, {b, 50}}));
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("btn_hide")), Qt::LeftButton);
    // Columns 3 and 4 of each five-column block: 3, 4 for A, 8, 9 for B and 13, 14 for the totals.
    for (int c : {3, 4, 8, 9, 13, 14})
        EXPECT_EQ(f->sheet().columnWidth(c), 0) << c;

    const QString file = path(QStringLiteral("scenario.xlsx"));
    // The second round writes to the file the first round made; the file dialog is asked both
    // times without its own overwrite confirmation.
    for (int round = 0; round < 2; ++round) {
        dlg->answers.push_back(file);
        QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("btn_Export")), Qt::LeftButton);
        EXPECT_FALSE(dlg->asked.last().file.confirmOverwrite);
    }
    const WorkbookCheck check = expectWorkbookMatchesSheet(file, f->sheet());
    ASSERT_TRUE(check.ok());
    // At least 20 cells must have been compared, so that an empty workbook cannot pass.
    EXPECT_GT(check.compared, 20);
    const XlsxReadResult &r = check.read;
    const QJsonObject cols = r.sheet.value(QStringLiteral("columns")).toObject();
    // Letters D, E, I, J, N and O are zero-based columns 3, 4, 8, 9, 13 and 14, the hidden grid
    // columns above.
    for (const char *c : {"D", "E", "I", "J", "N", "O"})
        EXPECT_TRUE(cols.value(QLatin1String(c)).toObject().value(QStringLiteral("hidden")).toBool()) << c;
    // K2:O5 spans columns 10 to 14 and zero-based rows 1 to 4: the totals block's title merged
    // across its whole width.
    EXPECT_TRUE(r.sheet.value(QStringLiteral("merges")).toArray().contains(QStringLiteral("K2:O5")));

    // Showing the hidden columns gives B's status and error columns a width again.
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("btn_showhidden")), Qt::LeftButton);
    EXPECT_GT(f->sheet().columnWidth(8), 0);
    EXPECT_GT(f->sheet().columnWidth(9), 0);
}

TEST_F(ViewPnLTest, InputQueuedWhileTheGridLoadsPressesNoButton)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    TViewPnLForm f(db());
    f.Init(scenario({{a, 50}}), QStringLiteral("Big order"));
    f.show();
    // "Close" clicked over the white grid, queued while the quotes load.
    LoadProbe probe(&f);
    // The click is queued now and delivered only once events run, which happens while FormActivate
    // loads the quotes.
    QueuedInput::click(f.findChild<QPushButton *>(QStringLiteral("btn_cancel")));
    f.FormActivate();
    QCoreApplication::processEvents();
    // The probe saw the click arrive during the load, with the busy cursor set and the window
    // disabled, so the click could not reach the button.
    EXPECT_TRUE(probe.delivered);
    EXPECT_TRUE(probe.busyPointer);
    EXPECT_FALSE(probe.windowEnabled);
    EXPECT_TRUE(f.isVisible()) << "the click made during the load closed the window";
    // The load still finished: A's price 120 appears, formatted with four decimals.
    EXPECT_EQ(f.sheet().text(7, 1), Numbers::fmt4(120));
    // No override cursor is left once the load is over.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Once loaded, a real click on the same button closes the window.
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_cancel")), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(ViewPnLTest, AGridTooWideForAWorkbookIsRefusedBeforeAFileNameIsAsked)
{
    ScriptedDialogsScope dlg;
    const qint32 a = quote(QStringLiteral("A"), euro, 1);
    auto f = open(scenario({{a, 50}}));
    // As wide as a scenario of 3276 quotes and its totals.
    f->sheet().setText(0, 5 * 3277 - 1, QStringLiteral("x"));
    QTest::mouseClick(f->findChild<QPushButton *>(QStringLiteral("btn_Export")), Qt::LeftButton);
    // The only dialog is the refusal message; no file name is asked.
    ASSERT_EQ(dlg->asked.size(), 1) << "no file dialog";
    EXPECT_EQ(dlg->asked[0].kind, ScriptedDialogs::Asked::Message);
    EXPECT_EQ(dlg->asked[0].text,
              QStringLiteral("The grid has 16 rows and 16385 columns; a workbook sheet holds at most "
                             "1048576 rows and 16384 columns. This window exports a scenario of at "
                             "most 3275 quotes; split this scenario into smaller ones to export them."));
}
