/*
 * Tests how RateTable reads and sets dated rate values, each test on the database that
 * makeDatabase opens. The fixture writes variables and periods with plain SQL. chain() reads a
 * variable's periods back as text in start order, and entry() picks a variable's row from
 * readRates on a date. The tests check which period is valid on a date, and how setValue splits or
 * changes periods while the other variables' rows stay as they were. They also check that a
 * refused insert leaves the periods as stored, and how setValue treats entries read before another
 * write or before a variable was deleted or retyped.
 */
#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/model/RateTable.h"
#include "support/TempEnv.h"

namespace {

// One period row to insert: the start date, the end date and the value stored for it.
struct Period
{
    const char *from;
    const char *to; // nullptr: NULL
    double value;
};

class RateTableTest : public TempEnvTest
{
protected:
    // The base SetUp runs first. Every helper below then works on the database reached through
    // db().
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }
    // Inserts a variable with the description name + " rate" and returns the id of the new row.
    // Type 0 is the default; the read test shows that types 1 and 2 are not listed by readRates.
    qint32 addVariable(const QString &name, int type = 0)
    {
        db()->exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) "
                   "VALUES (:n, :d, :t)",
                   {{"n", name}, {"d", name + " rate"}, {"t", type}});
        // The id is read right after the insert, so it is the id of this variable's row.
        return qint32(db()->lastInsertId());
    }
    // Inserts one row per period. A nullptr end binds a null QVariant, so the column holds NULL,
    // while "" stores an empty string; the cases use both so that both open-end forms are covered.
    void addPeriods(qint32 var, const std::vector<Period> &periods)
    {
        for (const Period &p : periods)
            db()->exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                       "VariableTableVarID, VariableTableVarValue) VALUES (:f, :t, :v, :x)",
                       {{"f", p.from}, {"t", p.to ? QVariant(p.to) : QVariant()}, {"v", var}, {"x", p.value}});
    }
    // "from..to=value" per period in start order; an open end shows as nothing after "..".
    QStringList chain(qint32 var)
    {
        QStringList out;
        for (const QVariantList &r : db()->rows("SELECT VariableTableDateFrom, VariableTableDateTo, "
                                                "VariableTableVarValue, typeof(VariableTableVarValue) "
                                                "FROM VariableTable WHERE VariableTableVarID=:v "
                                                "ORDER BY VariableTableDateFrom",
                                                {{"v", var}})) {
            EXPECT_EQ(r[3].toString(), "real"); // stored as an SQL number in every locale
            // The two dates fill %1 and %2, then the value fills %3. For example, {2024-03-01,
            // NULL, 10} reads as "2024-03-01..=10", because a NULL end gives an empty string.
            out << QStringLiteral("%1..%2=%3").arg(r[0].toString(), r[1].toString()).arg(r[2].toDouble());
        }
        return out;
    }
    // Returns the variable's row as readRates lists it on the date. If the variable is not listed,
    // the test is marked failed and a default TRateData comes back.
    TRateData entry(qint32 var, const QString &date)
    {
        for (const TRateData &r : RateTable::readRates(*db(), date))
            if (r.VariableID == var)
                return r;
        ADD_FAILURE() << "variable not listed";
        return {};
    }
};

} // namespace

