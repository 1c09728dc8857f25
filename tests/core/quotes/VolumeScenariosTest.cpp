/*
 * Tests the scenario functions of a package: which quotes are offered or already held, adding,
 * removing and moving quotes, setting volumes, and creating, renaming, reordering and deleting
 * scenarios. Quote orders and scenario orders must stay dense from 0. A trigger that raises ABORT
 * in the middle of a multi-statement write must leave every row as it was. The second fixture
 * opens another connection on the same file to act as another copy of the program. Each write
 * there, made on the `ScenarioRef` its window showed, must either reach the right row or throw
 * `StaleWrite` with the expected subject, cause and name, and write nothing.
 */
#include "core/app/Sql.h"
#include "core/app/Failure.h"
#include "core/quotes/VolumeScenarios.h"
#include "support/ScenarioFixture.h"

#include <functional>
#include <optional>

namespace VS = VolumeScenarios;

namespace {

// Quotes A to E in the package; scenario "Base" holds them at orders 0 to 4 with volume 10.
class VolumeScenariosTest : public ScenarioFixture
{
protected:
    // After setup Base exists but holds no quotes. Tests call `fill` or add quotes themselves.
    void SetUp() override
    {
        ScenarioFixture::SetUp();
        ids = addQuotes(package, {"A", "B", "C", "D", "E"});
        base = addScenario(package, QStringLiteral("Base"), 0);
    }
    // Adds A to E at orders 0 to 4 in the order of `ids`, each with volume 10. This makes `ids[i]`
    // the quote at order i.
    void fill() { VS::addQuotes(*db(), base, ids, 10); }
    // Collects the names the list functions return, which the tests expect as "name :
    // description", for example "A : d".
    QStringList names(const QVector<VS::TQuotesData> &list)
    {
        QStringList out;
        for (const VS::TQuotesData &q : list)
            out << q.QuoteName;
        return out;
    }

    QVector<qint32> ids;
    qint32 base = 0;
};

} // namespace

TEST_F(VolumeScenariosTest, AddingAllTheOfferedQuotesAppendsThemInTheirOrderWithTheGeneralVolume)
{
    QVector<qint32> offered;
    for (const VS::TQuotesData &q : VS::quotesNotInScenario(*db(), package, base))
        offered << q.QuoteSetupID;
    EXPECT_EQ(offered, ids);
    // An empty scenario reports -1, and the first quote added then gets order 0.
    EXPECT_EQ(VS::maxQuoteOrder(*db(), base), -1);

    VS::addQuotes(*db(), base, offered, 1000);
    EXPECT_EQ(stored(base), QStringList({"A@0=1000", "B@1=1000", "C@2=1000", "D@3=1000", "E@4=1000"}));
    EXPECT_TRUE(VS::quotesNotInScenario(*db(), package, base).isEmpty());
    EXPECT_EQ(VS::maxQuoteOrder(*db(), base), 4);

    // Later quotes go after the last one.
    const qint32 f = addQuotes(package, {"F"}).first();
    // F gets order 5, one after the last order 4, and keeps its volume of 2.5.
    VS::addQuotes(*db(), base, {f}, 2.5);
    EXPECT_EQ(stored(base).last(), QStringLiteral("F@5=2.5"));
    const QVector<VS::TQuotesData> in = VS::quotesInScenario(*db(), base);
    EXPECT_EQ(names(in), QStringList({"A : d", "B : d", "C : d", "D : d", "E : d", "F : d"}));
    EXPECT_EQ(in.last().QuoteSetupID, f);
    EXPECT_EQ(in.last().Volume, 2.5);
}

