#include "model/buildquote.h"

#include "app/Sql.h"
#include "support/TempEnv.h"

#include <QFile>
#include <memory>

namespace {

// A small model written straight into a fresh database, so each test states only its shape.
class QuoteCreatorTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        db = std::make_unique<Sql::Connection>();
    }
    void TearDown() override
    {
        db.reset();
        TempEnvTest::TearDown();
    }

    qint32 insert(const QString &sql, const QVariantMap &params)
    {
        db->exec(sql, params);
        return qint32(db->lastInsertId());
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
    void addCentre(qint32 m, qint32 wc, int order)
    {
        insert(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, "
                              "ModelSWCOrder) VALUES (:m, :wc, :o)"),
               {{"m", m}, {"wc", wc}, {"o", order}});
    }
    qint32 cell(qint32 m, qint32 wc, qint32 ce, int order, const QVariant &formula, bool adder = true)
    {
        return insert(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, "
                                     "ModelWCCostElement, ModelWCFormula, ModelWCOrder, "
                                     "ModelWCisAdder) VALUES (:m, :wc, :ce, :f, :o, :a)"),
                      {{"m", m}, {"wc", wc}, {"ce", ce}, {"f", formula}, {"o", order}, {"a", adder}});
    }
    void sum(qint32 var, qint32 m, qint32 wc, qint32 ce)
    {
        insert(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, "
                              "CalcVarCE) VALUES (:v, :m, :wc, :ce)"),
               {{"v", var}, {"m", m}, {"wc", wc}, {"ce", ce}});
    }
    qint32 header(qint32 m)
    {
        return insert(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date, "
                                     "QS_Package) VALUES ('Q', :m, '2026-01-01', -1)"),
                      {{"m", m}});
    }

    // The lines of a header in QuoteOrder, as "wc ce var name type adder".
    QStringList lines(qint32 setup)
    {
        QStringList out;
        for (const QVariantList &r : db->rows(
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
    QStringList orders(qint32 setup)
    {
        QStringList out;
        for (const QVariantList &r : db->rows(QStringLiteral("SELECT QuoteOrder FROM Quote WHERE "
                                                             "QuoteSetupID=:s ORDER BY QuoteOrder"),
                                              {{"s", setup}}))
            out << r.at(0).toString();
        return out;
    }
    // Every column of every line, for comparing a whole table before and after.
    QVector<QVariantList> table()
    {
        return db->rows(QStringLiteral("SELECT * FROM Quote ORDER BY QuoteID"));
    }
    // SQLite's file change counter: one step per committed write transaction.
    quint32 commits()
    {
        QFile f(Glob.DataBaseDir);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray h = f.read(28);
        return (quint32(quint8(h[24])) << 24) | (quint32(quint8(h[25])) << 16)
            | (quint32(quint8(h[26])) << 8) | quint32(quint8(h[27]));
    }
    static QString line(std::initializer_list<QVariant> fields)
    {
        QStringList f;
        for (const QVariant &v : fields)
            f << v.toString();
        return f.join(QLatin1Char(' '));
    }

    std::unique_ptr<Sql::Connection> db;
};

// Centres A (cells a1, a2) and B (cell b1): rate x, manual y, sum S, missing z; a2 carries the
// named sum Cost2 and centre B the named sum BSum.
struct SampleModel
{
    qint32 A, B, a1, a2, b1, x, y, S, cost2, bsum, m, cellA1, cellA2, cellB1;
};

} // namespace

class QuoteCreatorSample : public QuoteCreatorTest
{
protected:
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
        s.cellA2 = cell(s.m, s.A, s.a2, 2, "[y]+[z]+{S}", false);
        s.cellA1 = cell(s.m, s.A, s.a1, 1, "[x]*[y]", true);
        s.cellB1 = cell(s.m, s.B, s.b1, 1, "[x]*2", true);
        sum(s.cost2, s.m, s.A, s.a2);
        sum(s.bsum, s.m, s.B, -1);
    }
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
    TQuoteCreator qc;
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    EXPECT_EQ(commits(), before + 1);
    EXPECT_EQ(lines(h), expectedLines());
    EXPECT_EQ(orders(h), QString("1 2 3 4 5 6 7 8 9 10").split(' '));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Quote WHERE QuoteVariableValue IS NOT NULL OR "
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
    TQuoteCreator qc;
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    const QStringList got = lines(h);
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0], line({A, c, x, "x", 1, 0}));
    EXPECT_TRUE(got[1] == line({A, c, s1, "S1", 3, 1}) || got[1] == line({A, c, s2, "S2", 3, 1}))
        << got[1].toStdString();
    EXPECT_EQ(got[2], line({A, -1, -1, "A Total", 4, 0}));
    EXPECT_EQ(qc.VarList.size(), 1);
}

