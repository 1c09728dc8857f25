/*
 * Tests TQuoteCreator, which turns a quote model into the ordered lines of one quote header in
 * table Quote. A model is centres ordered by ModelSWCOrder, cells ordered by ModelWCOrder with
 * formulas, and named sums linked through CalcVariable. The fixture writes these rows straight
 * into a fresh database and reads lines back as space-joined key strings, and SampleModel fixes
 * one two-centre model. The tests cover line order and types, regeneration that keeps typed values
 * by the key (header, centre, cost element, variable) while emptying totals and price, one commit
 * per generation with rollback on failure, the model check, and agreement with LiteralGenerator, a
 * slow line-by-line writer run on a copy of the database. Each generation calls Init(model) before
 * SaveQuoteVariables(header, model).
 */
#include "core/model/buildquote.h"

#include "core/app/Sql.h"
#include "support/TempEnv.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <memory>
#include <random>

namespace {

// A small model written straight into a fresh database, so each test states only its shape.
class QuoteCreatorTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }

    // Runs the statement and returns the new row id narrowed to qint32; callers that need no id
    // ignore it.
    qint32 insert(const QString &sql, const QVariantMap &params)
    {
        db()->exec(sql, params);
        return qint32(db()->lastInsertId());
    }
    qint32 centre(const QString &name)
    {
        return insert(QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)"), {{"n", name}});
    }
    qint32 costElement(const QString &name)
    {
        return insert(QStringLiteral("INSERT INTO CostElement (CostElementName) VALUES (:n)"),
                      {{"n", name}});
    }
    // The name is bound to both VariableName and VariableDescription; type 2 is what the sums of
    // these tests use.
    qint32 variable(const QString &name, int type)
    {
        return insert(QStringLiteral("INSERT INTO Variables (VariableName, VariableDescription, "
                                     "VariableType) VALUES (:n, :n, :t)"),
                      {{"n", name}, {"t", type}});
    }
    qint32 model()
    {
        return insert(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelCurrency) VALUES "
                                     "('M', 'EUR')"),
                      {});
    }
    // The order given here, not the insertion order, decides where the centre's lines fall.
    void addCentre(qint32 m, qint32 wc, int order)
    {
        insert(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, "
                              "ModelSWCOrder) VALUES (:m, :wc, :o)"),
               {{"m", m}, {"wc", wc}, {"o", order}});
    }
    // The formula is a QVariant so that a test can store NULL; adder fills ModelWCisAdder and
    // defaults to true.
    qint32 cell(qint32 m, qint32 wc, qint32 ce, int order, const QVariant &formula, bool adder = true)
    {
        return insert(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, "
                                     "ModelWCCostElement, ModelWCFormula, ModelWCOrder, "
                                     "ModelWCisAdder) VALUES (:m, :wc, :ce, :f, :o, :a)"),
                      {{"m", m}, {"wc", wc}, {"ce", ce}, {"f", formula}, {"o", order}, {"a", adder}});
    }
    // A ce of -1 links the sum to the whole centre and names its total line; any other ce names
    // that cell's result line.
    void sum(qint32 var, qint32 m, qint32 wc, qint32 ce)
    {
        insert(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, "
                              "CalcVarCE) VALUES (:v, :m, :wc, :ce)"),
               {{"v", var}, {"m", m}, {"wc", wc}, {"ce", ce}});
    }
    // Returns the QuoteSetup id that generated lines carry as QuoteSetupID.
    qint32 header(qint32 m)
    {
        return insert(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date, "
                                     "QS_Package) VALUES ('Q', :m, '2026-01-01', -1)"),
                      {{"m", m}});
    }

    // The lines of a header in QuoteOrder, as "wc ce var name type adder".
    QStringList lines(qint32 setup)
    {
        // Fields come in select order, wc ce var name type adder, each through QVariant::toString.
        QStringList out;
        for (const QVariantList &r : db()->rows(
                 QStringLiteral("SELECT QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
                                "QuoteVarType, QuoteAdder FROM Quote WHERE QuoteSetupID=:s "
                                "ORDER BY QuoteOrder"),
                 {{"s", setup}})) {
            QStringList f;
            for (const QVariant &v : r)
                f << v.toString();
            out << f.join(QLatin1Char(' '));
        }
        return out;
    }
    // Used to check that QuoteOrder is renumbered from 1 with no gaps after every generation.
    QStringList orders(qint32 setup)
    {
        QStringList out;
        for (const QVariantList &r : db()->rows(QStringLiteral("SELECT QuoteOrder FROM Quote WHERE "
                                                             "QuoteSetupID=:s ORDER BY QuoteOrder"),
                                              {{"s", setup}}))
            out << r.at(0).toString();
        return out;
    }
    // Every column of every line, for comparing a whole table before and after.
    QVector<QVariantList> table() { return table(*db()); }
    // Ordered by QuoteID and over every column and every header, so equal results mean equal ids
    // and equal values throughout the table.
    static QVector<QVariantList> table(Sql::Connection &c)
    {
        return c.rows(QStringLiteral("SELECT * FROM Quote ORDER BY QuoteID"));
    }
    // SQLite's file change counter: one step per committed write transaction.
    quint32 commits()
    {
        QFile f(db()->fileName());
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        // Bytes 24 to 27 of the SQLite header hold the counter big-endian; bytes 0, 0, 1, 2 would
        // give 258. A file that cannot be opened yields 0.
        const QByteArray h = f.read(28);
        return (quint32(quint8(h[24])) << 24) | (quint32(quint8(h[25])) << 16)
            | (quint32(quint8(h[26])) << 8) | quint32(quint8(h[27]));
    }
    // Builds the same space-joined form as lines() from expected values, so an id and its text
    // compare equal.
    static QString line(std::initializer_list<QVariant> fields)
    {
        QStringList f;
        for (const QVariant &v : fields)
            f << v.toString();
        return f.join(QLatin1Char(' '));
    }
};

// Centres A (cells a1, a2) and B (cell b1): rate x, manual y, sum S, missing z; a2 carries the
// named sum Cost2 and centre B the named sum BSum.
struct SampleModel
{
    // A and B are centres, a1, a2 and b1 cost elements, x, y and S variables, cost2 and bsum sum
    // variables, m the model, and cellA1 to cellB1 the ModelWC ids that tests delete or edit.
    qint32 A, B, a1, a2, b1, x, y, S, cost2, bsum, m, cellA1, cellA2, cellB1;
};

} // namespace

