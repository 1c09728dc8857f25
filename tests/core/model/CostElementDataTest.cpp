/*
 * Runs the cost element store against a fresh temporary database and checks three things. A
 * scripted run of appends, moves and removals keeps the stored orders running 1..N in the expected
 * name sequence after every step. Writes that a trigger aborts midway leave the orders as they
 * were. A reference from any of three other tables marks an element as in use and blocks its
 * removal. The fixture helpers read the table with raw SQL, so each assertion compares the store's
 * results with the stored rows rather than with the code under test.
 */
#include "core/app/Sql.h"
#include "core/model/CostElementData.h"
#include "support/TempEnv.h"

namespace {

class CostElementDataTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        // Each test starts from a newly made database with an empty cost element table; the first
        // test relies on this when it expects a highest order of 0.
        makeDatabase();
    }
    // Names by order; fails when the orders are not exactly 1..N.
    QStringList ordered()
    {
        QStringList names;
        int expect = 1;
        // Sorting by ID after order keeps the listing deterministic if two rows share an order, so
        // the running counter reports the first duplicate or gap by the name where it occurs.
        for (const QVariantList &r : db()->rows(QStringLiteral(
                 "SELECT CostElementOrder, CostElementName FROM CostElement ORDER BY CostElementOrder, CostElementID"))) {
            EXPECT_EQ(r[0].toInt(), expect++) << "order broken at " << r[1].toString().toStdString();
            names << r[1].toString();
        }
        return names;
    }
    qint64 id(const QString &name)
    {
        return db()->scalar(QStringLiteral("SELECT CostElementID FROM CostElement WHERE CostElementName=:n"),
                            {{QStringLiteral("n"), name}})
            .toLongLong();
    }
    // The element as a fresh list shows it.
    CostElements::Shown shown(const QString &name)
    {
        const QVariant order = db()->scalar(
            QStringLiteral("SELECT CostElementOrder FROM CostElement WHERE CostElementName=:n"),
            {{QStringLiteral("n"), name}});
        // Builds the row snapshot the move functions take, read from the current table so that it
        // matches what is stored.
        return {id(name), order.toInt(), name};
    }
};

TEST_F(CostElementDataTest, OrderStaysOneToNThroughEveryOperation)
{
    EXPECT_EQ(CostElements::maxOrder(*db()), 0);
    enum Op { Add, Up, Down, Remove };
    struct Step
    {
        Op op;
        QString name;
        bool moved; // for moves
        QString expected;
    } steps[] = {
        {Add, QStringLiteral("A"), true, QStringLiteral("A")},
        {Up, QStringLiteral("A"), false, QStringLiteral("A")},
        {Down, QStringLiteral("A"), false, QStringLiteral("A")},
        {Add, QStringLiteral("B"), true, QStringLiteral("A,B")},
        {Add, QStringLiteral("C"), true, QStringLiteral("A,B,C")},
        {Up, QStringLiteral("C"), true, QStringLiteral("A,C,B")},
        {Up, QStringLiteral("C"), true, QStringLiteral("C,A,B")},
        {Up, QStringLiteral("C"), false, QStringLiteral("C,A,B")},
        {Down, QStringLiteral("B"), false, QStringLiteral("C,A,B")},
        {Down, QStringLiteral("C"), true, QStringLiteral("A,C,B")},
        {Add, QStringLiteral("D"), true, QStringLiteral("A,C,B,D")},
        {Remove, QStringLiteral("C"), true, QStringLiteral("A,B,D")},
        {Remove, QStringLiteral("A"), true, QStringLiteral("B,D")},
        {Remove, QStringLiteral("D"), true, QStringLiteral("B")},
        {Remove, QStringLiteral("B"), true, QString()},
        {Add, QStringLiteral("E"), true, QStringLiteral("E")},
    };
    // Each step runs one operation and then compares the whole name sequence. For moves, moved is
    // the expected return: moving C up turns A,B,C into A,C,B and returns true, while moving the
    // first element up returns false and leaves the list unchanged.
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name.toStdString() + " -> " + s.expected.toStdString());
        switch (s.op) {
        case Add: CostElements::append(*db(), s.name); break;
        case Up: EXPECT_EQ(CostElements::moveUp(*db(), shown(s.name)), s.moved); break;
        case Down: EXPECT_EQ(CostElements::moveDown(*db(), shown(s.name)), s.moved); break;
        // Removing an element that nothing references is expected to return true; removing B, the
        // last one, leaves an empty list before E is appended to a table that starts again at
        // order 1.
        case Remove: EXPECT_TRUE(CostElements::removeUnused(*db(), id(s.name))); break;
        }
        EXPECT_EQ(ordered().join(QLatin1Char(',')), s.expected);
    }
    // Gone elements: nothing moves (the move is refused), nothing is deleted.
    EXPECT_THROW(CostElements::moveUp(*db(), {999, 1, QStringLiteral("Z")}), StaleWrite);
    EXPECT_THROW(CostElements::moveDown(*db(), {999, 1, QStringLiteral("Z")}), StaleWrite);
    EXPECT_TRUE(CostElements::removeUnused(*db(), 999));
    EXPECT_EQ(ordered(), QStringList{QStringLiteral("E")});
}

TEST_F(CostElementDataTest, FailedWritesLeaveTheOrderAsItWas)
{
    // Three elements at orders 1, 2 and 3; the trigger then aborts any update of B's order.
    for (const char *n : {"A", "B", "C"})
        CostElements::append(*db(), QString::fromLatin1(n));
    {
        // The second statement of a move or a delete fails.
        db()->exec(QStringLiteral("CREATE TRIGGER t BEFORE UPDATE OF CostElementOrder ON CostElement "
                                  "WHEN NEW.CostElementID = (SELECT CostElementID FROM CostElement WHERE CostElementName='B') "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    // Moving B up, moving A down past B and removing A each have to change B's order, so each of
    // the three hits the trigger and is expected to surface it as Sql::Error.
    EXPECT_THROW(CostElements::moveUp(*db(), shown(QStringLiteral("B"))), Sql::Error);
    EXPECT_THROW(CostElements::moveDown(*db(), shown(QStringLiteral("A"))), Sql::Error);
    EXPECT_THROW(CostElements::removeUnused(*db(), id(QStringLiteral("A"))), Sql::Error);
    // A,B,C after three failures means each operation acted as one unit: the statements that ran
    // before the aborted one left no trace.
    EXPECT_EQ(ordered().join(QLatin1Char(',')), QStringLiteral("A,B,C"));
}

TEST_F(CostElementDataTest, InUseByModelCellQuoteLineOrCalculatedSum)
{
    struct Case
    {
        const char *sql;
    } cases[] = {
        {"INSERT INTO ModelWC (ModelWCCostElement) VALUES (:id)"},
        {"INSERT INTO Quote (QuoteCEID) VALUES (:id)"},
        {"INSERT INTO CalcVariable (CalcVarCE) VALUES (:id)"},
    };
    for (const Case &c : cases) {
        // The SQL text doubles as the element name, which gives each case its own element and
        // labels any failure.
        const qint64 e = CostElements::append(*db(), QString::fromLatin1(c.sql));
        EXPECT_FALSE(CostElements::isCostExists(*db(), e));
        // A single referencing row in that table turns the element from unused to in use, and
        // removeUnused must then return false.
        db()->exec(QString::fromLatin1(c.sql), {{QStringLiteral("id"), e}});
        EXPECT_TRUE(CostElements::isCostExists(*db(), e)) << c.sql;
        EXPECT_FALSE(CostElements::removeUnused(*db(), e)) << c.sql;
    }
}

} // namespace
