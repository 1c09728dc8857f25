#include "core/app/Sql.h"
#include "core/app/Failure.h"
#include "core/quotes/VolumeScenarios.h"
#include "support/ScenarioFixture.h"

namespace VS = VolumeScenarios;

namespace {

// Quotes A to E in the package; scenario "Base" holds them at orders 0 to 4 with volume 10.
class VolumeScenariosTest : public ScenarioFixture
{
protected:
    void SetUp() override
    {
        ScenarioFixture::SetUp();
        ids = addQuotes(package, {"A", "B", "C", "D", "E"});
        base = addScenario(package, QStringLiteral("Base"), 0);
    }
    void fill() { VS::addQuotes(*db(), base, ids, 10); }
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
    EXPECT_EQ(VS::maxQuoteOrder(*db(), base), -1);

    VS::addQuotes(*db(), base, offered, 1000);
    EXPECT_EQ(stored(base), QStringList({"A@0=1000", "B@1=1000", "C@2=1000", "D@3=1000", "E@4=1000"}));
    EXPECT_TRUE(VS::quotesNotInScenario(*db(), package, base).isEmpty());
    EXPECT_EQ(VS::maxQuoteOrder(*db(), base), 4);

    // Later quotes go after the last one.
    const qint32 f = addQuotes(package, {"F"}).first();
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
    VS::addQuotes(*db(), other, {ids[1]}, 5);

    // A quote of a second scenario is still offered to the first; quotes of other packages never.
    EXPECT_EQ(names(VS::quotesNotInScenario(*db(), package, base)),
              QStringList({"A : d", "B : d", "C : d", "D : d", "E : d"}));
    EXPECT_EQ(names(VS::quotesNotInScenario(*db(), package, other)),
              QStringList({"A : d", "C : d", "D : d", "E : d"}));
    EXPECT_TRUE(VS::quotesInScenario(*db(), base).isEmpty());

    // Two scenarios on one position (a damaged file) still show each its own quotes.
    db()->exec(QStringLiteral("UPDATE Volumes SET VolumeOrder=0"));
    EXPECT_TRUE(VS::quotesInScenario(*db(), base).isEmpty());
    EXPECT_EQ(names(VS::quotesInScenario(*db(), other)), QStringList({"B : d"}));
}

TEST_F(VolumeScenariosTest, RemovingAQuoteClosesTheGap)
{
    VS::addQuotes(*db(), base, ids.mid(0, 4), 10);
    VS::removeQuote(*db(), base, ids[1], 1);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=10", "D@2=10"}));
    // A quote no longer there changes nothing.
    VS::removeQuote(*db(), base, ids[1], 0);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=10", "D@2=10"}));

    VS::setQuoteVolume(*db(), base, 1, 7.25);
    EXPECT_EQ(stored(base), QStringList({"A@0=10", "C@1=7.25", "D@2=10"}));

    const qint32 other = addScenario(package, QStringLiteral("Other"), 1);
    VS::addQuotes(*db(), other, {ids[0]}, 1);
    VS::removeAllQuotes(*db(), base);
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
    const Case cases[] = {
        {VS::Move::ToTop, 2, "CABDE", 0},
        {VS::Move::ToTop, 0, "ABCDE", 0},
        {VS::Move::ToBottom, 1, "ACDEB", 4},
        {VS::Move::ToBottom, 4, "ABCDE", 4},
        {VS::Move::Up, 2, "ACBDE", 1},
        {VS::Move::Up, 0, "ABCDE", 0},
        {VS::Move::Down, 0, "BACDE", 1},
        {VS::Move::Down, 4, "ABCDE", 4},
        {VS::Move::Down, 7, "ABCDE", 7},
    };
    for (const Case &c : cases) {
        VS::removeAllQuotes(*db(), base);
        fill();
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(VS::moveQuote(*db(), base, c.order, c.move), c.newOrder);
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
    EXPECT_THROW(VS::moveQuote(*db(), base, 3, VS::Move::ToBottom), Failure);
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
    EXPECT_THROW(VS::deleteScenario(*db(), base, {other, last}), Failure);
    EXPECT_EQ(scenarios(package), QStringList({"Base@0", "Other@1", "Last@2"}));
    EXPECT_EQ(stored(base).size(), 5);
    db()->exec(QStringLiteral("DROP TRIGGER refuse"));

    VS::deleteScenario(*db(), base, {other, last});
    EXPECT_EQ(scenarios(package), QStringList({"Other@0", "Last@1"}));
    EXPECT_TRUE(stored(base).isEmpty());
    EXPECT_EQ(stored(other), QStringList({"A@0=3"}));
    EXPECT_EQ(count("QuoteSetup"), 5);
}

TEST_F(VolumeScenariosTest, ScenariosAreCreatedRenamedAndRenumberedAllOrNone)
{
    const qint32 second = addScenario(package, QStringLiteral("Second"), 1, 250);
    const qint32 third = addScenario(package, QStringLiteral("Third"), 2);
    VS::updateScenario(*db(), second, QStringLiteral("It's \"2\""), 0.5);
    const QVector<VS::Scenario> read = VS::scenariosOfPackage(*db(), package);
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].VolumeID, second);
    EXPECT_EQ(read[1].VolumeName, QStringLiteral("It's \"2\""));
    EXPECT_EQ(read[1].VolumeGenVolume, 0.5);
    EXPECT_TRUE(VS::scenariosOfPackage(*db(), addPackage(QStringLiteral("Empty"))).isEmpty());

    VS::renumberScenarios(*db(), {third, base, second});
    EXPECT_EQ(scenarios(package), QStringList({"Third@0", "Base@1", "It's \"2\"@2"}));

    // The last of the three writes fails: none of them stays.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Volumes WHEN NEW.VolumeID=%1 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END").arg(third));
    EXPECT_THROW(VS::renumberScenarios(*db(), {base, second, third}), Failure);
    EXPECT_EQ(scenarios(package), QStringList({"Third@0", "Base@1", "It's \"2\"@2"}));
}