class QuoteCreatorSample : public QuoteCreatorTest
{
protected:
    // Centre B and cell a2 are inserted before A and a1, so only the order columns can put A and
    // a1 first.
    void SetUp() override
    {
        QuoteCreatorTest::SetUp();
        SampleModel &s = sm;
        s.A = centre("A");
        s.B = centre("B");
        s.a1 = costElement("a1");
        s.a2 = costElement("a2");
        s.b1 = costElement("b1");
        s.x = variable("x", 0);
        s.y = variable("y", 1);
        s.S = variable("S", 2);
        s.cost2 = variable("Cost2", 2);
        s.bsum = variable("BSum", 2);
        s.m = model();
        addCentre(s.m, s.B, 2);
        addCentre(s.m, s.A, 1);
        // Cell a2 uses y, already used by a1, the missing z and the sum S, and its include flag is
        // off.
        s.cellA2 = cell(s.m, s.A, s.a2, 2, "[y]+[z]+{S}", false);
        s.cellA1 = cell(s.m, s.A, s.a1, 1, "[x]*[y]", true);
        s.cellB1 = cell(s.m, s.B, s.b1, 1, "[x]*2", true);
        // Cost2 names a2's result line; BSum, linked with ce -1, names B's total line.
        sum(s.cost2, s.m, s.A, s.a2);
        sum(s.bsum, s.m, s.B, -1);
    }
    // In A, a1 gets input lines x and y, then its result line named after the cost element with
    // key -1 and adder 1; a2 gets only z, since y already has a line in A and S is a sum, then its
    // result line keyed by Cost2; A has no centre sum, so its total is "A Total". B repeats x
    // because it is a new centre, and its total takes BSum's name and key; Price closes with every
    // key -1.
    QStringList expectedLines() const
    {
        const SampleModel &s = sm;
        return {line({s.A, s.a1, s.x, "x", 0, 0}),          line({s.A, s.a1, s.y, "y", 1, 0}),
                line({s.A, s.a1, -1, "a1", 3, 1}),          line({s.A, s.a2, -1, "z", -1, 0}),
                line({s.A, s.a2, s.cost2, "Cost2", 3, 0}), line({s.A, -1, -1, "A Total", 4, 0}),
                line({s.B, s.b1, s.x, "x", 0, 0}),          line({s.B, s.b1, -1, "b1", 3, 1}),
                line({s.B, -1, s.bsum, "BSum", 4, 0}),      line({-1, -1, -1, "Price", 5, 0})};
    }
    SampleModel sm;
};

TEST_F(QuoteCreatorSample, LinesInModelOrder)
{
    const qint32 h = header(sm.m);
    const quint32 before = commits();
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    // The whole generation is one write transaction: the counter moves by exactly one.
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(lines(h), expectedLines());
    EXPECT_EQ(orders(h), QString("1 2 3 4 5 6 7 8 9 10").split(' '));
    // A fresh generation leaves every value NULL, every QuoteOk zero and every QuoteLine NULL.
    EXPECT_EQ(db()->scalar("SELECT count(*) FROM Quote WHERE QuoteVariableValue IS NOT NULL OR "
                         "QuoteOk<>0 OR QuoteLine IS NOT NULL"),
              QVariant(qint64(0)));
    // The generation leaves the same variable list as reading it on its own.
    const QVector<TVariables> fromGeneration = qc.VarList;
    qc.getVariableList();
    ASSERT_EQ(fromGeneration.size(), qc.VarList.size());
    for (qsizetype i = 0; i < fromGeneration.size(); ++i) {
        const TVariables &a = fromGeneration[i], &b = qc.VarList[i];
        EXPECT_EQ(line({a.VariableID, a.VariableType, a.Token, a.ModelID, a.WCID, a.CEID}),
                  line({b.VariableID, b.VariableType, b.Token, b.ModelID, b.WCID, b.CEID}));
    }
}

TEST_F(QuoteCreatorTest, CellWithTwoSumsGetsItsLinesOnce)
{
    // Two sums linked to one cell make the generation query return the cell twice; its input
    // lines and its result line are still written once.
    const qint32 A = centre("A"), c = costElement("c"), m = model();
    const qint32 x = variable("x", 1), s1 = variable("S1", 2), s2 = variable("S2", 2);
    addCentre(m, A, 1);
    cell(m, A, c, 1, "[x]*2");
    sum(s1, m, A, c);
    sum(s2, m, A, c);
    const qint32 h = header(m);
    TQuoteCreator qc(*db());
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    const QStringList got = lines(h);
    // Input x, one result line, the total and the price: the two rows the sums cause for the cell
    // give no second result line and no second x.
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], line({A, c, x, "x", 1, 0}));
    // Which sum names the result line is left open, so either is accepted.
    EXPECT_TRUE(got[1] == line({A, c, s1, "S1", 3, 1}) || got[1] == line({A, c, s2, "S2", 3, 1}))
        << got[1].toStdString();
    EXPECT_EQ(got[2], line({A, -1, -1, "A Total", 4, 0}));
    // Only [x] is a token of the formula, so the variable list has one entry.
    EXPECT_EQ(qc.VarList.size(), 1);
}

