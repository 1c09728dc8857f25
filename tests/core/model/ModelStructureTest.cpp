/*
 * Tests the model structure operations on a temporary database seeded with centres W1..W5,
 * elements E1..E4 and seven empty models. Inserts and deletes must keep the positions of centres,
 * and of the cells under each centre, running 1..N within one model. Moves may only swap with a
 * neighbour, and an operation that a trigger aborts must leave every row as it was. List reads
 * must grow roughly linearly with the number of centres. A change addressed through an outdated
 * view of the model must throw StaleWrite and write nothing. The helpers read positions with raw
 * SQL and fail on any gap or duplicate.
 */
#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/model/ModelStructure.h"
#include "core/model/buildquote.h"
#include "support/TempEnv.h"

#include <functional>

using namespace ModelStructure;

namespace {

class ModelStructureTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        freshDatabase();
    }
    void freshDatabase()
    {
        // The static counter gives each call its own database file, since several tests rebuild
        // the database inside their case loops.
        static int n = 0;
        makeDatabase(QString("structure%1.db").arg(++n));
        // The tests rely on these rows getting IDs 1..5, 1..4 and 1..7 in insertion order and use
        // those IDs as literals.
        for (int i = 1; i <= 5; ++i)
            db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, '')", {{"n", QString("W%1").arg(i)}});
        for (int i = 1; i <= 4; ++i)
            db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)",
                       {{"o", i}, {"n", QString("E%1").arg(i)}});
        for (int i = 1; i <= 7; ++i)
            db()->exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
                       "VALUES (:n, '', 1, 'EUR')", {{"n", QString("M%1").arg(i)}});
    }
    // Centres of a model as their WC_IDs in position order; positions must run 1..N.
    QList<int> centres(qint32 model)
    {
        QList<int> out;
        int expected = 1;
        for (const QVariantList &r : db()->rows("SELECT ModelSWCID, ModelSWCOrder FROM QuoteModelSetup "
                                                "WHERE ModelSModelID=:m ORDER BY ModelSWCOrder",
                                                {{"m", model}})) {
            EXPECT_EQ(r[1].toInt(), expected++) << "positions must run without gaps";
            out << r[0].toInt();
        }
        return out;
    }
    QList<int> cells(qint32 model, qint32 wc)
    {
        // Element IDs of the cells under centre wc in model, in position order, with the same gap
        // check as for centres.
        QList<int> out;
        int expected = 1;
        for (const QVariantList &r : db()->rows("SELECT ModelWCCostElement, ModelWCOrder FROM ModelWC "
                                                "WHERE ModelWCModelID=:m AND ModelWCWCID=:w ORDER BY ModelWCOrder",
                                                {{"m", model}, {"w", wc}})) {
            EXPECT_EQ(r[1].toInt(), expected++) << "positions must run without gaps";
            out << r[0].toInt();
        }
        return out;
    }
    // Model `model` with centres 1..nCentres and, under each centre c, cells of elements 1..nCells.
    void build(qint32 model, int nCentres, int nCells)
    {
        for (int c = 1; c <= nCentres; ++c) {
            // Positions are passed as a 0-based index to insert at; centre c goes in at c-1, the
            // current end, and cell e at e-1, so the model comes out in order.
            insertCentre(*db(), model, c - 1, c);
            for (int e = 1; e <= nCells; ++e)
                insertCell(*db(), model, c, e - 1, e);
        }
    }
    void trigger(const char *sql)
    {
        db()->exec(sql);
    }
};

} // namespace