TEST_F(RateTableTest, ReadListsRateVariablesByCharacterCodeWithThePeriodValidOnTheDate)
{
    // Only Zeta and alpha are type 0; "manual" (type 1) and "sum" (type 2) must not be listed,
    // which is why the size below is 2.
    const qint32 zeta = addVariable("Zeta");
    const qint32 alpha = addVariable("alpha");
    addVariable("manual", 1);
    addVariable("sum", 2);
    // Zeta's first period ends on 2024-03-01, the same day the second, open period starts.
    addPeriods(zeta, {{"2024-01-01", "2024-03-01", 5}, {"2024-03-01", nullptr, 7.25}});

    const QVector<TRateData> onEndDay = RateTable::readRates(*db(), "2024-03-01");
    ASSERT_EQ(onEndDay.size(), 2);
    EXPECT_EQ(onEndDay[0].VariableName, "Zeta"); // capitals before small letters
    EXPECT_EQ(onEndDay[0].Value, 7.25);          // the end day belongs to the next period
    EXPECT_EQ(onEndDay[0].DateFrom, "2024-03-01");
    EXPECT_EQ(onEndDay[0].DateTo, "");           // NULL end read as open
    EXPECT_FALSE(onEndDay[0].ValueIsNull);
    // alpha has no periods at all, so its entry carries no value and no period id.
    EXPECT_EQ(onEndDay[1].VariableID, alpha);
    EXPECT_TRUE(onEndDay[1].ValueIsNull);
    EXPECT_EQ(onEndDay[1].VariableTableID, 0);

    // 2024-02-29 lies inside [2024-01-01, 2024-03-01), so the first period's 5 applies.
    EXPECT_EQ(entry(zeta, "2024-02-29").Value, 5);
    EXPECT_TRUE(entry(zeta, "2023-12-31").ValueIsNull); // before the earliest start
}

// Each case stores the periods in before, sets a value on the date through the entry listed on
// that date, and compares the stored chain with after.
TEST_F(RateTableTest, SettingAValueKeepsOneChain)
{
    struct Case
    {
        const char *what;
        std::vector<Period> before;
        const char *date;
        double value;
        QStringList after;
    };
    const Case cases[] = {
        {"first period of a variable", {}, "2024-05-01", 3.5, {"2024-05-01..=3.5"}},
        {"before the earliest start closes the gap",
         {{"2024-03-01", "", 10}},
         "2024-01-15", 8,
         {"2024-01-15..2024-03-01=8", "2024-03-01..=10"}},
        {"on a period's start day only the value changes",
         {{"2024-01-01", "2024-03-01", 5}, {"2024-03-01", "", 10}},
         "2024-03-01", 11,
         {"2024-01-01..2024-03-01=5", "2024-03-01..=11"}},
        {"inside the open period splits it",
         {{"2024-03-01", "", 10}},
         "2024-06-01", 12,
         {"2024-03-01..2024-06-01=10", "2024-06-01..=12"}},
        {"inside a closed period splits it",
         {{"2024-01-01", "2024-03-01", 5}, {"2024-03-01", "", 10}},
         "2024-02-01", 6,
         {"2024-01-01..2024-02-01=5", "2024-02-01..2024-03-01=6", "2024-03-01..=10"}},
        {"on a period's end day the next period is the valid one",
         {{"2024-01-01", "2024-03-01", 5}, {"2024-03-01", "2024-04-01", 10}, {"2024-04-01", "", 20}},
         "2024-04-01", 21,
         {"2024-01-01..2024-03-01=5", "2024-03-01..2024-04-01=10", "2024-04-01..=21"}},
        {"NULL open end is split like an empty one",
         {{"2024-03-01", nullptr, 10}},
         "2024-03-02", 0.125,
         {"2024-03-01..2024-03-02=10", "2024-03-02..=0.125"}},
    };
    // Each case uses a new variable named after its description, so earlier cases' rows do not
    // interfere.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 var = addVariable(QString::fromLatin1(c.what));
        // A second variable with one open period must come out unchanged, which shows that
        // setValue touches only the variable of the entry.
        const qint32 other = addVariable(QString::fromLatin1(c.what) + " other");
        addPeriods(var, c.before);
        addPeriods(other, {{"2000-01-01", "", 1}});
        // The entry is read on the same date just before the write, so it matches what is stored.
        RateTable::setValue(*db(), entry(var, c.date), c.date, c.value);
        EXPECT_EQ(chain(var), c.after);
        EXPECT_EQ(chain(other), QStringList{"2000-01-01..=1"});
        // Read back on the date, the new value is the valid one.
        EXPECT_EQ(entry(var, c.date).Value, c.value);
    }
}