TEST_F(QuoteCreatorTest, CostElementBackInItsCentreGetsEachInputLineOnce)
{
    // A cost element that comes back in its centre with another cell between: each variable
    // still has one input line, in the block of the first cell that uses it, and a value typed
    // into it survives every regeneration, also after the cells move.
    const qint32 A = centre("A"), e1 = costElement("E1"), e2 = costElement("E2"), m = model();
    for (const char *name : {"a", "b", "c"})
        variable(name, 1);
    addCentre(m, A, 1);
    struct Case
    {
        const char *name;
        const char *f1, *f2, *f3; // cells E1, E2, E1 in this order
        QStringList expected;     // line names in order, with the cost element of their key
    };
    // In the first case a is used by both E1 cells and its line sits in the first E1 block; in the
    // second, a appears only in the third cell, so its line comes after E2's block but still
    // carries E1 as cost element, since the key holds the cost element, not the cell.
    const Case cases[] = {
        {"same variable in both E1 cells", "[a]*2", "[b]", "[a]*3",
         {"a E1", "E1 E1", "b E2", "E2 E2", "E1 E1", "A Total -", "Price -"}},
        {"a variable first used in the second E1 cell", "[b]", "[c]", "[a]",
         {"b E1", "E1 E1", "c E2", "E2 E2", "a E1", "E1 E1", "A Total -", "Price -"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case rebuilds the cells of the same model but takes a new header, so the lines of
        // one case cannot be claimed by the next.
        db()->exec("DELETE FROM ModelWC");
        const qint32 first = cell(m, A, e1, 1, k.f1);
        cell(m, A, e2, 2, k.f2);
        const qint32 third = cell(m, A, e1, 3, k.f3);
        const qint32 h = header(m);
        TQuoteCreator qc(*db());
        qc.Init(m);
        ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
        auto names = [&] {
            QStringList out;
            for (const QVariantList &r :
                 db()->rows("SELECT QuoteVariableName, ifnull(CostElementName, '-') FROM Quote "
                          "LEFT JOIN CostElement ON QuoteCEID=CostElementID WHERE "
                          "QuoteSetupID=:h ORDER BY QuoteOrder",
                          {{"h", h}}))
                out << r[0].toString() + ' ' + r[1].toString();
            return out;
        };
        EXPECT_EQ(names(), k.expected);
        // Gives each manual line a value of ten times its variable id, so a value that moved to
        // another key would show up.
        db()->exec("UPDATE Quote SET QuoteVariableValue=QuoteVariable*10 WHERE QuoteVarType=1");
        auto typed = [&] {
            QStringList out;
            for (const QVariantList &r :
                 db()->rows("SELECT QuoteVariableName, QuoteVariableValue FROM Quote WHERE "
                          "QuoteSetupID=:h AND QuoteVarType=1 ORDER BY QuoteVariableName",
                          {{"h", h}}))
                out << r[0].toString() + '=' + r[1].toString();
            return out;
        };
        const QStringList values = typed();
        // Two regenerations in a row must leave names and values as they are.
        ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
        ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
        EXPECT_EQ(names(), k.expected);
        EXPECT_EQ(typed(), values);
        // The second E1 cell moves to the front: the E1 cells stand together and the lines
        // keep their keys, so their values.
        db()->exec("UPDATE ModelWC SET ModelWCOrder=0 WHERE ModelWCID=:id", {{"id", third}});
        ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
        EXPECT_EQ(typed(), values);
        // Order 4 then puts the first cell last, with the same keys once more.
        db()->exec("UPDATE ModelWC SET ModelWCOrder=4 WHERE ModelWCID=:id", {{"id", first}});
        ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
        EXPECT_EQ(typed(), values);
    }
}

TEST_F(QuoteCreatorSample, CheckAndVariableList)
{
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    EXPECT_TRUE(qc.checkQuoteModel());
    // One entry per cell in model order; none is an error, and the missing z does not make one.
    ASSERT_EQ(qc.ErrorList.size(), 3);
    const QString names[] = {"A a1", "A a2", "B b1"};
    for (int i = 0; i < 3; ++i) {
        const TQuoteErrorList &e = qc.ErrorList.at(i);
        EXPECT_EQ(e.WCName + ' ' + e.CEName, names[i]);
        EXPECT_FALSE(e.IsError);
        EXPECT_EQ(e.ErrorKind, 0);
    }
    EXPECT_EQ(qc.ErrorList.at(2).WCID, sm.B);
    EXPECT_EQ(qc.ErrorList.at(2).CEID, sm.b1);

    qc.getVariableList();
    QStringList got;
    for (const TVariables &v : std::as_const(qc.VarList))
        got << line({v.VariableID, v.VariableType, v.Token, v.ModelID, v.WCID, v.CEID});
    // [y] in a2 has no entry of its own because A already lists it under a1; the missing z gets id
    // and type -1; B lists x again for its own centre.
    EXPECT_EQ(got, QStringList({line({sm.x, 0, "[x]", sm.m, sm.A, sm.a1}),
                                line({sm.y, 1, "[y]", sm.m, sm.A, sm.a1}),
                                line({-1, -1, "[z]", sm.m, sm.A, sm.a2}),
                                line({sm.S, 2, "{S}", sm.m, sm.A, sm.a2}),
                                line({sm.x, 0, "[x]", sm.m, sm.B, sm.b1})}));
    // Duplicates are found per centre and by exact token: braces instead of brackets, another case
    // or another centre give false.
    EXPECT_TRUE(qc.checkDuplicate(sm.A, "[y]"));
    EXPECT_FALSE(qc.checkDuplicate(sm.A, "{y}"));
    EXPECT_FALSE(qc.checkDuplicate(sm.A, "[Y]"));
    EXPECT_FALSE(qc.checkDuplicate(sm.B, "[y]"));
}

TEST_F(QuoteCreatorSample, RegenerationKeepsTypedValuesAndResetsTotals)
{
    const qint32 h = header(sm.m);
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    // Every line gets a distinct value and QuoteOk 1 before the regeneration.
    db()->exec("UPDATE Quote SET QuoteVariableValue=QuoteID*1.5, QuoteOk=1");
    const auto before = table();

    // Unchanged model: the same lines, input and result values kept, totals and price reset.
    const quint32 c0 = commits();
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    EXPECT_EQ(commits(), c0 + 1);
    EXPECT_EQ(lines(h), expectedLines());
    const auto after = table();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        // Columns by position in SELECT *, as this test reads them: 0 QuoteID, 6 name, 7 value, 8
        // type, 10 QuoteOk.
        const int type = after[i][8].toInt();
        SCOPED_TRACE(after[i][6].toString().toStdString());
        EXPECT_EQ(after[i][0], before[i][0]); // same QuoteID
        // Totals (4) and price (5) are emptied on every regeneration, while input and result lines
        // keep value and QuoteOk.
        if (type == 4 || type == 5) {
            EXPECT_TRUE(after[i][7].isNull());
        } else {
            EXPECT_EQ(after[i][7], before[i][7]);
            EXPECT_EQ(after[i][10], QVariant(qint64(1)));
        }
    }

    // Cell a1 removed, b1 given a named sum, a new cell a3 in A using x and y.
    db()->exec("DELETE FROM ModelWC WHERE ModelWCID=:id", {{"id", sm.cellA1}});
    const qint32 bcost = variable("BCost", 2);
    sum(bcost, sm.m, sm.B, sm.b1);
    const qint32 a3 = costElement("a3");
    cell(sm.m, sm.A, a3, 3, "[x]+[y]", true);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    EXPECT_EQ(lines(h),
              QStringList({line({sm.A, sm.a2, sm.y, "y", 1, 0}), line({sm.A, sm.a2, -1, "z", -1, 0}),
                           line({sm.A, sm.a2, sm.cost2, "Cost2", 3, 0}),
                           line({sm.A, a3, sm.x, "x", 0, 0}), line({sm.A, a3, -1, "a3", 3, 1}),
                           line({sm.A, -1, -1, "A Total", 4, 0}), line({sm.B, sm.b1, sm.x, "x", 0, 0}),
                           line({sm.B, sm.b1, bcost, "BCost", 3, 1}),
                           line({sm.B, -1, sm.bsum, "BSum", 4, 0}), line({-1, -1, -1, "Price", 5, 0})}));
    EXPECT_EQ(orders(h), QString("1 2 3 4 5 6 7 8 9 10").split(' '));
    // Lines attached elsewhere now (y moved from a1 to a2) and new keys start empty; z, Cost2
    // and B's x keep their values; nothing of a1 is left.
    const auto values = db()->rows("SELECT QuoteVariableName, QuoteVariableValue IS NULL FROM Quote "
                                 "ORDER BY QuoteOrder");
    QStringList empty;
    for (const QVariantList &r : values)
        if (r[1].toInt())
            empty << r[0].toString();
    // BSum and Price are on the list because totals and price are emptied; z, Cost2 and B's x kept
    // their keys and values.
    EXPECT_EQ(empty, QStringList({"y", "x", "a3", "A Total", "BCost", "BSum", "Price"}));
    // Old lines whose keys no generated line claims are deleted, so nothing keyed by a1 remains.
    EXPECT_EQ(db()->scalar("SELECT count(*) FROM Quote WHERE QuoteCEID=:ce", {{"ce", sm.a1}}),
              QVariant(qint64(0)));
}

TEST_F(QuoteCreatorSample, FailedWriteLeavesThePreviousLines)
{
    const qint32 h = header(sm.m);
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    db()->exec("UPDATE Quote SET QuoteVariableValue=QuoteID, QuoteOk=1");
    // Cell a3 gives a result line named a3 that does not exist yet, so its insert aborts after
    // earlier lines in the same run were already updated.
    db()->exec("CREATE TRIGGER boom BEFORE INSERT ON Quote WHEN NEW.QuoteVariableName='a3' "
             "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    const auto before = table();
    // A model change that updates, inserts and deletes; the insert of a3 fails mid-way.
    db()->exec("DELETE FROM ModelWC WHERE ModelWCID=:id", {{"id", sm.cellA1}});
    // The formula [w] adds a missing-variable line too, so the run mixes updates, inserts and the
    // deletion of a1's lines.
    cell(sm.m, sm.A, costElement("a3"), 3, "[w]", true);
    const quint32 c0 = commits();
    try {
        qc.SaveQuoteVariables(h, sm.m);
        FAIL() << "expected the write to fail";
    } catch (const Sql::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("disk on fire"));
    }
    // The table and the commit counter are as before: the updates made before the failing insert
    // were rolled back with it.
    EXPECT_EQ(table(), before);
    EXPECT_EQ(commits(), c0);
    // The connection was released: a later generation on the repaired database works.
    db()->exec("DROP TRIGGER boom");
    // Succeeds only if the failed run ended its transaction and left the connection usable.
    EXPECT_TRUE(qc.SaveQuoteVariables(h, sm.m));
}

TEST_F(QuoteCreatorSample, NoHeaderOrNoCellWritesNothing)
{
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    // A header id of -1 is refused with false.
    EXPECT_FALSE(qc.SaveQuoteVariables(-1, sm.m));
    const qint32 empty = model();
    addCentre(empty, sm.A, 1); // a centre without cost elements: no generation rows
    const qint32 h = header(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    const auto before = table();
    qc.Init(empty);
    // Model empty has a centre but no cells, so there are no rows to generate; the creator returns
    // false and the lines of header h, though made for another model, stay as they were.
    EXPECT_FALSE(qc.SaveQuoteVariables(h, empty));
    EXPECT_EQ(table(), before);
    // Nothing was ever written under header -1.
    EXPECT_EQ(db()->scalar("SELECT count(*) FROM Quote WHERE QuoteSetupID=-1"), QVariant(qint64(0)));
}

TEST_F(QuoteCreatorTest, IncompleteModels)
{
    const qint32 A = centre("A"), B = centre("B"), c = costElement("c"), d = costElement("d");
    struct Case
    {
        const char *name;
        QVariant formulaC, formulaD; // invalid: no such cell
        bool withB;
        bool complete;
        // One word per ErrorList entry, with "0" appended when the entry has CEID 0, which marks a
        // centre without cells.
        const char *errors; // per ErrorList entry: "ok"/"err" + CEID shape
    };
    const Case cases[] = {
        {"complete", "1", "2", false, true, "ok ok"},
        {"empty formula", "1", "", false, false, "ok err"},
        {"NULL formula", QVariant(QMetaType(QMetaType::QString)), "2", false, false, "err ok"},
        {"bad shape", "1+", "2", false, false, "err ok"},
        {"centre without cost element", "1", QVariant(), true, false, "ok err0"},
        {"missing variable is no error", "[nowhere]*2", "{nosum}", false, true, "ok ok"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const qint32 m = model();
        addCentre(m, A, 1);
        cell(m, A, c, 1, k.formulaC);
        if (k.formulaD.isValid())
            cell(m, A, d, 2, k.formulaD);
        if (k.withB)
            addCentre(m, B, 2);
        TQuoteCreator qc(*db());
        qc.Init(m);
        EXPECT_EQ(qc.checkQuoteModel(), k.complete);
        QStringList got;
        for (const TQuoteErrorList &e : std::as_const(qc.ErrorList)) {
            // ErrorKind is 1 for an error and 0 for an entry that is fine.
            EXPECT_EQ(e.ErrorKind, e.IsError ? 1 : 0);
            got << QString(e.IsError ? "err" : "ok") + (e.CEID == 0 ? "0" : "");
            if (e.CEID == 0) {
                EXPECT_TRUE(e.CEName.isEmpty());
                EXPECT_EQ(e.WCID, B);
                EXPECT_EQ(e.WCName, QStringLiteral("B"));
            }
        }
        EXPECT_EQ(got.join(' '), QString(k.errors));
    }
    TQuoteCreator none(*db());
    // A model id with no rows gives false and no entries at all.
    none.Init(12345);
    EXPECT_FALSE(none.checkQuoteModel());
    EXPECT_TRUE(none.ErrorList.isEmpty());
}

TEST_F(QuoteCreatorTest, SharedKeysClaimOnlyTheFirstLine)
{
    // Two missing variables and a result line without named sum share the keys (A, c, -1):
    // only the first existing line of those keys can be claimed, the others are made anew.
    const qint32 A = centre("A"), c = costElement("c"), m = model();
    addCentre(m, A, 1);
    cell(m, A, c, 1, "[m1]+[m2]");
    const qint32 h = header(m);
    TQuoteCreator qc(*db());
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    db()->exec("UPDATE Quote SET QuoteVariableValue=QuoteID");
    const auto firstIds = db()->rows("SELECT QuoteID FROM Quote ORDER BY QuoteOrder");
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    // m1, m2 and c's result line all have the key (A, c, -1); the total (A, -1, -1) and price (-1,
    // -1, -1) have keys of their own.
    EXPECT_EQ(lines(h), QStringList({line({A, c, -1, "m1", -1, 0}), line({A, c, -1, "m2", -1, 0}),
                                     line({A, c, -1, "c", 3, 1}), line({A, -1, -1, "A Total", 4, 0}),
                                     line({-1, -1, -1, "Price", 5, 0})}));
    const auto rows = db()->rows("SELECT QuoteID, QuoteVariableValue FROM Quote ORDER BY QuoteOrder");
    // m1 claims the line with the lowest QuoteID for the key; m2 and the result line find it taken
    // and are inserted, while the other two old lines of the key are deleted, which leaves five
    // lines in all.
    EXPECT_EQ(rows[0][0], firstIds[0][0]); // m1 kept its line and value
    EXPECT_EQ(rows[0][1], firstIds[0][0]);
    EXPECT_NE(rows[1][0], firstIds[1][0]); // m2 and the result line are new
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_NE(rows[2][0], firstIds[2][0]);
    EXPECT_EQ(rows[3][0], firstIds[3][0]); // total and price matched by their own keys
    EXPECT_EQ(rows[4][0], firstIds[4][0]);
    EXPECT_EQ(db()->scalar("SELECT count(*) FROM Quote"), QVariant(qint64(5)));
}

TEST_F(QuoteCreatorTest, HeaderWithoutLinesAndStrayLines)
{
    const qint32 A = centre("A"), c = costElement("c"), m = model();
    addCentre(m, A, 1);
    cell(m, A, c, 1, "2");
    const qint32 h = header(m), other = header(m);
    // A line with NULL keys and another header's line: the first goes, the second stays.
    db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (:h, 'stray')", {{"h", h}});
    // This line has the same keys as cell c's result line but belongs to another header, so it is
    // never matched.
    db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
             "QuoteVariableName, QuoteVariableValue) VALUES (:o, :a, :c, -1, 'c', 7)",
             {{"o", other}, {"a", A}, {"c", c}});
    TQuoteCreator qc(*db());
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    // The stray line's NULL keys match no generated line, so it is removed.
    EXPECT_EQ(lines(h), QStringList({line({A, c, -1, "c", 3, 1}), line({A, -1, -1, "A Total", 4, 0}),
                                     line({-1, -1, -1, "Price", 5, 0})}));
    EXPECT_EQ(db()->scalar("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:o",
                         {{"o", other}}),
              QVariant(7.0));
    // After the run ExistingQuoteIDs holds the lines left unclaimed, here only the stray line.
    EXPECT_TRUE(qc.ExistingQuoteIDs.size() == 1); // the stray line, deleted
}

namespace {

// The generator read line by line: the two model queries as written, a variable look-up and a
// line look-up query per line on handles outside the writing transaction. Slow and plain; the
// generator's in-memory reading must write exactly what this writes.
class LiteralGenerator
{
public:
    // m_file is a database file path: the generator opens its own connections to it instead of
    // sharing the fixture's.
    LiteralGenerator(const QString &file, qint32 model)
        : m_file(file)
        , m_model(model)
    {
    }

    // Reads the variable list, collects the header's line ids, reads one generation row per cell
    // and sum link, then writes the lines in order between BEGIN and COMMIT and deletes the ids
    // nobody claimed. With no rows it returns before BEGIN and leaves the table as it was.
    void run(qint32 setup)
    {
        getVariableList();
        // Writes go through db inside the transaction; reader and the connection that each look-up
        // opens read outside it, so matching runs against the committed lines.
        Sql::Connection db(m_file);
        Sql::Connection reader(m_file);
        m_existing.clear();
        for (const QVariantList &r : reader.rows(
                 QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteSetupID=:s"), {{"s", setup}}))
            m_existing << r[0].toInt();
        // Columns 0 to 8 are model, centre, cost element, include flag, formula, centre name, cost
        // element name, the cell's sum name and the centre's sum name. Each cell sum link adds a
        // row, so a cell with two sums appears twice in a row.
        Sql::Statement gen = db.prepare(QStringLiteral(
            "SELECT ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCisAdder, "
            "ModelWCFormula, WC_Name, CostElementName, CEVars.VariableName as CEVariableName, "
            "WCVars.VariableName as WCVariableName FROM ModelWC LEFT JOIN QuoteModelSetup on "
            "ModelWCWCID=ModelSWCID LEFT JOIN CostElement on ModelWCCostElement=CostElementID "
            "LEFT JOIN WC on ModelWCWCID=WC_ID LEFT JOIN CalcVariable AS CEVar ON "
            "ModelSModelID=CEVar.CalcVarModel AND WC_ID=CEVar.CalcVarWC AND "
            "CostElementID=CEVar.CalcVarCE LEFT JOIN VariabLes AS CEVars ON "
            "CEVar.CalcVarVarID=CEVars.VariableID LEFT JOIN (SELECT * FROM CalcVariable WHERE "
            "CalcVarCE=-1) AS WCVar ON ModelSModelID=WCVar.CalcVarModel AND "
            "WC_ID=WCVar.CalcVarWC LEFT JOIN VariabLes as WCVars ON "
            "WCVar.CalcVarVarID=WCVars.VariableID WHERE ModelSModelID=:m AND ModelWCModelID=:m "
            "ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC"));
        gen.bind(":m", m_model);
        QVector<QVariantList> rows;
        while (gen.next()) {
            QVariantList r;
            for (int i = 0; i < 9; ++i)
                r << gen.value(i);
            rows << r;
        }
        // No cells means no lines: nothing is written and nothing is deleted.
        if (rows.isEmpty())
            return;
        db.exec(QStringLiteral("BEGIN"));
        int order = 0;
        // The current block starts at the first row's centre and cost element; adder, the names
        // and the keys are those of the last row read and are written when the block closes.
        qint32 wc = rows[0][1].toInt(), ce = rows[0][2].toInt();
        bool adder = false;
        QString cellName, wcName;
        qint32 cellKey = -1, wcKey = -1;
        // Counts the order up, claims the existing line of the key if any and picks update or
        // insert. Only values whose ":name" is followed by a comma, a bracket or a space in the
        // chosen SQL are bound, so each statement gets just the names it uses; the UPDATE texts
        // end in a space so that :QuoteID passes the test.
        auto write = [&](qint32 lwc, qint32 lce, qint32 key, const QString &update,
                         const QString &insert, QVariantMap values) {
            ++order;
            values["SetupID"] = setup;
            values["Order"] = order;
            const qint32 id = isLineExists(setup, lwc, lce, key);
            const QString sql = id != -1 ? update : insert;
            if (id != -1)
                values["QuoteID"] = id;
            QVariantMap used;
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                if (sql.contains(':' + it.key() + ',') || sql.contains(':' + it.key() + ')')
                    || sql.contains(':' + it.key() + ' '))
                    used.insert(it.key(), it.value());
            db.exec(sql, used);
        };
        // The shared insert for results, totals and price: value NULL and QuoteOk false.
        const QString insertResult = QStringLiteral(
            "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
            "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) "
            "VALUES (:SetupID, :WCID, :CEID, :QVar, :QVarName, Null, :QVarType, :Adder, False, "
            ":Order)");
        // The update leaves QuoteVariableValue alone, so a typed result value survives.
        auto result = [&] {
            write(wc, ce, cellKey,
                  "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
                  "QuoteAdder=:Adder, QuoteVarType=:QVarType, QuoteOrder=:Order WHERE "
                  "QuoteID=:QuoteID ",
                  insertResult,
                  {{"WCID", wc}, {"CEID", ce}, {"QVar", cellKey}, {"QVarName", cellName},
                   {"Adder", adder}, {"QVarType", 3}});
        };
        // The name is the centre sum's name, or the centre name plus " Total" when there is none;
        // every update empties the value.
        auto total = [&](bool last) {
            const QString name = wcKey != -1 ? wcName : wcName + " Total";
            QVariantMap v{{"WCID", wc}, {"CEID", -1}, {"QVar", wcKey}, {"QVarName", name},
                          {"QVarValue", QVariant()}, {"QVarType", 4}, {"Adder", false}};
            // Only the last centre's update sets QuoteAdder, and its insert uses insertResult;
            // earlier centres' updates leave a stored QuoteAdder as it is.
            if (last)
                write(wc, -1, wcKey,
                      "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
                      "QuoteAdder=:Adder, QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, "
                      "QuoteOrder=:Order WHERE QuoteID=:QuoteID ",
                      insertResult, v);
            else
                write(wc, -1, wcKey,
                      "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
                      "QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, QuoteOrder=:Order "
                      "WHERE QuoteID=:QuoteID ",
                      "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
                      "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, "
                      "QuoteOrder) VALUES (:SetupID, :WCID, :CEID, :QVar, :QVarName, Null, "
                      ":QVarType, False, False, :Order)",
                      v);
        };
        // An input line is written once per centre, in the first row whose checked formula
        // uses its variable (its entry's cost element is that row's).
        QSet<QPair<qint32, QString>> inputWritten;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList rowTokens;
            if (TFormulaDecode f(rows[r][4].toString()); f.CheckSyntax())
                rowTokens = f.GetTokens();
            // Writes an input line for each entry of the current block that is not a sum, is used
            // by this row's checked formula and has no line in the centre yet; an entry belongs to
            // the first cell of the centre that uses its token. A variable used only by a later
            // cell of the same cost element gets its line in that later block.
            for (const TVariables &v : std::as_const(m_varList)) {
                if (v.WCID != wc || v.CEID != ce || v.VariableType == 2
                    || !rowTokens.contains(v.Token) || inputWritten.contains({wc, v.Token}))
                    continue;
                inputWritten.insert({wc, v.Token});
                // The update changes only name and order, so a typed value and QuoteOk stay; the
                // insert starts with NULL. The line name is the token without its brackets.
                write(v.WCID, v.CEID, v.VariableID,
                      "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
                      "QuoteOrder=:Order WHERE QuoteID=:QuoteID ",
                      "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
                      "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, "
                      "QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, :CEID, :QVar, "
                      ":QVarName, :VarValue, :QVarType, False, False, :Order)",
                      {{"WCID", v.WCID}, {"CEID", v.CEID}, {"QVar", v.VariableID},
                       {"QVarName", TFormulaDecode::StripBrackets(v.Token)},
                       {"VarValue", QVariant()}, {"QVarType", v.VariableType}});
            }
            const QVariantList &row = rows[r];
            // The cell's name and key come from its sum if it has one, else from the cost element
            // with key -1; a sum's id is found again by name through reader.
            adder = row[3].toInt() != 0;
            if (row[7].isNull()) {
                cellName = row[6].toString();
                cellKey = -1;
            } else {
                cellName = row[7].toString();
                cellKey = TFormulaDecode::GetVarInfo(cellName, reader).VariableID;
            }
            if (row[8].isNull()) {
                wcName = row[5].toString();
                wcKey = -1;
            } else {
                wcName = row[8].toString();
                wcKey = TFormulaDecode::GetVarInfo(wcName, reader).VariableID;
            }
            // On the last row the cell result, the last centre's total and the price line with all
            // keys -1 are written, and the loop ends.
            if (r + 1 == rows.size()) {
                result();
                total(true);
                write(-1, -1, -1,
                      "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableValue=:QVarValue, "
                      "QuoteAdder=:Adder, QuoteOrder=:Order WHERE QuoteID=:QuoteID ",
                      insertResult,
                      {{"WCID", -1}, {"CEID", -1}, {"QVar", -1}, {"QVarName", "Price"},
                       {"QVarValue", QVariant()}, {"QVarType", 5}, {"Adder", false}});
                break;
            }
            const QVariantList &next = rows[r + 1];
            // Another cell follows, so the current cell's result line is written; two rows of the
            // same cell in a row, from two sums, give one result line.
            if (!(next[1].toInt() == wc && next[2].toInt() == ce)) {
                result();
                ce = next[2].toInt();
            }
            // A new centre follows, so the centre total is written first, after the cell result.
            if (next[1].toInt() != wc) {
                total(false);
                wc = next[1].toInt();
            }
        }
        // Whatever the run did not claim, stray or duplicate lines included, is deleted before the
        // commit.
        for (const qint32 id : std::as_const(m_existing))
            db.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteID=:QuoteID"), {{"QuoteID", id}});
        db.exec(QStringLiteral("COMMIT"));
    }

    // Rebuilds m_varList from the model's centres and their cells in model order, on a connection
    // of its own.
    void getVariableList()
    {
        m_varList.clear();
        Sql::Connection reader(m_file);
        for (const QVariantList &r : reader.rows(QString(
                 "SELECT * FROM QuoteModelSetup LEFT JOIN ModelWC ON ModelSWCID=ModelWCWCID AND "
                 "ModelWCModelID=ModelSModelID LEFT JOIN WC ON ModelSWCID=WC_ID LEFT JOIN "
                 "CostElement ON ModelWCCostElement=CostElementID WHERE ModelSModelID="
                 + QString::number(m_model) + " ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC"))) {
            // QuoteModelSetup has 4 columns, then ModelWC: ModelWCID, ModelID, WCID, CE, Formula.
            TFormulaDecode f(r[8].toString());
            // A formula that fails the syntax check gives no variables.
            if (!f.CheckSyntax())
                continue;
            for (const QString &token : f.GetTokens()) {
                // Numbers and operators are skipped: only bracketed and braced tokens are
                // variables.
                if (!token.startsWith('[') && !token.startsWith('{'))
                    continue;
                const qint32 wc = r[6].toInt();
                // An entry is kept once per centre and token, so its cost element is that of the
                // first cell in the centre that uses the token.
                if (std::any_of(m_varList.cbegin(), m_varList.cend(), [&](const TVariables &v) {
                        return v.WCID == wc && v.Token == token;
                    }))
                    continue;
                // The id and type come from a look-up of the token by name, which for an unknown
                // token gave -1 and -1 in the tests above.
                const TVarInfo info = TFormulaDecode::GetVarInfo(token, reader);
                m_varList.append({info.VariableID, info.VariableType, token, r[5].toInt(), wc,
                                  r[7].toInt()});
            }
        }
    }

private:
    // Takes the first line of the key in QuoteID order, and returns it only if it is still
    // unclaimed, then removes it from m_existing. A second line with the same key therefore gets
    // -1 and is inserted, even when more old lines of the key exist; NULL keys never match.
    qint32 isLineExists(qint32 setup, qint32 wc, qint32 ce, qint32 var)
    {
        Sql::Connection reader(m_file);
        const QVector<QVariantList> found = reader.rows(
            "SELECT QuoteID FROM Quote WHERE QuoteSetupID=" + QString::number(setup)
            + " AND QuoteWCID=" + QString::number(wc) + " AND QuoteCEID=" + QString::number(ce)
            + " AND QuoteVariable=" + QString::number(var)
            // Without an index the table's own order; an index would change it, and the rule
            // is the first line in QuoteID order.
            + " ORDER BY QuoteID");
        if (found.isEmpty() || !m_existing.contains(found[0][0].toInt()))
            return -1;
        m_existing.removeOne(found[0][0].toInt());
        return found[0][0].toInt();
    }

    QString m_file;
    qint32 m_model;
    // The header's line ids not claimed yet; what is left at the end is deleted.
    QList<qint32> m_existing;
    QVector<TVariables> m_varList;
};

} // namespace

TEST_F(QuoteCreatorTest, AgreesWithTheLineByLineReadingOnRandomModels)
{
    // A fixed seed makes every run build the same models and edits.
    std::mt19937 rng(3);
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto pick = [&](const auto &list) { return list.at(int(rng() % list.size())); };

    QVector<qint32> centres, ces, vars;
    for (int i = 0; i < 4; ++i)
        centres << centre(QStringLiteral("W%1").arg(i));
    for (int i = 0; i < 6; ++i)
        ces << costElement(QStringLiteral("C%1").arg(i));
    // Rate and manual variables, a second row of an existing name, and type-2 sums, some of
    // them named like a variable (one in brackets, which the look-up of a name strips).
    const QStringList names = {"v0", "v1", "v2", "v3", "v0", "s0", "s1", "v2", "s2", "[v3]"};
    for (int i = 0; i < names.size(); ++i)
        vars << variable(names[i], i < 5 ? i % 2 : 2);
    // Besides known variables the tokens hold an unknown one, braces around a non-sum, brackets
    // around a sum, a plain number and mismatched brackets.
    const QStringList tokens = {"[v0]", "[v1]", "[v2]", "[v3]", "[nope]", "{s0}", "{s1}", "{v1}",
                                "[s2]", "{gone}", "2", "[v0}"};
    const QStringList ops = {"+", "*", "-", "/"};
    auto formula = [&]() -> QVariant {
        // One formula in twenty is NULL or the broken "1+".
        if (chance(5))
            return chance(50) ? QVariant() : QVariant(QString("1+"));
        QString f = pick(tokens);
        for (int n = int(rng() % 4); n > 0; --n)
            f += pick(ops) + pick(tokens);
        return f;
    };

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const qint32 m = model();
        // Distinct positions, so both readings see the same order.
        QVector<qint32> order = centres;
        std::shuffle(order.begin(), order.end(), rng);
        const int nCentres = 1 + int(rng() % 4);
        QVector<QPair<qint32, qint32>> cells;
        for (int c = 0; c < nCentres; ++c) {
            addCentre(m, order[c], c + 1);
            QVector<qint32> ceOrder = ces;
            std::shuffle(ceOrder.begin(), ceOrder.end(), rng);
            for (int k = 0, n = int(rng() % 5); k < n; ++k) {
                // Now and then a cost element comes back in its centre, after another cell.
                const qint32 ce = k >= 2 && chance(25) ? ceOrder[int(rng() % (k - 1))] : ceOrder[k];
                cell(m, order[c], ce, k + 1, formula(), chance(60));
                cells << qMakePair(order[c], ce);
                if (chance(30))
                    sum(vars[5 + int(rng() % 5)], m, order[c], ce);
            }
            if (chance(30))
                sum(vars[5 + int(rng() % 5)], m, order[c], -1);
        }
        // Two quotes of the model: on its own a creator reads everything afresh; creators that
        // share what they read of the model (a package) must write what each would alone.
        const qint32 h = header(m), h2 = header(m);
        // Each pass copies the database so both writers start from the same table, then both
        // headers are generated on each side and every row is compared.
        for (int regen = 0; regen < 4; ++regen) {
            SCOPED_TRACE(regen);
            const QString mine = db()->fileName(), theirs = path("literal.db");
            QFile::remove(theirs);
            ASSERT_TRUE(QFile::copy(mine, theirs));
            // Odd passes let the two creators share one cache, even passes give each its own
            // reading.
            const bool shared = regen % 2 == 1;
            TQuoteCreatorCache cache(*db());
            bool wrote = false;
            for (const qint32 q : {h, h2}) {
                TQuoteCreator qc(*db(), shared ? &cache : nullptr);
                qc.Init(m);
                wrote = qc.SaveQuoteVariables(q, m);
                LiteralGenerator(theirs, m).run(q);
            }
            Sql::Connection literal(theirs);
            const auto expected = table(literal);
            ASSERT_EQ(table(), expected);
            // A model whose cells were all deleted must write nothing and report false.
            EXPECT_EQ(wrote, !cells.isEmpty());
            // Between generations: typed values, lost and doubled lines, model edits.
            db()->exec("UPDATE Quote SET QuoteVariableValue=QuoteID+0.5, QuoteOk=1 WHERE "
                     "QuoteID % 3 = 0");
            const auto ids = db()->rows("SELECT QuoteID FROM Quote WHERE QuoteSetupID IN (:h, :h2)",
                                        {{"h", h}, {"h2", h2}});
            if (chance(40) && !ids.isEmpty())
                db()->exec("DELETE FROM Quote WHERE QuoteID=:id", {{"id", pick(ids)[0]}});
            // Copies a line under its own keys, so a key has two lines and only one can be
            // claimed.
            if (chance(40) && !ids.isEmpty())
                db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
                         "QuoteVariableName, QuoteVariableValue, QuoteVarType) SELECT "
                         "QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, 'copy', 9, "
                         "QuoteVarType FROM Quote WHERE QuoteID=:id",
                         {{"id", pick(ids)[0]}});
            if (chance(40) && !cells.isEmpty())
                db()->exec("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCModelID=:m AND "
                         "ModelWCWCID=:wc AND ModelWCCostElement=:ce",
                         {{"f", formula()}, {"m", m}, {"wc", cells[0].first},
                          {"ce", cells[0].second}});
            if (chance(30) && !cells.isEmpty()) {
                const auto gone = cells.takeLast();
                db()->exec("DELETE FROM ModelWC WHERE ModelWCModelID=:m AND ModelWCWCID=:wc AND "
                         "ModelWCCostElement=:ce",
                         {{"m", m}, {"wc", gone.first}, {"ce", gone.second}});
            }
            const auto links = db()->rows("SELECT rowid FROM CalcVariable WHERE CalcVarModel=:m",
                                        {{"m", m}});
            if (chance(30) && !links.isEmpty())
                db()->exec("DELETE FROM CalcVariable WHERE rowid=:r", {{"r", pick(links)[0]}});
            // Swaps types 0 and 1 for one of the first four variables, which changes the type of
            // their lines.
            if (chance(20))
                db()->exec("UPDATE Variables SET VariableType=1-VariableType WHERE VariableID=:v",
                         {{"v", vars[int(rng() % 4)]}});
        }
    }
}

TEST_F(QuoteCreatorSample, OnlyLinesWhoseValuesChangeAreWrittenAndTheRowsMatchAFullWrite)
{
    const qint32 h = header(sm.m);
    TQuoteCreator qc(*db());
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    // The trigger logs the id of every updated line, so the test sees which lines the generator
    // rewrote and not just the result.
    db()->exec("CREATE TABLE Written (QuoteID INTEGER); CREATE TRIGGER logWrite AFTER UPDATE ON "
               "Quote BEGIN INSERT INTO Written VALUES (OLD.QuoteID); END");

    // Each change builds on the ones before it.
    const struct
    {
        const char *change;
        QString sql;
        QStringList written; // the lines updated, in their new order
    } cases[] = {
        {"nothing", {}, {}},
        {"typed values of input and result lines, which stay",
         QStringLiteral("UPDATE Quote SET QuoteVariableValue=2, QuoteOk=1 WHERE QuoteVarType IN (-1, 0, 1, 3)"),
         {}},
        {"saved totals and price, which are emptied",
         QStringLiteral("UPDATE Quote SET QuoteVariableValue=9 WHERE QuoteVarType IN (4, 5)"),
         {"A Total", "BSum", "Price"}},
        {"a cell's include flag", QStringLiteral("UPDATE ModelWC SET ModelWCisAdder=0 WHERE ModelWCID=%1").arg(sm.cellA1),
         {"a1"}},
        {"stored values of another type than the line's UPDATE writes",
         QStringLiteral("UPDATE Quote SET QuoteVariableName=NULL WHERE QuoteVariableName='y'; "
                        "UPDATE Quote SET QuoteOrder='fourth' WHERE QuoteVariableName='z'; "
                        "UPDATE Quote SET QuoteVarType='three' WHERE QuoteVariableName='Cost2'; "
                        "UPDATE Quote SET QuoteAdder='False' WHERE QuoteVariableName='Price'"),
         {"y", "z", "Cost2", "Price"}},
        {"a value no UPDATE of that line sets",
         QStringLiteral("UPDATE Quote SET QuoteAdder='no', QuoteVarType='seven' WHERE QuoteOrder=1"),
         {}},
        {"the cells of a centre in another order: y moves to a2 and is inserted anew",
         QStringLiteral("UPDATE ModelWC SET ModelWCOrder=3-ModelWCOrder WHERE ModelWCWCID=%1").arg(sm.A),
         {"z", "Cost2", "x", "a1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        if (!c.sql.isEmpty())
            db()->exec(c.sql);
        db()->exec("DELETE FROM Written");
        const QString theirs = path("literal.db");
        QFile::remove(theirs);
        ASSERT_TRUE(QFile::copy(db()->fileName(), theirs));

        ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
        LiteralGenerator(theirs, sm.m).run(h);
        Sql::Connection literal(theirs);
        // Whatever the generator skips, the table must equal the one a write of every line gives.
        EXPECT_EQ(table(), table(literal)) << "the rows a write of every line leaves";
        QStringList written;
        for (const QVariantList &r : db()->rows("SELECT QuoteVariableName FROM Quote JOIN Written "
                                                "USING (QuoteID) ORDER BY QuoteOrder"))
            written << r[0].toString();
        EXPECT_EQ(written, c.written);
    }
}