TEST_F(ModelStructureTest, InsertShiftsTheLaterPositions)
{
    // Two identical models show that shifting positions in model 1 leaves model 2 alone.
    build(1, 4, 3);
    build(2, 4, 3);
    insertCentre(*db(), 1, 2, 5);
    EXPECT_EQ(centres(1), (QList<int>{1, 2, 5, 3, 4}));
    EXPECT_EQ(maxCentrePosition(*db(), 1), 5);
    EXPECT_THROW(insertCentre(*db(), 1, 0, 5), StaleWrite); // a centre occurs once in a model
    EXPECT_EQ(centres(1), (QList<int>{1, 2, 5, 3, 4}));

    // Under centre 2 of model 1, index 2 puts E4 third, and index 0 then puts E4 first as a second
    // cell of the same element.
    insertCell(*db(), 1, 2, 2, 4);
    EXPECT_EQ(cells(1, 2), (QList<int>{1, 2, 4, 3}));
    insertCell(*db(), 1, 2, 0, 4);
    EXPECT_EQ(cells(1, 2), (QList<int>{4, 1, 2, 4, 3})); // the same element twice is allowed
    EXPECT_EQ(cellCount(*db(), 1, 2), 5);

    EXPECT_EQ(centres(2), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(cells(2, 2), (QList<int>{1, 2, 3}));
    insertCentre(*db(), 2, 0, 5); // a centre may be inserted first
    EXPECT_EQ(centres(2), (QList<int>{5, 1, 2, 3, 4}));

    // The row at position 1 is the E4 cell just inserted at index 0; a new cell starts with a null
    // formula and ModelWCisAdder 1.
    const auto fresh = db()->rows("SELECT ModelWCFormula, ModelWCisAdder FROM ModelWC "
                                  "WHERE ModelWCModelID=1 AND ModelWCWCID=2 AND ModelWCOrder=1");
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_TRUE(fresh[0][0].isNull());
    EXPECT_EQ(fresh[0][1].toInt(), 1);
}

TEST_F(ModelStructureTest, EmptyModel)
{
    // Model 7 has no centres, so its highest position is 0 and the first insert at index 0 takes
    // position 1.
    EXPECT_EQ(maxCentrePosition(*db(), 7), 0);
    insertCentre(*db(), 7, 0, 3);
    EXPECT_EQ(centres(7), QList<int>{3});
    EXPECT_EQ(cellCount(*db(), 7, 3), 0);
}

TEST_F(ModelStructureTest, MovesSwapWithTheNeighbourOnly)
{
    struct Case
    {
        const char *what;
        int w, q, direction;
        bool moved;
        QList<int> centresAfter;
        QList<int> cellsOfCentre2After;
    };
    // w names the centre and q a cell position under it, 0 meaning the centre itself; direction is
    // -1 for up and +1 for down, and the calls pass w and q again as the last two arguments.
    const Case cases[] = {
        {"centre 3 up", 3, 0, -1, true, {1, 3, 2}, {1, 2, 3}},
        {"centre 1 down", 1, 0, +1, true, {2, 1, 3}, {1, 2, 3}},
        {"first centre up", 1, 0, -1, false, {1, 2, 3}, {1, 2, 3}},
        {"last centre down", 3, 0, +1, false, {1, 2, 3}, {1, 2, 3}},
        {"cell 2 up", 2, 2, -1, true, {1, 2, 3}, {2, 1, 3}},
        {"cell 2 down", 2, 2, +1, true, {1, 2, 3}, {1, 3, 2}},
        {"first cell up", 2, 1, -1, false, {1, 2, 3}, {1, 2, 3}},
        {"last cell down stays in its centre", 2, 3, +1, false, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own database with two 3x3 models, so moves from earlier cases
        // do not accumulate.
        freshDatabase();
        build(1, 3, 3);
        build(2, 3, 3);
        EXPECT_EQ(moveItem(*db(), 1, c.w, c.q, c.direction, c.w, c.q), c.moved);
        EXPECT_EQ(centres(1), c.centresAfter);
        EXPECT_EQ(cells(1, 2), c.cellsOfCentre2After);
        for (int wc = 1; wc <= 3; ++wc)
            if (wc != 2)
                EXPECT_EQ(cells(1, wc), (QList<int>{1, 2, 3})); // cells travel with their centre
        EXPECT_EQ(centres(2), (QList<int>{1, 2, 3}));
        EXPECT_EQ(cells(2, 2), (QList<int>{1, 2, 3}));
    }
}

TEST_F(ModelStructureTest, DeletesCloseTheGapInTheirModelOnly)
{
    build(1, 3, 3);
    build(2, 3, 3);
    {
        // A named sum tied to model 1, centre 2 with element -1; deleting that centre must keep
        // it, as the count below checks.
        db()->exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) VALUES (9, 1, 2, -1)", {});
    }
    deleteCentre(*db(), 1, 2, 2);
    EXPECT_EQ(centres(1), (QList<int>{1, 3}));
    EXPECT_EQ(cellCount(*db(), 1, 2), 0);
    EXPECT_EQ(cells(2, 2), (QList<int>{1, 2, 3}));
    EXPECT_EQ(db()->scalar("SELECT COUNT(*) FROM CalcVariable").toInt(), 1); // named sums stay

    // deleteCell names both the position and the element there. After position 2 goes, E3 moves up
    // to position 2, and once E1 goes, E3 is at position 1, which is why the last call addresses
    // it as position 1.
    deleteCell(*db(), 1, 3, 2, 2);
    EXPECT_EQ(cells(1, 3), (QList<int>{1, 3}));
    deleteCell(*db(), 1, 3, 1, 1);
    deleteCell(*db(), 1, 3, 1, 3);
    EXPECT_EQ(cells(1, 3), QList<int>{});
    EXPECT_EQ(centres(1), (QList<int>{1, 3})); // a centre without cells stays
}

TEST_F(ModelStructureTest, AFailedOperationChangesNothing)
{
    struct Case
    {
        const char *what;
        const char *trigger;
        std::function<void()> op;
    };
    // The move triggers abort only updates of a row whose stored position is 0, a position a built
    // model never holds, so they fire only on a row the move itself placed there; the other
    // triggers abort the insert or the gap-closing update.
    const Case cases[] = {
        {"centre move failing at its last statement",
         "CREATE TRIGGER t BEFORE UPDATE ON QuoteModelSetup WHEN OLD.ModelSWCOrder=0 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { moveItem(*db(), 1, 2, 0, -1, 2, 0); }},
        {"cell move failing at its last statement",
         "CREATE TRIGGER t BEFORE UPDATE ON ModelWC WHEN OLD.ModelWCOrder=0 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { moveItem(*db(), 1, 2, 2, 1, 2, 2); }},
        {"centre insert failing after the shift",
         "CREATE TRIGGER t BEFORE INSERT ON QuoteModelSetup BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { insertCentre(*db(), 1, 1, 5); }},
        {"cell insert failing after the shift",
         "CREATE TRIGGER t BEFORE INSERT ON ModelWC BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { insertCell(*db(), 1, 2, 1, 4); }},
        {"centre delete failing at closing the gap",
         "CREATE TRIGGER t BEFORE UPDATE ON QuoteModelSetup BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { deleteCentre(*db(), 1, 2, 2); }},
        {"cell delete failing at closing the gap",
         "CREATE TRIGGER t BEFORE UPDATE ON ModelWC BEGIN SELECT RAISE(ABORT, 'refused'); END",
         [this] { deleteCell(*db(), 1, 2, 1, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        build(1, 3, 3);
        trigger(c.trigger);
        // Each operation must throw Sql::Error and leave model 1 exactly as built, including the
        // changes of statements that ran before the aborted one.
        EXPECT_THROW(c.op(), Sql::Error);
        EXPECT_EQ(centres(1), (QList<int>{1, 2, 3}));
        for (int wc = 1; wc <= 3; ++wc)
            EXPECT_EQ(cells(1, wc), (QList<int>{1, 2, 3}));
    }
}

namespace {

QStringList texts(const LookupRows &rows)
{
    // Flattens lookup rows to "key text" for comparison; the text holds the name and the
    // description joined by " : ", as in "7 Alpha : d".
    QStringList out;
    for (const LookupRow &r : rows)
        out << QString::number(r.key) + QLatin1Char(' ') + r.text;
    return out;
}

} // namespace

TEST_F(ModelStructureTest, CentresNotInModelAreTheOthersByNameWhateverTheCaseAndIndexes)
{
    // W1..W5 exist; the names below sort apart from their keys and two differ only in case.
    for (const char *name : {"beta", "Alpha", "alpha", "Gamma"})
        db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, 'd')", {{"n", QString::fromLatin1(name)}});
    // Model 1 holds W1 and W2 and, after the insert below, Gamma (ID 9), so those three must be
    // absent from the list.
    build(1, 2, 0);             // model 1 holds W1 and W2
    insertCentre(*db(), 2, 0, 6); // another model's centre stays offered to model 1
    insertCentre(*db(), 1, 2, 9);

    // The list is sorted by name ignoring case, with Alpha (7) before alpha (8); beta (6) appears
    // although model 2 holds it.
    const QStringList expected = {"7 Alpha : d", "8 alpha : d", "6 beta : d", "3 W3 : ", "4 W4 : ", "5 W5 : "};
    EXPECT_EQ(texts(centresNotInModel(*db(), 1)), expected);
    // The read indexes only make it faster: without them the list and its order stay.
    for (const QVariantList &r : db()->rows("SELECT name FROM sqlite_master WHERE type='index' "
                                            "AND name LIKE 'Quorvane%' ORDER BY name"))
        db()->exec("DROP INDEX " + r[0].toString());
    EXPECT_EQ(texts(centresNotInModel(*db(), 1)), expected);
}

TEST_F(ModelStructureTest, TheStructureListsGrowWithTheCentresNotWithTheirSquare)
{
    // Two models share the centres, each holding every other one in a shuffled order, as a
    // business's models do; every cell has a formula, so the tree's check does its whole work.
    const auto buildCentres = [this](int n) {
        makeDatabase(QString("growth%1.db").arg(n));
        Sql::Transaction tr(*db());
        // A permutation of 1..n, so the zero-padded centre names do not sort in the same order as
        // the IDs.
        QVector<int> order(n);
        for (int i = 0; i < n; ++i)
            order[i] = int((qint64(i) * 7919) % n) + 1; // a fixed permutation: 7919 is prime
        for (int i = 1; i <= n; ++i)
            db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, '')",
                       {{"n", QString("W%1").arg(order[i - 1], 6, 10, QLatin1Char('0'))}});
        db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (1, 'E')", {});
        int pos[3] = {0, 0, 0};
        // Even IDs go to model 1 and odd ones to model 2, each model taking consecutive positions
        // in the shuffled order, and each centre gets one cell with formula 2*3.
        for (int i = 0; i < n; ++i) {
            const int wc = order[i];
            const int model = 1 + wc % 2;
            db()->exec("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
                       "VALUES (:m, :w, :p)",
                       {{"m", model}, {"w", wc}, {"p", ++pos[model]}});
            db()->exec("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                       "ModelWCFormula, ModelWCOrder, ModelWCisAdder) VALUES (:m, :w, 1, '2*3', 1, 1)",
                       {{"m", model}, {"w", wc}});
        }
        tr.commit();
    };
    struct Case
    {
        const char *list;
        std::function<int(Sql::Connection &)> read; // returns the rows read
    };
    // Each reader's count is expected to equal half the centres, the share model 1 holds.
    const Case cases[] = {
        {"centres not in the model", [](Sql::Connection &c) { return int(ModelStructure::centresNotInModel(c, 1).size()); }},
        {"centres of the model", [](Sql::Connection &c) { return int(ModelStructure::centres(c, 1).size()); }},
        {"the tree's rows",
         [](Sql::Connection &c) {
             TQuoteCreator creator(c);
             creator.Init(1);
             creator.checkQuoteModel();
             return int(creator.ErrorList.size());
         }},
        {"highest position", [](Sql::Connection &c) { return ModelStructure::maxCentrePosition(c, 1); }},
    };
    const int small = 300;
    QVector<qint64> stepsSmall;
    buildCentres(small);
    for (const Case &c : cases)
        stepsSmall << db()->engineSteps([&] { EXPECT_EQ(c.read(*db()), small / 2) << c.list; });
    buildCentres(2 * small);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].list);
        const qint64 steps = db()->engineSteps([&] { EXPECT_EQ(cases[i].read(*db()), small); });
        // Twice the centres: about twice the work, never four times.
        EXPECT_LT(double(steps), 2.6 * double(stepsSmall[i])) << steps << " after " << stepsSmall[i];
    }
}

TEST_F(ModelStructureTest, AChangeThroughAStalePictureOfTheModelIsRefused)
{
    // Another window changed the model after the structure window read it; the window's change,
    // addressed by what it read, must write nothing rather than hit another item or leave a
    // duplicate, a gap or rows of a model that is gone.
    struct Case
    {
        const char *what;
        std::function<void()> meanwhile; // the other window
        std::function<void()> op;        // the stale window, as it read the model
        QList<int> centresAfter;
        QList<int> cellsOfCentre2After;
    };
    // Each case applies the other window's change first and then the stale call with the arguments
    // it would have used before. For example, after centre 3 is deleted, inserting at index 3
    // addresses a position beyond the two centres left.
    const Case cases[] = {
        {"a centre added meanwhile is not added twice", [this] { insertCentre(*db(), 1, 3, 4); },
         [this] { insertCentre(*db(), 1, 3, 4); }, {1, 2, 3, 4}, {1, 2, 3}},
        {"a centre after a position gone", [this] { deleteCentre(*db(), 1, 3, 3); },
         [this] { insertCentre(*db(), 1, 3, 4); }, {1, 2}, {1, 2, 3}},
        {"a cell under a centre removed meanwhile", [this] { deleteCentre(*db(), 1, 2, 2); },
         [this] { insertCell(*db(), 1, 2, 0, 4); }, {1, 3}, {}},
        {"a cell after a position gone", [this] { deleteCell(*db(), 1, 2, 3, 3); },
         [this] { insertCell(*db(), 1, 2, 3, 4); }, {1, 2, 3}, {1, 2}},
        {"a centre moved meanwhile is not moved again",
         [this] { moveItem(*db(), 1, 2, 0, +1, 2, 0); },
         [this] { moveItem(*db(), 1, 2, 0, -1, 2, 0); }, {1, 3, 2}, {1, 2, 3}},
        {"a cell moved meanwhile is not moved again", [this] { moveItem(*db(), 1, 2, 1, +1, 2, 1); },
         [this] { moveItem(*db(), 1, 2, 1, +1, 2, 1); }, {1, 2, 3}, {2, 1, 3}},
        {"a centre that moved is not deleted at its old position",
         [this] { moveItem(*db(), 1, 1, 0, +1, 1, 0); },
         [this] { deleteCentre(*db(), 1, 2, 2); }, {2, 1, 3}, {1, 2, 3}},
        {"a cell that moved is not deleted: the cell now there stays",
         [this] { moveItem(*db(), 1, 2, 1, +1, 2, 1); },
         [this] { deleteCell(*db(), 1, 2, 1, 1); }, {1, 2, 3}, {2, 1, 3}},
        {"a model now used in a quote",
         [this] {
             // A quote setup on model 1 with one quote row makes the model count as used, after
             // which even a move in it is refused.
             db()->exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('q', 1)", {});
             db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)", {});
         },
         [this] { insertCell(*db(), 1, 2, 3, 4); }, {1, 2, 3}, {1, 2, 3}},
        {"a model used in a quote keeps its order",
         [this] {
             db()->exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('q', 1)", {});
             db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)", {});
         },
         [this] { moveItem(*db(), 1, 2, 0, -1, 2, 0); }, {1, 2, 3}, {1, 2, 3}},
    };
    // Each case gets a fresh 3x3 model; after the refusal the centres and the cells of centre 2
    // must be exactly what the other window's change left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshDatabase();
        build(1, 3, 3);
        c.meanwhile();
        EXPECT_THROW(c.op(), StaleWrite);
        EXPECT_EQ(centres(1), c.centresAfter);
        EXPECT_EQ(cells(1, 2), c.cellsOfCentre2After);
    }

    // A model deleted meanwhile gets no rows.
    freshDatabase();
    // Model 3 is deleted before any insert, so inserting a centre into it must throw and leave
    // QuoteModelSetup empty.
    db()->exec("DELETE FROM QuoteModel WHERE ModelID=3", {});
    EXPECT_THROW(insertCentre(*db(), 3, 0, 1), StaleWrite);
    EXPECT_EQ(db()->scalar("SELECT COUNT(*) FROM QuoteModelSetup").toInt(), 0);
}