TEST_F(VolumeScenariosTest, TheListsBelongToTheScenarioAndItsPackage)
{
    const qint32 other = addScenario(package, QStringLiteral("Other"), 1);
    const qint32 elsewhere = addPackage(QStringLiteral("Elsewhere"));
    addQuotes(elsewhere, {"X"});
    // Only B is placed in Other, so only Other stops offering B.
    VS::addQuotes(*db(), other, {ids[1]}, 5);

    // A quote of a second scenario is still offered to the first; quotes of other packages never.
    EXPECT_EQ(names(VS::quotesNotInScenario(*db(), package, base)),
              QStringList({"A : d", "B : d", "C : d", "D : d", "E : d"}));
    EXPECT_EQ(names(VS::quotesNotInScenario(*db(), package, other)),
              QStringList({"A : d", "C : d", "D : d", "E : d"}));
    // Base is still empty, so quotes placed in Other are not listed as Base's.
    EXPECT_TRUE(VS::quotesInScenario(*db(), base).isEmpty());

    // Two scenarios on one position (a damaged file) still show each its own quotes.
    db()->exec(QStringLiteral("UPDATE Volumes SET VolumeOrder=0"));
    EXPECT_TRUE(VS::quotesInScenario(*db(), base).isEmpty());
    EXPECT_EQ(names(VS::quotesInScenario(*db(), other)), QStringList({"B : d"}));
}

TEST_F(VolumeScenariosTest, RemovingAQuoteClosesTheGap)
{
    VS::addQuotes(*db(), base, ids.mid(0, 4), 10);
    // Removing B from order 1 moves C and D down from 2 and 3 to 1 and 2, so no gap is left.
    VS::removeQuote(*db(), base, ids[1]);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=10", "D@2=10"}));
    // A quote no longer there changes nothing, and says so.
    EXPECT_THROW(VS::removeQuote(*db(), base, ids[1]), StaleWrite);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=10", "D@2=10"}));

    // The volume is set by quote id. C stays at order 1 and only its volume changes.
    VS::setQuoteVolume(*db(), base, ids[2], 7.25);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=7.25", "D@2=10"}));

    const qint32 other = addScenario(package, QStringLiteral("Other"), 1);
    VS::addQuotes(*db(), other, {ids[0]}, 1);
    // Only Base's rows go. Other's row for A, which has the same quote id, stays.
    VS::removeAllQuotes(*db(), base, {ids[0], ids[2], ids[3]});
    EXPECT_TRUE(stored(base).isEmpty());
    EXPECT_EQ(stored(other), QStringList({"A@0=1"}));
}

TEST_F(VolumeScenariosTest, MovesKeepTheOrdersDense)
{
    struct Case
    {
        VS::Move move;
        qint32 order;
        const char *expected;
        qint32 newOrder;
    };
    // `order` is the position of the moved quote and also its index in `ids`. `expected` lists the
    // letters at orders 0 to 4, and `newOrder` is what `moveQuote` returns. For example, moving C
    // to the top from order 2 puts C at 0 and moves A and B to 1 and 2, giving "CABDE" and
    // returning 0. A move past either end returns the same order and changes nothing.
    const Case cases[] = {
        {VS::Move::ToTop, 2, "CABDE", 0},
        {VS::Move::ToTop, 0, "ABCDE", 0},
        {VS::Move::ToBottom, 1, "ACDEB", 4},
        {VS::Move::ToBottom, 4, "ABCDE", 4},
        {VS::Move::Up, 2, "ACBDE", 1},
        {VS::Move::Up, 0, "ABCDE", 0},
        {VS::Move::Down, 0, "BACDE", 1},
        {VS::Move::Down, 4, "ABCDE", 4},
    };
    for (const Case &c : cases) {
        // Each case starts again from A to E at orders 0 to 4.
        db()->exec(QStringLiteral("DELETE FROM VolumeQuotes"));
        fill();
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(VS::moveQuote(*db(), base, ids[c.order], c.order, c.move), c.newOrder);
        QStringList expected;
        for (int i = 0; i < 5; ++i)
            expected << QLatin1Char(c.expected[i]) + QStringLiteral("@%1=10").arg(i);
        EXPECT_EQ(stored(base), expected);
    }
}

