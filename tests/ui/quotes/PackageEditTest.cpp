#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/common/QueryModel.h"
#include "core/quotes/PackageData.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/SheetView.h"
#include "ui/quotes/packedit.h"
#include "ui/quotes/packselect.h"
#include "support/QueuedInput.h"
#include "support/QuoteFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/XlsxReader.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <sqlite3.h>

namespace {

// Two models in two currencies. Euro: centre Assembly, Labour = [Hours]*[Rate] (adder). Dollar:
// centre Paint, Labour = [Coats]*2 (adder) and Material = [Coats] (no adder). Rate is 20 from
// 2026 on. A package holds quotes on both models; their lines come from the generator.
class PackageEditTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        ceLabour = costElement(QStringLiteral("Labour"), 1);
        ceMaterial = costElement(QStringLiteral("Material"), 2);
        wcA = centre(QStringLiteral("Assembly"));
        wcP = centre(QStringLiteral("Paint"));
        variable(QStringLiteral("Hours"), 1);
        rate(variable(QStringLiteral("Rate"), 0), QStringLiteral("2026-01-01"), QString(), 20);
        variable(QStringLiteral("Coats"), 1);
        euro = model(QStringLiteral("Euro"), QStringLiteral("EUR"));
        modelCentre(euro, wcA, 1);
        modelCell(euro, wcA, ceLabour, QStringLiteral("[Hours]*[Rate]"), true);
        dollar = model(QStringLiteral("Dollar"), QStringLiteral("USD"));
        modelCentre(dollar, wcP, 1);
        modelCell(dollar, wcP, ceLabour, QStringLiteral("[Coats]*2"), true);
        modelCell(dollar, wcP, ceMaterial, QStringLiteral("[Coats]"), false, 2);
        package = addPackage(QStringLiteral("Family"));
    }

    // The lines of a quote as (name, value) in their order.
    QStringList lines(qint32 quote)
    {
        QStringList out;
        for (const QVariantList &r : db()->rows(
                 QStringLiteral("SELECT QuoteVariableName, QuoteVariableValue FROM Quote WHERE "
                                "QuoteSetupID=:q ORDER BY QuoteOrder"),
                 {{QStringLiteral("q"), quote}}))
            out << r[0].toString() + QLatin1Char('=') + (r[1].isNull() ? QStringLiteral("-") : r[1].toString());
        return out;
    }

    void setValue(qint32 quote, const QString &name, double v)
    {
        db()->exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=:v WHERE QuoteSetupID=:q AND "
                                  "QuoteVariableName=:n"),
                   {{QStringLiteral("v"), v}, {QStringLiteral("q"), quote}, {QStringLiteral("n"), name}});
    }

    // The selection window with its editor replaced by a recorder; clicks the package's row.
    QVector<TIntArray> choose(qint32 pack, ScriptedDialogsScope &)
    {
        Tselectpack w(db());
        QVector<TIntArray> opened;
        w.openEditor = [&](qint32 id, const TIntArray &ids) {
            EXPECT_EQ(id, pack);
            opened << ids;
        };
        const int row = w.model()->rowOfKey(pack);
        EXPECT_GE(row, 0);
        QTableView *grid = w.grid();
        w.show();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(w.model()->index(row, 0)).center());
        EXPECT_TRUE(w.isVisible()) << "the selection stays open behind the editor and after it";
        return opened;
    }

    // Q1 on the Euro model and Q2 on the Dollar one, in the package, their lines generated, with
    // these manual values (none: left empty).
    std::pair<qint32, qint32> twoQuotes(std::optional<double> hours, std::optional<double> coats,
                                        const QString &q2Date = QStringLiteral("2026-02-01"))
    {
        const qint32 q1 = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), euro, package);
        const qint32 q2 = header(QStringLiteral("Q2"), q2Date, dollar, package);
        Packages::regenerateQuotes(*db(), package);
        if (hours)
            setValue(q1, QStringLiteral("Hours"), *hours);
        if (coats)
            setValue(q2, QStringLiteral("Coats"), *coats);
        return {q1, q2};
    }

    // A bulk edit opened on quotes, loaded as its first activation does.
    std::unique_ptr<Teditpack> open(const TIntArray &ids)
    {
        auto f = std::make_unique<Teditpack>(db());
        f->Init(package, ids);
        f->FormActivate();
        return f;
    }

    QPushButton *button(QWidget &w, const char *name)
    {
        return w.findChild<QPushButton *>(QLatin1String(name));
    }

    qint32 ceLabour = 0, ceMaterial = 0, wcA = 0, wcP = 0, euro = 0, dollar = 0, package = 0;
};

} // namespace