TEST_F(QuoteCreatorSample, CheckAndVariableList)
{
    TQuoteCreator qc;
    qc.Init(sm.m);
    EXPECT_TRUE(qc.checkQuoteModel());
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
    EXPECT_EQ(got, QStringList({line({sm.x, 0, "[x]", sm.m, sm.A, sm.a1}),
                                line({sm.y, 1, "[y]", sm.m, sm.A, sm.a1}),
                                line({-1, -1, "[z]", sm.m, sm.A, sm.a2}),
                                line({sm.S, 2, "{S}", sm.m, sm.A, sm.a2}),
                                line({sm.x, 0, "[x]", sm.m, sm.B, sm.b1})}));
    EXPECT_TRUE(qc.checkDuplicate(sm.A, "[y]"));
    EXPECT_FALSE(qc.checkDuplicate(sm.A, "{y}"));
    EXPECT_FALSE(qc.checkDuplicate(sm.A, "[Y]"));
    EXPECT_FALSE(qc.checkDuplicate(sm.B, "[y]"));
}

TEST_F(QuoteCreatorSample, RegenerationKeepsTypedValuesAndResetsTotals)
{
    const qint32 h = header(sm.m);
    TQuoteCreator qc;
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    db->exec("UPDATE Quote SET QuoteVariableValue=QuoteID*1.5, QuoteOk=1");
    const auto before = table();

    // Unchanged model: the same lines, input and result values kept, totals and price reset.
    const quint32 c0 = commits();
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    EXPECT_EQ(commits(), c0 + 1);
    EXPECT_EQ(lines(h), expectedLines());
    const auto after = table();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        const int type = after[i][8].toInt();
        SCOPED_TRACE(after[i][6].toString().toStdString());
        EXPECT_EQ(after[i][0], before[i][0]); // same QuoteID
        if (type == 4 || type == 5) {
            EXPECT_TRUE(after[i][7].isNull());
        } else {
            EXPECT_EQ(after[i][7], before[i][7]);
            EXPECT_EQ(after[i][10], QVariant(qint64(1)));
        }
    }

    // Cell a1 removed, b1 given a named sum, a new cell a3 in A using x and y.
    db->exec("DELETE FROM ModelWC WHERE ModelWCID=:id", {{"id", sm.cellA1}});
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
    const auto values = db->rows("SELECT QuoteVariableName, QuoteVariableValue IS NULL FROM Quote "
                                 "ORDER BY QuoteOrder");
    QStringList empty;
    for (const QVariantList &r : values)
        if (r[1].toInt())
            empty << r[0].toString();
    EXPECT_EQ(empty, QStringList({"y", "x", "a3", "A Total", "BCost", "BSum", "Price"}));
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Quote WHERE QuoteCEID=:ce", {{"ce", sm.a1}}),
              QVariant(qint64(0)));
}