TEST_F(VolumeScenariosTest, AFailingMoveLeavesTheOrdersAsTheyWere)
{
    fill();
    // The quote is parked and the others shifted before the last statement fails.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON VolumeQuotes WHEN OLD.VQ_QuoteOrder=-1 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // D moves down from order 3. The thrown Failure must also undo the writes that ran before the
    // failing one.
    EXPECT_THROW(VS::moveQuote(*db(), base, ids[3], 3, VS::Move::ToBottom), Failure);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "B@1=10", "C@2=10", "D@3=10", "E@4=10"}));
}

TEST_F(VolumeScenariosTest, DeletingAScenarioTakesItsQuoteRowsOnlyAndLeavesNoGap)
{
    const qint32 other = addScenario(package, QStringLiteral("Other"), 1);
    const qint32 last = addScenario(package, QStringLiteral("Last"), 2);
    fill();
    VS::addQuotes(*db(), other, {ids[0]}, 3);

    // The renumbering of the scenarios left fails: the scenario is not deleted either, so no
    // gap in the orders is ever stored.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF VolumeOrder ON Volumes "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Base still exists at order 0 and keeps its five quote rows.
    EXPECT_THROW(VS::deleteScenario(*db(), base), Failure);
    EXPECT_EQ(scenarios(package), QStringList({"Base@0", "Other@1", "Last@2"}));
    EXPECT_EQ(stored(base).size(), 5);
    db()->exec(QStringLiteral("DROP TRIGGER refuse"));

    // With the trigger gone, the delete succeeds and Other and Last move up to orders 0 and 1.
    VS::deleteScenario(*db(), base);
    EXPECT_EQ(scenarios(package), QStringList({"Other@0", "Last@1"}));
    EXPECT_TRUE(stored(base).isEmpty());
    EXPECT_EQ(stored(other), QStringList({"A@0=3"}));
    // Deleting a scenario removes its quote rows but leaves the five quotes themselves.
    EXPECT_EQ(count("QuoteSetup"), 5);
}

TEST_F(VolumeScenariosTest, ScenariosAreCreatedRenamedAndRenumberedAllOrNone)
{
    // The last argument is the new scenario's order. Second goes at 1 and Third at 2, after Base
    // at 0.
    const qint32 second = VS::createScenario(*db(), QStringLiteral("Second"), package, 250, 1);
    const qint32 third = VS::createScenario(*db(), QStringLiteral("Third"), package, 0, 2);
    // A name holding both ' and " must come back unchanged, and the number given becomes
    // `VolumeGenVolume`.
    VS::updateScenario(*db(), second, QStringLiteral("It's \"2\""), 0.5);
    const QVector<VS::Scenario> read = VS::scenariosOfPackage(*db(), package);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].VolumeID, second);
    EXPECT_EQ(read[1].VolumeName, QStringLiteral("It's \"2\""));
    EXPECT_EQ(read[1].VolumeGenVolume, 0.5);
    EXPECT_TRUE(VS::scenariosOfPackage(*db(), addPackage(QStringLiteral("Empty"))).isEmpty());

    // The list is the current order of the tabs. Moving the tab at index 2 to index 0 gives Third,
    // Base, Second.
    VS::moveScenario(*db(), package, {base, second, third}, 2, 0);
    EXPECT_EQ(scenarios(package), QStringList({"Third@0", "Base@1", "It's \"2\"@2"}));

    // The last of the three writes fails: none of them stays.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Volumes WHEN NEW.VolumeID=%1 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(third));
    // The list passed is the order after the previous move. Moving Third from index 0 to 2
    // rewrites all three rows, and the trigger fires on Third's row.
    EXPECT_THROW(VS::moveScenario(*db(), package, {third, base, second}, 0, 2), Failure);
    EXPECT_EQ(scenarios(package), QStringList({"Third@0", "Base@1", "It's \"2\"@2"}));
}