TEST_F(PackageEditTest, ChoosingAPackageRegeneratesItsQuotesAndKeepsTypedValues)
{
    ScriptedDialogsScope dlg;
    const qint32 q1 = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), euro, package);
    const qint32 q2 = header(QStringLiteral("Q2"), QStringLiteral("2026-02-01"), dollar, package);
    header(QStringLiteral("elsewhere"), QStringLiteral("2026-02-01"), euro, -1);

    EXPECT_EQ(choose(package, dlg), (QVector<TIntArray>{{q1, q2}}));
    EXPECT_EQ(lines(q1), QStringList({"Hours=-", "Rate=-", "Labour=-", "Assembly Total=-", "Price=-"}));
    EXPECT_EQ(lines(q2), QStringList({"Coats=-", "Labour=-", "Material=-", "Paint Total=-", "Price=-"}));

    // Typed and saved values of lines that still match survive the next choice; totals and
    // prices are emptied; a cell added to the model brings its line.
    setValue(q1, QStringLiteral("Hours"), 2.5);
    setValue(q1, QStringLiteral("Price"), 50);
    modelCell(euro, wcA, ceMaterial, QStringLiteral("[Hours]"), false, 2);
    EXPECT_EQ(choose(package, dlg), (QVector<TIntArray>{{q1, q2}}));
    EXPECT_EQ(lines(q1), QStringList({"Hours=2.5", "Rate=-", "Labour=-", "Material=-",
                                      "Assembly Total=-", "Price=-"}));
    EXPECT_TRUE(dlg->messages().isEmpty());
}

TEST_F(PackageEditTest, AnIncompleteModelStopsTheBulkEditAfterTheCompleteQuotesAreRegenerated)
{
    ScriptedDialogsScope dlg;
    const qint32 broken = model(QStringLiteral("Broken"), QStringLiteral("EUR"));
    modelCentre(broken, wcA, 1);
    modelCell(broken, wcA, ceLabour, QStringLiteral("[Hours]*"), true); // fails the check
    const qint32 q1 = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), euro, package);
    const qint32 q2 = header(QStringLiteral("Q2"), QStringLiteral("2026-02-01"), broken, package);
    const qint32 q3 = header(QStringLiteral("Q3"), QStringLiteral("2026-02-01"), dollar, package);

    EXPECT_TRUE(choose(package, dlg).isEmpty()) << "no editor";
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
                                   "Package issue: Package is not ready for bulk edit. Check "
                                   "individual models for completeness!")});
    EXPECT_EQ(dlg->asked[0].icon, IDialogs::Icon::Error);
    EXPECT_EQ(lines(q1).size(), 5);
    EXPECT_TRUE(lines(q2).isEmpty());
    EXPECT_EQ(lines(q3).size(), 5);
}