TEST_F(QuoteCreatorSample, FailedWriteLeavesThePreviousLines)
{
    const qint32 h = header(sm.m);
    TQuoteCreator qc;
    qc.Init(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    db->exec("UPDATE Quote SET QuoteVariableValue=QuoteID, QuoteOk=1");
    db->exec("CREATE TRIGGER boom BEFORE INSERT ON Quote WHEN NEW.QuoteVariableName='a3' "
             "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
    const auto before = table();
    // A model change that updates, inserts and deletes; the insert of a3 fails mid-way.
    db->exec("DELETE FROM ModelWC WHERE ModelWCID=:id", {{"id", sm.cellA1}});
    cell(sm.m, sm.A, costElement("a3"), 3, "[w]", true);
    const quint32 c0 = commits();
    try {
        qc.SaveQuoteVariables(h, sm.m);
        FAIL() << "expected the write to fail";
    } catch (const Sql::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("disk on fire"));
    }
    EXPECT_EQ(table(), before);
    EXPECT_EQ(commits(), c0);
    // The connection was released: a later generation on the repaired database works.
    db->exec("DROP TRIGGER boom");
    EXPECT_TRUE(qc.SaveQuoteVariables(h, sm.m));
}

TEST_F(QuoteCreatorSample, NoHeaderOrNoCellWritesNothing)
{
    TQuoteCreator qc;
    qc.Init(sm.m);
    EXPECT_FALSE(qc.SaveQuoteVariables(-1, sm.m));
    const qint32 empty = model();
    addCentre(empty, sm.A, 1); // a centre without cost elements: no generation rows
    const qint32 h = header(sm.m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, sm.m));
    const auto before = table();
    qc.Init(empty);
    EXPECT_FALSE(qc.SaveQuoteVariables(h, empty));
    EXPECT_EQ(table(), before);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Quote WHERE QuoteSetupID=-1"), QVariant(qint64(0)));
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
        TQuoteCreator qc;
        qc.Init(m);
        EXPECT_EQ(qc.checkQuoteModel(), k.complete);
        QStringList got;
        for (const TQuoteErrorList &e : std::as_const(qc.ErrorList)) {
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
    TQuoteCreator none;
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
    TQuoteCreator qc;
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    db->exec("UPDATE Quote SET QuoteVariableValue=QuoteID");
    const auto firstIds = db->rows("SELECT QuoteID FROM Quote ORDER BY QuoteOrder");
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    EXPECT_EQ(lines(h), QStringList({line({A, c, -1, "m1", -1, 0}), line({A, c, -1, "m2", -1, 0}),
                                     line({A, c, -1, "c", 3, 1}), line({A, -1, -1, "A Total", 4, 0}),
                                     line({-1, -1, -1, "Price", 5, 0})}));
    const auto rows = db->rows("SELECT QuoteID, QuoteVariableValue FROM Quote ORDER BY QuoteOrder");
    EXPECT_EQ(rows[0][0], firstIds[0][0]); // m1 kept its line and value
    EXPECT_EQ(rows[0][1], firstIds[0][0]);
    EXPECT_NE(rows[1][0], firstIds[1][0]); // m2 and the result line are new
    EXPECT_TRUE(rows[1][1].isNull());
    EXPECT_NE(rows[2][0], firstIds[2][0]);
    EXPECT_EQ(rows[3][0], firstIds[3][0]); // total and price matched by their own keys
    EXPECT_EQ(rows[4][0], firstIds[4][0]);
    EXPECT_EQ(db->scalar("SELECT count(*) FROM Quote"), QVariant(qint64(5)));
}

TEST_F(QuoteCreatorTest, HeaderWithoutLinesAndStrayLines)
{
    const qint32 A = centre("A"), c = costElement("c"), m = model();
    addCentre(m, A, 1);
    cell(m, A, c, 1, "2");
    const qint32 h = header(m), other = header(m);
    // A line with NULL keys and another header's line: the first goes, the second stays.
    db->exec("INSERT INTO Quote (QuoteSetupID, QuoteVariableName) VALUES (:h, 'stray')", {{"h", h}});
    db->exec("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
             "QuoteVariableName, QuoteVariableValue) VALUES (:o, :a, :c, -1, 'c', 7)",
             {{"o", other}, {"a", A}, {"c", c}});
    TQuoteCreator qc;
    qc.Init(m);
    ASSERT_TRUE(qc.SaveQuoteVariables(h, m));
    EXPECT_EQ(lines(h), QStringList({line({A, c, -1, "c", 3, 1}), line({A, -1, -1, "A Total", 4, 0}),
                                     line({-1, -1, -1, "Price", 5, 0})}));
    EXPECT_EQ(db->scalar("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:o",
                         {{"o", other}}),
              QVariant(7.0));
    EXPECT_TRUE(qc.ExistingQuoteIDs.size() == 1); // the stray line, deleted
}