namespace {

using Subject = StaleWrite::Subject;
using Cause = StaleWrite::Cause;

// The other copy of the program is a second connection on the same file. Scenario "Base"
// holds A (111, order 0) and B (222, order 1); "High" follows it.
class VolumeScenariosTwoCopiesTest : public VolumeScenariosTest
{
protected:
    // Opened after the fixture's setup, so the other copy works on the same file as `db()`.
    void SetUp() override
    {
        VolumeScenariosTest::SetUp();
        other.emplace(db()->fileName());
    }
    // Clears both tables and rebuilds them, so every case starts from Base holding A and B,
    // followed by High. Base and High get new ids in each case.
    void SetUpScenarios()
    {
        db()->exec(QStringLiteral("DELETE FROM VolumeQuotes"));
        db()->exec(QStringLiteral("DELETE FROM Volumes"));
        base = addScenario(package, QStringLiteral("Base"), 0);
        high = addScenario(package, QStringLiteral("High"), 1);
        VS::addQuotes(*db(), base, {ids[0]}, 111);
        VS::addQuotes(*db(), base, {ids[1]}, 222);
    }
    // Base as this copy's window shows it.
    VS::ScenarioRef shown() const { return {base, QStringLiteral("Base")}; }

    // Held in an optional so that the connection can be opened in `SetUp`, once the file exists.
    std::optional<Sql::Connection> other;
    qint32 high = 0;
};

// The name is compared through `QLatin1String`. An empty name is expected where a refusal of a tab
// reorder carries no name.
struct Refusal
{
    Subject subject;
    Cause cause;
    const char *name;
};

struct TwoCopiesCase
{
    const char *what;
    // What the other copy did meanwhile; then this copy's write, on what its window showed.
    std::function<void(Sql::Connection &)> meanwhile;
    std::function<void()> write;
    std::optional<Refusal> refused;
    // Base's quotes and the package's scenarios afterwards.
    QStringList base;
    QStringList scenarios;
};

} // namespace