TEST_F(PackageEditTest, AFailingGenerationIsUndoneAloneAndOpensNoEditor)
{
    ScriptedDialogsScope dlg;
    const qint32 q1 = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), euro, package);
    const qint32 q2 = header(QStringLiteral("Q2"), QStringLiteral("2026-02-01"), dollar, package);
    const qint32 q3 = header(QStringLiteral("Q3"), QStringLiteral("2026-02-01"), euro, package);
    Packages::regenerateQuotes(*db(), package);
    // A regeneration empties a saved price: whether it is empty tells whether a quote was
    // regenerated. Q2's formula is longer than the length limit a case may set.
    const QString longFormula = QStringLiteral("[Coats]") + QStringLiteral("+0").repeated(600);
    db()->exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCModelID=:m AND "
                              "ModelWCCostElement=:ce"),
               {{QStringLiteral("f"), longFormula}, {QStringLiteral("m"), dollar},
                {QStringLiteral("ce"), ceMaterial}});
    sqlite3 *h = db()->handle();
    const int lengthLimit = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, -1);
    const QString refuseQ2 =
        QStringLiteral("CREATE TRIGGER refuseInsert BEFORE INSERT ON Quote WHEN NEW.QuoteSetupID=%1 "
                       "BEGIN SELECT RAISE(%2); END; "
                       "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Quote WHEN NEW.QuoteSetupID=%1 "
                       "BEGIN SELECT RAISE(%2); END;")
            .arg(q2);
    const QString ended = QStringLiteral("Error: database or disk is full\nNothing was regenerated: "
                                         "every quote of the package keeps the lines it had.");
    const struct
    {
        const char *what;
        std::function<void()> fault;
        QString message;
        bool firstRegenerated;
    } cases[] = {
        {"Q2's model cannot be read for its check",
         [&] { sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1000); },
         QStringLiteral("Error: string or blob too big"), true},
        {"Q2's lines cannot be written",
         [&] { db()->exec(refuseQ2.arg(QStringLiteral("ABORT, 'disk said no'"))); },
         QStringLiteral("Error: disk said no"), true},
        {"the disk is full when Q2's lines are written, and SQLite undoes that statement only",
         [&] {
             // A temporary table that cannot grow stands for the full disk; its trigger meets it
             // as Q2's lines are written.
             db()->exec(QStringLiteral(
                 "CREATE TEMP TABLE ballast (b); PRAGMA temp.max_page_count=3; "
                 "CREATE TEMP TRIGGER fill BEFORE INSERT ON main.Quote WHEN NEW.QuoteSetupID=%1 "
                 "BEGIN INSERT INTO ballast VALUES (zeroblob(100000)); END; "
                 "CREATE TEMP TRIGGER fillUpdate BEFORE UPDATE ON main.Quote WHEN NEW.QuoteSetupID=%1 "
                 "BEGIN INSERT INTO ballast VALUES (zeroblob(100000)); END;")
                            .arg(q2));
         },
         QStringLiteral("Error: database or disk is full\nThe quotes before \"Q2\" were regenerated; it and the "
                        "quotes after it keep the lines they had. Free some space on the disk, then choose the "
                        "package again."),
         true},
        {"SQLite ends the whole transaction while Q2 is written",
         [&] { db()->exec(refuseQ2.arg(QStringLiteral("ROLLBACK, 'database or disk is full'"))); },
         ended, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const qint32 q : {q1, q2, q3})
            setValue(q, QStringLiteral("Price"), 50);
        const QStringList q2Before = lines(q2), q3Before = lines(q3);
        c.fault();
        Tselectpack w(db());
        bool opened = false;
        w.openEditor = [&](qint32, const TIntArray &) { opened = true; };
        dlg->asked.clear();
        EXPECT_FALSE(guarded([&] { w.ListSelected(); }));
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, lengthLimit);
        db()->exec(QStringLiteral("DROP TRIGGER IF EXISTS refuseInsert; DROP TRIGGER IF EXISTS refuseUpdate; "
                                  "DROP TRIGGER IF EXISTS temp.fill; DROP TRIGGER IF EXISTS temp.fillUpdate; "
                                  "DROP TABLE IF EXISTS temp.ballast"));

        EXPECT_FALSE(opened);
        EXPECT_EQ(dlg->messages(), QStringList{c.message});
        EXPECT_EQ(lines(q1).last(), c.firstRegenerated ? QStringLiteral("Price=-") : QStringLiteral("Price=50"))
            << "the quote before the failure keeps its new lines, unless SQLite undid everything";
        EXPECT_EQ(lines(q2), q2Before) << "the failing one is undone";
        EXPECT_EQ(lines(q3), q3Before) << "the ones after it are not reached";
        EXPECT_FALSE(db()->inTransaction());
        EXPECT_NE(sqlite3_get_autocommit(h), 0) << "no transaction is left open";
    }
}