TEST_F(RateTableTest, AFailedSplitLeavesThePeriodWhole)
{
    const qint32 var = addVariable("Labour");
    addPeriods(var, {{"2024-03-01", "", 10}});
    // The entry is read before the trigger exists, so reading works normally.
    const TRateData e = entry(var, "2024-06-01");
    {
        // Every insert into VariableTable now aborts with the given message. Splitting the open
        // period needs an insert, so the split cannot complete.
        db()->exec("CREATE TRIGGER refuse BEFORE INSERT ON VariableTable "
                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }
    try {
        RateTable::setValue(*db(), e, "2024-06-01", 12);
        FAIL() << "expected an error";
    } catch (const Sql::Error &err) {
        // The trigger's message reaches the caller inside Sql::Error.
        EXPECT_TRUE(err.message().contains("disk is full"));
    }
    // The chain equals the one stored before, so nothing setValue did before the refused insert is
    // kept.
    EXPECT_EQ(chain(var), QStringList{"2024-03-01..=10"});
}

TEST_F(RateTableTest, AValueSetThroughAStaleListKeepsTheChainAsStoredMeanwhile)
{
    // The window listed the rates; another window then set values of the same variable. The
    // stale entry's period is no longer the one valid on the date.
    struct Case
    {
        const char *what;
        std::vector<Period> before;
        const char *listedOn;              // the stale window's date and value
        double value;
        const char *otherDate;             // what the other window stored meanwhile
        double otherValue;
        QStringList after;
    };
    // First case: the stale entry listed on 06-01 is the open period from 03-01. The other write
    // at 09-01 splits it first, so the stale write splits 03-01..09-01 instead. Second case: 01-15
    // was uncovered when listed, but 01-01..03-01=7 now covers it, so that period is split. Third
    // case: a period now starts on 06-01, so only its value changes.
    const Case cases[] = {
        {"the open period was split later on", {{"2024-03-01", "", 10}}, "2024-06-01", 12,
         "2024-09-01", 15,
         {"2024-03-01..2024-06-01=10", "2024-06-01..2024-09-01=12", "2024-09-01..=15"}},
        {"a period now starts before the date listed as uncovered", {{"2024-03-01", "", 10}},
         "2024-01-15", 8, "2024-01-01", 7,
         {"2024-01-01..2024-01-15=7", "2024-01-15..2024-03-01=8", "2024-03-01..=10"}},
        {"the period now starts on the date", {{"2024-03-01", "", 10}}, "2024-06-01", 12,
         "2024-06-01", 11, {"2024-03-01..2024-06-01=10", "2024-06-01..=12"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint32 var = addVariable(QString::fromLatin1(c.what));
        addPeriods(var, c.before);
        // The stale entry is read before the other write.
        const TRateData stale = entry(var, c.listedOn);
        // The other write uses an entry read just before it, so it matches what is stored at that
        // moment.
        RateTable::setValue(*db(), entry(var, c.otherDate), c.otherDate, c.otherValue);
        RateTable::setValue(*db(), stale, c.listedOn, c.value);
        EXPECT_EQ(chain(var), c.after);
    }

    // A variable deleted, or made a manual-entry one, meanwhile gets no period.
    const qint32 gone = addVariable("Gone");
    const qint32 manual = addVariable("Now manual");
    const TRateData staleGone = entry(gone, "2024-06-01");
    const TRateData staleManual = entry(manual, "2024-06-01");
    db()->exec("DELETE FROM Variables WHERE VariableID=:v", {{"v", gone}});
    db()->exec("UPDATE Variables SET VariableType=1 WHERE VariableID=:v", {{"v", manual}});
    EXPECT_THROW(RateTable::setValue(*db(), staleGone, "2024-06-01", 1), StaleWrite);
    EXPECT_THROW(RateTable::setValue(*db(), staleManual, "2024-06-01", 1), StaleWrite);
    // Neither refused write left a period row behind.
    EXPECT_EQ(db()->scalar("SELECT COUNT(*) FROM VariableTable WHERE VariableTableVarID IN (:a, :b)",
                           {{"a", gone}, {"b", manual}})
                  .toInt(),
              0);
}