TEST_F(VolumeScenariosTwoCopiesTest, AWriteOnAStalePictureIsAppliedToTheRightRowOrRefusedAndWritesNothing)
{
    const auto nothing = [](Sql::Connection &) {};
    // Captures `this` rather than `base`, so the call uses the id that `SetUpScenarios` gave Base
    // in the current case.
    const auto deleteBase = [this](Sql::Connection &o) { VS::deleteScenario(o, base); };
    const QStringList asLoaded{"A@0=111", "B@1=222"};
    const QStringList both{"Base@0", "High@1"};
    const QStringList highOnly{"High@0"};
    const Refusal baseGone{Subject::Scenario, Cause::Gone, "Base"};
    // Each case sets `refused` when a `StaleWrite` is expected, and lists Base's quotes and the
    // package's scenarios as they must be stored afterwards.
    const TwoCopiesCase cases[] = {
        // The volume typed for A is stored on A, wherever the other copy moved it.
        {"volume after the other copy moved the quote",
         [this](Sql::Connection &o) { VS::moveQuote(o, base, ids[1], 1, VS::Move::ToTop); },
         [this] { VS::setQuoteVolume(*db(), shown(), ids[0], 777); }, std::nullopt,
         {"B@0=222", "A@1=777"}, both},
        {"quote added after the other copy added it",
         [this](Sql::Connection &o) { VS::addQuotes(o, base, {ids[2]}, 5); },
         [this] { VS::addQuotes(*db(), shown(), {ids[3], ids[2]}, 9); },
         Refusal{Subject::ScenarioQuote, Cause::AlreadyThere, "C : d"}, {"A@0=111", "B@1=222", "C@2=5"}, both},
        {"volume after the other copy deleted the scenario", deleteBase,
         [this] { VS::setQuoteVolume(*db(), shown(), ids[0], 777); }, baseGone, {}, highOnly},
        {"rename after the other copy deleted the scenario", deleteBase,
         [this] { VS::updateScenario(*db(), shown(), QStringLiteral("Peak"), 5); }, baseGone, {}, highOnly},
        {"quote added after the other copy deleted the scenario", deleteBase,
         [this] { VS::addQuotes(*db(), shown(), {ids[2]}, 9); }, baseGone, {}, highOnly},
        {"quote removed after the other copy deleted the scenario", deleteBase,
         [this] { VS::removeQuote(*db(), shown(), ids[0]); }, baseGone, {}, highOnly},
        {"all removed after the other copy deleted the scenario", deleteBase,
         [this] { VS::removeAllQuotes(*db(), shown(), {ids[0], ids[1]}); }, baseGone, {}, highOnly},
        {"quote moved after the other copy deleted the scenario", deleteBase,
         [this] { VS::moveQuote(*db(), shown(), ids[1], 1, VS::Move::Up); }, baseGone, {}, highOnly},
        {"deleted after the other copy deleted it", deleteBase, [this] { VS::deleteScenario(*db(), shown()); },
         baseGone, {}, highOnly},
        {"tabs reordered after the other copy deleted a scenario", deleteBase,
         [this] { VS::moveScenario(*db(), package, {base, high}, 1, 0); },
         Refusal{Subject::PackageScenarios, Cause::Changed, ""}, {}, highOnly},
        {"scenario added after the other copy added one",
         [this](Sql::Connection &o) { VS::createScenario(o, QStringLiteral("Theirs"), package, 0, 2); },
         [this] { VS::createScenario(*db(), QStringLiteral("New Volume2"), package, 0, 2); },
         Refusal{Subject::PackageScenarios, Cause::Changed, "New Volume2"}, asLoaded, {"Base@0", "High@1", "Theirs@2"}},
        {"scenario added after the other copy deleted the package",
         [this](Sql::Connection &o) {
             // Only the package row goes, and its scenarios stay. A new scenario is then refused
             // because its parent is missing.
             o.exec(QStringLiteral("DELETE FROM Package WHERE Pack_ID=:p"), {{QStringLiteral(":p"), package}});
         },
         [this] { VS::createScenario(*db(), QStringLiteral("New Volume2"), package, 0, 2); },
         Refusal{Subject::Scenario, Cause::ParentGone, "New Volume2"}, asLoaded, both},
        // The quote the user chose is removed where it is now, and the gap closes there.
        {"quote removed after the other copy moved it",
         [this](Sql::Connection &o) { VS::moveQuote(o, base, ids[1], 1, VS::Move::ToTop); },
         [this] { VS::removeQuote(*db(), shown(), ids[1]); }, std::nullopt, {"A@0=111"}, both},
        {"quote removed after the other copy removed it",
         [this](Sql::Connection &o) { VS::removeQuote(o, base, ids[0]); },
         [this] { VS::removeQuote(*db(), shown(), ids[0]); },
         Refusal{Subject::ScenarioQuote, Cause::Gone, "A : d"}, {"B@0=222"}, both},
        {"volume after the other copy removed the quote",
         [this](Sql::Connection &o) { VS::removeQuote(o, base, ids[0]); },
         [this] { VS::setQuoteVolume(*db(), shown(), ids[0], 777); },
         Refusal{Subject::ScenarioQuote, Cause::Gone, "A : d"}, {"B@0=222"}, both},
        {"quote moved after the other copy moved it",
         [this](Sql::Connection &o) { VS::moveQuote(o, base, ids[1], 1, VS::Move::ToTop); },
         [this] { VS::moveQuote(*db(), shown(), ids[1], 1, VS::Move::ToTop); },
         Refusal{Subject::ScenarioQuote, Cause::Moved, "B : d"}, {"B@0=222", "A@1=111"}, both},
        {"all removed after the other copy added a quote",
         [this](Sql::Connection &o) { VS::addQuotes(o, base, {ids[2]}, 5); },
         [this] { VS::removeAllQuotes(*db(), shown(), {ids[0], ids[1]}); },
         Refusal{Subject::Scenario, Cause::Changed, "Base"}, {"A@0=111", "B@1=222", "C@2=5"}, both},
        {"tabs reordered after the other copy reordered them",
         [this](Sql::Connection &o) { VS::moveScenario(o, package, {base, high}, 1, 0); },
         [this] { VS::moveScenario(*db(), package, {base, high}, 0, 1); },
         Refusal{Subject::PackageScenarios, Cause::Changed, ""}, asLoaded, {"High@0", "Base@1"}},
        // The scenario the user chose goes; the others keep the order the other copy gave them.
        {"deleted after the other copy reordered the tabs",
         [this](Sql::Connection &o) {
             // Third goes to the front, so Base's stored order no longer matches what this window
             // loaded. The delete still removes Base and closes the gap.
             const qint32 third = VS::createScenario(o, QStringLiteral("Third"), package, 0, 2);
             VS::moveScenario(o, package, {base, high, third}, 2, 0);
         },
         [this] { VS::deleteScenario(*db(), shown()); }, std::nullopt, {}, {"Third@0", "High@1"}},
        // Nothing changed meanwhile: each write is stored.
        {"control: volume", nothing, [this] { VS::setQuoteVolume(*db(), shown(), ids[1], 5); }, std::nullopt,
         {"A@0=111", "B@1=5"}, both},
        {"control: add and move",
         nothing,
         [this] {
             // C goes in at order 2 and then moves to the top, so A and B shift down by one.
             VS::addQuotes(*db(), shown(), {ids[2]}, 9);
             VS::moveQuote(*db(), shown(), ids[2], 2, VS::Move::ToTop);
         },
         std::nullopt, {"C@0=9", "A@1=111", "B@2=222"}, both},
        {"control: rename, reorder, add a scenario",
         nothing,
         [this] {
             // The rename, the reorder and the new scenario follow each other on one connection.
             // Order 2 is the next free position after Peak and High.
             VS::updateScenario(*db(), shown(), QStringLiteral("Peak"), 5);
             VS::moveScenario(*db(), package, {base, high}, 0, 1);
             VS::createScenario(*db(), QStringLiteral("New Volume2"), package, 0, 2);
         },
         std::nullopt, asLoaded, {"High@0", "Peak@1", "New Volume2@2"}},
        {"control: remove all, delete",
         nothing,
         [this] {
             // The ids are given in the reverse of their stored order and are still accepted.
             VS::removeAllQuotes(*db(), shown(), {ids[1], ids[0]});
             // Base has just been emptied but keeps the name that `shown` reports, so the delete
             // is stored.
             VS::deleteScenario(*db(), shown());
         },
         std::nullopt, {}, highOnly},
    };
    for (const TwoCopiesCase &c : cases) {
        SCOPED_TRACE(c.what);
        // One case deletes the package. Putting it back with the same id keeps the later cases
        // working, and OR IGNORE leaves it alone where it still exists.
        db()->exec(QStringLiteral("INSERT OR IGNORE INTO Package (Pack_ID, Pack_Name, Pack_Description) "
                                  "VALUES (:p, 'Family', 'range')"),
                   {{QStringLiteral(":p"), package}});
        SetUpScenarios();
        // The other copy acts first, so this copy's write runs on a picture that is now out of
        // date.
        c.meanwhile(*other);
        if (c.refused) {
            try {
                c.write();
                // A non-fatal failure, so the stored rows are still checked when a write was
                // wrongly accepted.
                ADD_FAILURE() << "not refused";
            } catch (const StaleWrite &e) {
                EXPECT_EQ(e.subject(), c.refused->subject);
                EXPECT_EQ(e.cause(), c.refused->cause);
                EXPECT_EQ(e.name(), QLatin1String(c.refused->name));
            }
        } else {
            c.write();
        }
        EXPECT_EQ(stored(base), c.base);
        EXPECT_EQ(scenarios(package), c.scenarios);
        // Never a quote row without its scenario, nor a quote twice in one.
        EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM VolumeQuotes WHERE VQ_VolumeID NOT IN "
                                              "(SELECT VolumeID FROM Volumes)"))
                      .toInt(),
                  0);
        // No pair of scenario and quote appears twice.
        EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM VolumeQuotes "
                                              "GROUP BY VQ_VolumeID, VQ_QuoteSetupID HAVING COUNT(*) > 1)"))
                      .toInt(),
                  0);
    }
}