TEST_F(PackageEditTest, EmptyPackagesAndAnEmptyList)
{
    ScriptedDialogsScope dlg;
    // A package without quotes opens an empty editor, without a message.
    EXPECT_EQ(choose(package, dlg), QVector<TIntArray>{TIntArray()});
    auto f = open({});
    EXPECT_TRUE(f->document().Quotes.isEmpty());
    EXPECT_TRUE(dlg->messages().isEmpty());
    f->btn_CalculateClick();

    // With no package at all there is no row to choose: nothing happens.
    db()->exec(QStringLiteral("DELETE FROM Package"));
    Tselectpack w(db());
    bool opened = false;
    w.openEditor = [&](qint32, const TIntArray &) { opened = true; };
    w.ListSelected();
    QTest::mouseClick(button(w, "btn_open"), Qt::LeftButton);
    EXPECT_FALSE(opened);
    EXPECT_EQ(w.SelectedPackageID, 0);
    QTest::mouseClick(button(w, "btn_Cancel"), Qt::LeftButton);
    EXPECT_EQ(w.SelectedPackageID, -1);
    EXPECT_EQ(w.result(), Tselectpack::ResultCancel);
}

TEST_F(PackageEditTest, InputQueuedWhileThePackagesQuotesAreRegeneratedPressesNoButton)
{
    ScriptedDialogsScope dlg;
    twoQuotes(1.5, 2);
    Tselectpack w(db());
    TIntArray opened;
    w.openEditor = [&](qint32, const TIntArray &ids) { opened = ids; };
    w.show();
    // "Cancel" clicked while the quotes are brought up to date: queued until the work ends.
    LoadProbe probe(&w);
    QueuedInput::click(button(w, "btn_Cancel"));
    QTableView *grid = w.grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(w.model()->index(w.model()->rowOfKey(package), 0)).center());
    QCoreApplication::processEvents();

    EXPECT_TRUE(probe.delivered);
    EXPECT_TRUE(probe.busyPointer) << "the busy pointer shows while the quotes are regenerated";
    EXPECT_FALSE(probe.windowEnabled) << "the window takes no input meanwhile";
    EXPECT_EQ(opened.size(), 2) << "the bulk edit opens on the package chosen";
    EXPECT_TRUE(w.isVisible()) << "the queued click on Cancel did not close the window";
    EXPECT_EQ(w.SelectedPackageID, package);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(PackageEditTest, BlocksSideBySideEachInItsCurrencyWithOneCommonPnL)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(2.5, 3, QStringLiteral("2026-03-01"));
    auto f = open({q1, q2});
    const Sheet &s = f->sheet();
    EXPECT_EQ(f->objectName(), QStringLiteral("editpack"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Edit Package"));

    // The title row on each block's five cells, silver; no band along the rest of the row.
    for (int c = 0; c < 10; ++c) {
        EXPECT_TRUE(s.format(0, c).bold) << c;
        EXPECT_EQ(s.effectiveBackground(0, c), std::optional<quint32>(Sheet::Silver)) << c;
    }
    EXPECT_TRUE(s.rowFills().isEmpty());
    EXPECT_EQ(s.text(0, 6), QStringLiteral(" Value "));
    EXPECT_EQ(s.text(1, 0), QStringLiteral("Q1\r\n2026-02-01"));
    EXPECT_EQ(s.text(1, 5), QStringLiteral("Q2\r\n2026-03-01"));

    // Results in each block's own currency: Q1 50 EUR; Q2 Labour 6, Material 3 (no adder).
    const struct
    {
        int row, col;
        QString value, currency;
    } results[] = {
        {7, 1, Numbers::fmt4(50), QStringLiteral(" EUR")},
        {9, 1, Numbers::fmt4(50), QStringLiteral(" EUR")},
        {6, 6, Numbers::fmt4(6), QStringLiteral(" USD")},
        {7, 6, Numbers::fmt4(3), QStringLiteral(" USD")},
        {9, 6, Numbers::fmt4(6), QStringLiteral(" USD")},
    };
    for (const auto &r : results) {
        EXPECT_EQ(s.text(r.row, r.col), r.value) << r.row << "," << r.col;
        EXPECT_EQ(s.text(r.row, r.col + 1), r.currency) << r.row << "," << r.col;
    }
    // One P&L under both blocks, three rows below the longest quote (5 lines: rows 5 to 9).
    const int p = f->pnlFirstRow();
    EXPECT_EQ(p, 13);
    const struct
    {
        int row, col;
        QString text;
    } pnl[] = {
        {p, 0, QStringLiteral("Labour")},     {p, 1, Numbers::fmt4(50)},
        {p, 2, QStringLiteral(" EUR")},       {p + 1, 1, QStringLiteral("100 %")},
        {p + 2, 1, QStringLiteral("0")},      {p + 3, 1, QStringLiteral("0 %")},
        {p, 5, QStringLiteral("Labour")},     {p, 6, Numbers::fmt4(6)},
        {p, 7, QStringLiteral(" USD")},       {p + 1, 6, QStringLiteral("100 %")},
        {p + 2, 6, Numbers::fmt4(3)},         {p + 3, 6, QStringLiteral("50 %")},
        {p + 2, 7, QStringLiteral(" USD")},
    };
    for (const auto &c : pnl)
        EXPECT_EQ(s.text(c.row, c.col), c.text) << c.row << "," << c.col;
    EXPECT_TRUE(dlg->messages().isEmpty()) << "no warning about stored rates here";

    // Hints over any loaded block's line rows; "Hide Info Columns" hides 3, 4, 8, 9.
    EXPECT_EQ(f->quoteSheet().hintAt(7, 5), QStringLiteral("[Coats]"));
    f->btn_hideClick();
    for (int c : {3, 4, 8, 9})
        EXPECT_TRUE(s.isColumnHidden(c)) << c;
    EXPECT_FALSE(s.isColumnHidden(5));
    f->btn_showhiddenClick();
    for (int c : {3, 4, 8, 9})
        EXPECT_FALSE(s.isColumnHidden(c)) << c;
}

TEST_F(PackageEditTest, TheCommonPnLStartsBelowTheLongestQuoteInEveryBlock)
{
    // Quotes of 10 and 25 lines: the grid grows to row 29, the P&L begins at row 33.
    QVector<qint32> quotes;
    for (int n : {10, 25}) {
        const qint32 q = header(QStringLiteral("L%1").arg(n), QStringLiteral("2026-02-01"), euro, package);
        for (int k = 0; k < n - 3; ++k)
            line(q, {wcA, ceLabour, 100 + k, QStringLiteral("v%1").arg(k), 1, 1.0});
        line(q, {wcA, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        line(q, {wcA, -1, -1, QStringLiteral("Assembly Total"), 4});
        line(q, {-1, -1, -1, QStringLiteral("Price"), 5});
        quotes << q;
    }
    db()->exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[v0]*4'"));
    ScriptedDialogsScope dlg;
    auto f = open({quotes[0], quotes[1]});
    EXPECT_EQ(f->pnlFirstRow(), 33);
    for (int c : {0, 5}) {
        EXPECT_EQ(f->sheet().text(33, c), QStringLiteral("Labour")) << c;
        EXPECT_EQ(f->sheet().text(33, c + 1), Numbers::fmt4(4)) << c;
        EXPECT_EQ(f->sheet().text(32, c), QString()) << c;
    }
}

TEST_F(PackageEditTest, OpeningCalculatesOnceMoreSoAFormulaNamingALaterTotalIsCalculated)
{
    // Assembly's Labour = [Hours]+{Paint Total} counts into its total, and Paint Total comes later
    // in the quote: one pass finds it without a value, so Labour stays uncalculated and its total
    // and the price fail. The bulk edit's opening calculates again, with what the first pass left.
    ScriptedDialogsScope dlg;
    const qint32 forward = model(QStringLiteral("Forward"), QStringLiteral("EUR"));
    modelCell(forward, wcA, ceLabour, QStringLiteral("[Hours]+{Paint Total}"), true);
    modelCell(forward, wcP, ceMaterial, QStringLiteral("[Coats]*2"), true);
    const qint32 q = header(QStringLiteral("F"), QStringLiteral("2026-02-01"), forward, package);
    line(q, {wcA, -1, -1, QStringLiteral("Hours"), 1, 2.0});
    line(q, {wcA, ceLabour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
    line(q, {wcA, -1, -1, QStringLiteral("Assembly Total"), 4});
    line(q, {wcP, -1, -1, QStringLiteral("Coats"), 1, 3.0});
    line(q, {wcP, ceMaterial, -1, QStringLiteral("Material"), 3, std::nullopt, true});
    line(q, {wcP, -1, -1, QStringLiteral("Paint Total"), 4});
    line(q, {-1, -1, -1, QStringLiteral("Price"), 5});

    TEditQuoteForm once(db()); // the quote editor opens with one pass
    once.Init(q);
    once.FormActivate();
    auto f = open({q});
    const struct
    {
        int row;
        QString onePass, opened;
    } rows[] = {
        {6, QString(), Numbers::fmt4(8)},               // Labour: 2 + 6
        {7, QStringLiteral("!!!"), Numbers::fmt4(8)},   // Assembly Total
        {10, Numbers::fmt4(6), Numbers::fmt4(6)},       // Paint Total
        {11, QStringLiteral("!!!"), Numbers::fmt4(14)}, // Price
    };
    for (const auto &r : rows) {
        EXPECT_EQ(once.sheet().text(r.row, 1), r.onePass) << r.row;
        EXPECT_EQ(f->sheet().text(r.row, 1), r.opened) << r.row;
    }
    for (int row = 0; row < f->sheet().rowCount(); ++row)
        for (int col = 0; col < f->sheet().columnCount(); ++col)
            EXPECT_NE(f->sheet().text(row, col), QStringLiteral("!!!")) << row << "," << col;
    const int p = f->pnlFirstRow();
    EXPECT_EQ(f->sheet().text(p, 1), Numbers::fmt4(8)) << "Labour in the P&L";
    EXPECT_EQ(f->sheet().text(p + 2, 1), Numbers::fmt4(6)) << "Material";
    EXPECT_EQ(once.sheet().rowCount(), 5 + 7) << "no P&L after one pass";
}

TEST_F(PackageEditTest, OneFailedPriceSuppressesEveryBlocksPnL)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(2, std::nullopt);
    auto f = open({q1, q2}); // Q2 has no Coats yet: its formulas and price fail
    const int p = f->pnlFirstRow();
    EXPECT_EQ(f->sheet().text(9, 6), QStringLiteral("!!!"));
    EXPECT_EQ(f->sheet().text(9, 8), QStringLiteral("Line not ok"));
    EXPECT_EQ(f->sheet().text(p, 0), QString()) << "no block gets a P&L";
    EXPECT_EQ(f->sheet().text(p, 5), QString());

    // Typed into the second block: calculated, both blocks get their P&L.
    SheetModel *m = f->grid()->sheetModel();
    EXPECT_TRUE(m->flags(f->grid()->indexOf(5, 6)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->flags(f->grid()->indexOf(6, 1)) & Qt::ItemIsEditable) << "a rate line";
    ASSERT_TRUE(m->setData(f->grid()->indexOf(5, 6), QStringLiteral("4"), Qt::EditRole));
    EXPECT_FALSE(f->quoteSaved());
    QTest::mouseClick(button(*f, "btn_Calculate"), Qt::LeftButton);
    EXPECT_EQ(f->sheet().text(p, 0), QStringLiteral("Labour"));
    EXPECT_EQ(f->sheet().text(p, 6), Numbers::fmt4(8));

    // A failing price again (a value too large to double): the P&L of the earlier pass stays.
    ASSERT_TRUE(m->setData(f->grid()->indexOf(5, 1), QStringLiteral("99999"), Qt::EditRole));
    ASSERT_TRUE(m->setData(f->grid()->indexOf(5, 6), QStringLiteral("1e308"), Qt::EditRole));
    f->btn_CalculateClick();
    EXPECT_EQ(f->sheet().text(9, 6), QStringLiteral("!!!"));
    EXPECT_EQ(f->sheet().text(9, 1), Numbers::fmt4(99999 * 20));
    EXPECT_EQ(f->sheet().text(p, 1), Numbers::fmt4(40));
}

TEST_F(PackageEditTest, RefreshRatesDropsUnsavedValuesAndSaveWritesEveryQuoteOrNone)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(1, 1);
    auto f = open({q1, q2});
    SheetModel *m = f->grid()->sheetModel();
    auto type = [&](int row, int col, const char *text) {
        ASSERT_TRUE(m->setData(f->grid()->indexOf(row, col), QString::fromLatin1(text), Qt::EditRole));
    };

    type(5, 1, "7");
    QTest::mouseClick(button(*f, "btn_RefreshRates"), Qt::LeftButton);
    EXPECT_EQ(f->document().Quotes[0].QuoteLines[0].Value, 1) << "the typed value is gone";
    EXPECT_EQ(f->sheet().text(5, 1), Numbers::fmt4(1));
    EXPECT_FALSE(f->quoteSaved());
    EXPECT_TRUE(dlg->messages().isEmpty());

    // Every line of every quote in one transaction: a refused write in the second quote leaves
    // the first one's lines as they were too.
    type(5, 1, "3");
    type(5, 6, "5");
    f->btn_CalculateClick();
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Quote WHEN OLD.QuoteSetupID=%1 "
                              "AND OLD.QuoteVarType=5 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(q2));
    QTest::mouseClick(button(*f, "btn_Save"), Qt::LeftButton);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: refused")});
    EXPECT_NE(f->result(), QDialog::Accepted) << "a failed save keeps the window open";
    EXPECT_FALSE(f->quoteSaved());
    EXPECT_EQ(lines(q1).first(), QStringLiteral("Hours=1"));
    EXPECT_EQ(lines(q2).first(), QStringLiteral("Coats=1"));

    db()->exec(QStringLiteral("DROP TRIGGER refuse"));
    f->SaveQuote();
    EXPECT_TRUE(f->quoteSaved());
    EXPECT_EQ(lines(q1), QStringList({"Hours=3", "Rate=20", "Labour=60", "Assembly Total=60", "Price=60"}));
    EXPECT_EQ(lines(q2), QStringList({"Coats=5", "Labour=10", "Material=5", "Paint Total=10", "Price=10"}));

    // Unsaved again: closing asks "Save Quote" with Cancel, No, Yes.
    type(5, 6, "6");
    dlg->answers.push_back(QStringLiteral("Cancel"));
    f->reject();
    EXPECT_EQ(dlg->questions().last(), QStringLiteral("Save Quote"));
    EXPECT_EQ(dlg->asked.last().text, QStringLiteral("Quote edited, but not saved. Do you want to save it now?"));
    EXPECT_EQ(dlg->asked.last().buttons, QStringList({"Cancel", "No", "Yes"}));
    EXPECT_EQ(lines(q2).first(), QStringLiteral("Coats=5"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    f->reject();
    EXPECT_EQ(lines(q2).first(), QStringLiteral("Coats=6"));
}

TEST_F(PackageEditTest, TheExportMatchesTheGridAndReplacesAFileWithoutAsking)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(1.5, 2);
    auto f = open({q1, q2});
    f->btn_hideClick();
    const QString file = path(QStringLiteral("package.xlsx"));
    for (int round = 0; round < 2; ++round) {
        dlg->answers.push_back(file);
        QTest::mouseClick(button(*f, "btn_Export"), Qt::LeftButton);
        EXPECT_FALSE(dlg->asked.last().file.confirmOverwrite);
    }
    EXPECT_EQ(dlg->messages(), QStringList({QStringLiteral("File Saved: Your file saved!"),
                                            QStringLiteral("File Saved: Your file saved!")}));

    const WorkbookCheck check = expectWorkbookMatchesSheet(file, f->sheet());
    ASSERT_TRUE(check.ok());
    EXPECT_GT(check.compared, 40);
    const XlsxReadResult &r = check.read;
    const QJsonObject cols = r.sheet.value(QStringLiteral("columns")).toObject();
    for (const char *c : {"D", "E", "I", "J"})
        EXPECT_TRUE(cols.value(QLatin1String(c)).toObject().value(QStringLiteral("hidden")).toBool()) << c;
    const QJsonArray merges = r.sheet.value(QStringLiteral("merges")).toArray();
    EXPECT_TRUE(merges.contains(QStringLiteral("A2:E5")));
    EXPECT_TRUE(merges.contains(QStringLiteral("F2:J5")));
}

TEST_F(PackageEditTest, AQuoteWhoseHeaderIsGoneEndsTheLoadingWithTheQuotesBeforeIt)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(1, std::nullopt);
    auto f = open({q1, 9999, q2});
    ASSERT_EQ(f->document().Quotes.size(), 1);
    EXPECT_EQ(f->sheet().text(0, 5), QStringLiteral(" Data title ")) << "its titles were written";
    EXPECT_EQ(f->sheet().text(1, 10), QString()) << "nothing after it is loaded";
    // The P&L of the quote loaded, below its rows.
    EXPECT_EQ(f->pnlFirstRow(), 13);
    EXPECT_EQ(f->sheet().text(13, 1), Numbers::fmt4(20));
    f->btn_CalculateClick();
    f->SaveQuote();
    EXPECT_EQ(lines(q1).last(), QStringLiteral("Price=20"));
}

TEST_F(PackageEditTest, InputQueuedWhileTheGridLoadsReachesNoCellAndNoButton)
{
    ScriptedDialogsScope dlg;
    const auto [q1, q2] = twoQuotes(1.5, 2);
    // Where the first Hours cell stands once the grid is shown: the same in a second window of
    // the same size.
    QPoint hoursCell;
    {
        auto shown = open({q1, q2});
        shown->resize(900, 700);
        shown->show();
        hoursCell = shown->grid()->visualRect(shown->grid()->indexOf(5, 1)).center();
    }
    Teditpack f(db());
    f.Init(package, {q1, q2});
    f.resize(900, 700);
    f.show();
    // Made over the white grid, queued while the quotes load: a click on the cell and "9",
    // which would start an editor holding 9, and a click on "Calculate Quote".
    LoadProbe probe(&f);
    QueuedInput::click(f.grid()->viewport(), hoursCell);
    QueuedInput::keys(f.grid(), QStringLiteral("9"));
    QueuedInput::click(button(f, "btn_Calculate"));
    f.FormActivate();
    QCoreApplication::processEvents();

    EXPECT_TRUE(probe.delivered);
    EXPECT_TRUE(probe.busyPointer) << "the busy pointer shows while the grid loads";
    EXPECT_FALSE(probe.windowEnabled) << "the window takes no input while the grid loads";
    EXPECT_EQ(f.grid()->findChild<QLineEdit *>(), nullptr) << "no editor was started";
    f.grid()->commitOpenEditor();
    EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, 1.5);
    EXPECT_TRUE(f.quoteSaved());
    EXPECT_FALSE(button(f, "btn_Save")->isEnabled());

    // Once the grid stands, the window answers again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.isEnabled());
    QTest::mouseClick(button(f, "btn_Calculate"), Qt::LeftButton);
    EXPECT_TRUE(button(f, "btn_Save")->isEnabled());
    f.btn_cancelClick();
}

TEST_F(PackageEditTest, WritesRefusedByAnotherCopysChangeSayWhyAndKeepWhatWasTyped)
{
    ScriptedDialogsScope dlg;
    Sql::Connection theirs(db()->fileName()); // the other copy of the program

    // The package is deleted after the list was read: nothing is regenerated, the list shows the
    // packages as stored, and no bulk edit opens.
    const qint32 gone = addPackage(QStringLiteral("Gone"));
    {
        Tselectpack w(db());
        w.openEditor = [](qint32, const TIntArray &) { ADD_FAILURE() << "no bulk edit for a package that is gone"; };
        const int rows = w.model()->rowCount();
        w.grid()->setCurrentIndex(w.model()->index(w.model()->rowOfKey(gone), 0));
        theirs.exec(QStringLiteral("DELETE FROM Package WHERE Pack_ID=:p"), {{QStringLiteral("p"), gone}});
        w.btn_openClick();
        EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
            "Error: The package \"Gone\" no longer exists (it was deleted in another window), so nothing "
            "was changed. What is stored is shown now.")});
        EXPECT_EQ(w.model()->rowCount(), rows - 1);
    }

    // A quote of the bulk edit is deleted meanwhile: the save is refused as a whole, and the grid
    // keeps the typed values for the user to export.
    dlg->asked.clear();
    const auto [q1, q2] = twoQuotes(1, 1);
    auto f = open({q1, q2});
    ASSERT_TRUE(f->QuoteGridValidateEntry(5, 1, QStringLiteral("4")));
    theirs.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteSetupID=:q"), {{QStringLiteral("q"), q2}});
    theirs.exec(QStringLiteral("DELETE FROM QuoteSetup WHERE QS_ID=:q"), {{QStringLiteral("q"), q2}});
    EXPECT_FALSE(f->SaveQuote());
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages()[0].startsWith(QLatin1String("Error: The quote \"Q2\" no longer exists")));
    EXPECT_EQ(lines(q1).first(), QStringLiteral("Hours=1"));
    EXPECT_EQ(f->document().Quotes.size(), 2);
    EXPECT_EQ(f->document().Quotes[0].QuoteLines[0].Value, 4.0);
    EXPECT_FALSE(f->quoteSaved());
}
