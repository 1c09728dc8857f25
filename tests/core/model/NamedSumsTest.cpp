#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/model/CellFormula.h"
#include "core/model/ModelStructure.h"
#include "core/model/NamedSums.h"
#include "support/TempEnv.h"
#include "ui/common/StaleWriteText.h"

using NamedSums::WholeCentre;

namespace {

class NamedSumsTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        for (int i = 1; i <= 20; ++i)
            db()->exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
                       "VALUES (:n, '', 1, 'EUR')", {{"n", QString("M%1").arg(i)}});
        // Centres and cost elements 1 to 20, which the structures below name.
        for (int i = 1; i <= 20; ++i) {
            db()->exec("INSERT INTO WC (WC_Name) VALUES (:n)", {{"n", QString("C%1").arg(i)}});
            db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)",
                       {{"o", i}, {"n", QString("E%1").arg(i)}});
        }
        // Models 1 and 2 both hold centre 4 with the cells of cost elements 2 and 3.
        for (qint32 model : {1, 2}) {
            ModelStructure::insertCentre(*db(), model, 0, 4);
            ModelStructure::insertCell(*db(), model, 4, 0, 2);
            ModelStructure::insertCell(*db(), model, 4, 1, 3);
        }
    }
    int count(const char *sql)
    {
        return db()->scalar(sql).toInt();
    }
    QStringList usableNames(qint32 model, qint32 wc, qint32 ce)
    {
        const CellFormula::Orders o = CellFormula::orders(*db(), model, wc, ce);
        QStringList out;
        for (const NamedSums::Usable &u : NamedSums::usable(*db(), model, o.wcOrder, o.ceOrder))
            out << u.name;
        return out;
    }
};

} // namespace

TEST_F(NamedSumsTest, CreateRenameAndDeleteTheSumOfAPlace)
{
    NamedSums::save(*db(), -1, "Mill total", "all of the mill", 1, 4, WholeCentre);
    NamedSums::save(*db(), -1, "it's labour", "quote ' inside", 1, 4, 2);
    NamedSums::Sum centre = NamedSums::load(*db(), 1, 4, WholeCentre);
    NamedSums::Sum cell = NamedSums::load(*db(), 1, 4, 2);
    EXPECT_EQ(centre.name, "Mill total");
    EXPECT_EQ(cell.name, "it's labour");
    EXPECT_EQ(cell.description, "quote ' inside");
    EXPECT_NE(centre.id, cell.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 2);
    EXPECT_EQ(NamedSums::load(*db(), 2, 4, WholeCentre).id, -1); // another model has none

    NamedSums::save(*db(), centre.id, "Mill", "renamed", 1, 4, WholeCentre);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, WholeCentre).name, "Mill");
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, WholeCentre).description, "renamed");

    NamedSums::save(*db(), centre.id, "", "ignored", 1, 4, WholeCentre);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, WholeCentre).id, -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable"), 1);

    NamedSums::save(*db(), -1, "", "nothing", 1, 4, 3); // no name, no sum: nothing written
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable"), 1);
}

TEST_F(NamedSumsTest, ASumSharedWithACopiedModelSurvivesItsRemovalFromOneModel)
{
    NamedSums::save(*db(), -1, "Shared", "", 1, 4, 2);
    const qint32 id = NamedSums::load(*db(), 1, 4, 2).id;
    {
        // what a model copy writes: a link of its own to the same variable
        db()->exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
                   "VALUES (:id, 2, 4, 2)", {{"id", id}});
    }
    NamedSums::save(*db(), id, "Shared renamed", "both", 2, 4, 2);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, 2).name, "Shared renamed"); // renames stay shared

    NamedSums::save(*db(), id, "", "", 2, 4, 2);
    EXPECT_EQ(NamedSums::load(*db(), 2, 4, 2).id, -1);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, 2).id, id);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, 2).name, "Shared renamed");

    NamedSums::save(*db(), id, "", "", 1, 4, 2); // the last link takes the variable with it
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable"), 0);
}

TEST_F(NamedSumsTest, AFailedSaveWritesNothing)
{
    db()->exec("CREATE TRIGGER refuse BEFORE INSERT ON CalcVariable BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(NamedSums::save(*db(), -1, "Orphan", "", 1, 4, 2), Sql::Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 0);
}

TEST_F(NamedSumsTest, ANewSumNeedsItsPlaceInTheModelAndNoSumThereYet)
{
    // Two windows showed the same place without a sum; the first stored one. The second one's
    // new sum would be a second link at the place: hidden in the editor, taken by quotes.
    struct Case
    {
        const char *what;
        qint32 wc, ce;
        const char *before; // what another window did first
        QString message;
    };
    const Case cases[] = {
        {"centre sum stored meanwhile", 4, WholeCentre, "store",
         "This calc center already has the sum \"PaintRenamed\" (stored in another window), "
         "so \"DupSum\" was not added. The stored sum is shown now; type the new name over it to rename it."},
        {"cell sum stored meanwhile", 4, 3, "store",
         "This calc element already has the sum \"PaintRenamed\" (stored in another window), so "
         "\"DupSum\" was not added. The stored sum is shown now; type the new name over it to rename it."},
        {"centre removed meanwhile", 4, WholeCentre, "remove centre",
         "This calc center is no longer in the model (it was removed in another window), so the "
         "sum \"DupSum\" was not added. Choose the model again to see its structure as stored."},
        {"cell removed meanwhile", 4, 3, "remove cell",
         "This calc element is no longer in the model (it was removed in another window), so the sum "
         "\"DupSum\" was not added. Choose the model again to see its structure as stored."},
        {"a centre never in the model", 9, WholeCentre, "",
         "This calc center is no longer in the model (it was removed in another window), so the "
         "sum \"DupSum\" was not added. Choose the model again to see its structure as stored."},
    };
    qint32 model = 10; // a model of its own for each case, shaped as model 1
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++model;
        ModelStructure::insertCentre(*db(), model, 0, 4);
        ModelStructure::insertCell(*db(), model, 4, 0, 2);
        ModelStructure::insertCell(*db(), model, 4, 1, 3);
        const QString before = c.before;
        if (before == "store")
            NamedSums::save(*db(), -1, "PaintRenamed", "", model, c.wc, c.ce);
        else if (before == "remove centre")
            ModelStructure::deleteCentre(*db(), model, 4, 1);
        else if (before == "remove cell")
            ModelStructure::deleteCell(*db(), model, 4, 2, 3);
        const int variables = count("SELECT COUNT(*) FROM Variables");
        const int links = count("SELECT COUNT(*) FROM CalcVariable");
        try {
            NamedSums::save(*db(), -1, "DupSum", "", model, c.wc, c.ce);
            ADD_FAILURE() << "the second sum was added";
        } catch (const StaleWrite &e) {
            EXPECT_EQ(staleWriteText(e), c.message);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), variables);
        EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable"), links);
        EXPECT_EQ(NamedSums::load(*db(), model, c.wc, c.ce).name, before == "store" ? "PaintRenamed" : "");
    }
    // The same place of the other model is a place of its own.
    NamedSums::save(*db(), -1, "Model 2 sum", "", 2, 4, 3);
    EXPECT_EQ(NamedSums::load(*db(), 2, 4, 3).name, "Model 2 sum");
}

TEST_F(NamedSumsTest, RenamingASumRemovedMeanwhileIsAFailure)
{
    // The window still holds the id of a sum that was removed elsewhere: a rename that changes
    // no row must not pass for stored, or the typed name is lost without a word.
    NamedSums::save(*db(), -1, "Mill total", "", 1, 4, WholeCentre);
    const qint32 id = NamedSums::load(*db(), 1, 4, WholeCentre).id;
    NamedSums::save(*db(), id, "", "", 1, 4, WholeCentre);
    EXPECT_THROW(NamedSums::save(*db(), id, "Mill sum", "typed", 1, 4, WholeCentre), Failure);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 0);
    // Read again, the place has no sum, and the same name now creates one.
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, WholeCentre).id, -1);
    NamedSums::save(*db(), -1, "Mill sum", "typed", 1, 4, WholeCentre);
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, WholeCentre).name, "Mill sum");
}

TEST_F(NamedSumsTest, RenamingASharedSumWhoseLinkHereIsGoneChangesNothing)
{
    // A copied model shares the sum; another window removed the copy's link. The copy's stale
    // formula window still holds the id: its rename would change the first model's sum.
    NamedSums::save(*db(), -1, "Shared", "first", 1, 4, 2);
    const qint32 id = NamedSums::load(*db(), 1, 4, 2).id;
    db()->exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
               "VALUES (:id, 2, 4, 2)", {{"id", id}});
    NamedSums::save(*db(), id, "", "", 2, 4, 2);
    try {
        NamedSums::save(*db(), id, "Renamed in the copy", "stale", 2, 4, 2);
        ADD_FAILURE() << "the rename passed for stored";
    } catch (const StaleWrite &e) {
        EXPECT_EQ(e.subject(), StaleWrite::Subject::ElementSum);
        EXPECT_EQ(e.cause(), StaleWrite::Cause::Gone);
    }
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, 2).name, "Shared");
    EXPECT_EQ(NamedSums::load(*db(), 1, 4, 2).description, "first");
    EXPECT_EQ(NamedSums::load(*db(), 2, 4, 2).id, -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable"), 1);
}

TEST_F(NamedSumsTest, UsableSumsFollowTheCellsOwnModel)
{
    // Model 1: centre 10 with elements 1, 2, 3, then centre 20 with elements 1, 2.
    // Model 2 (a copy): centre 20 first, then centre 10 with elements 3, 2, 1.
    using namespace ModelStructure;
    insertCentre(*db(), 1, 0, 10);
    insertCentre(*db(), 1, 1, 20);
    for (int e = 1; e <= 3; ++e)
        insertCell(*db(), 1, 10, e - 1, e);
    for (int e = 1; e <= 2; ++e)
        insertCell(*db(), 1, 20, e - 1, e);
    insertCentre(*db(), 2, 0, 20);
    insertCentre(*db(), 2, 1, 10);
    for (int e : {3, 2, 1})
        insertCell(*db(), 2, 10, cellCount(*db(), 2, 10), e);
    for (int e = 1; e <= 2; ++e)
        insertCell(*db(), 2, 20, e - 1, e);

    NamedSums::save(*db(), -1, "A", "", 1, 10, WholeCentre);
    NamedSums::save(*db(), -1, "A1", "", 1, 10, 1);
    NamedSums::save(*db(), -1, "A2", "", 1, 10, 2);
    NamedSums::save(*db(), -1, "A3", "", 1, 10, 3);
    NamedSums::save(*db(), -1, "B", "", 1, 20, WholeCentre);
    NamedSums::save(*db(), -1, "B1", "", 1, 20, 1);
    {
        // model 2 shares every sum, as a copy does
        db()->exec("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
                   "SELECT CalcVarVarID, 2, CalcVarWC, CalcVarCE FROM CalcVariable WHERE CalcVarModel=1", {});
    }

    struct Case
    {
        const char *what;
        qint32 model, wc, ce;
        QStringList expected;
    };
    const Case cases[] = {
        {"first cell of the first centre", 1, 10, 1, {}},
        {"third cell: the cell sums before it, not its centre's", 1, 10, 3, {"A1", "A2"}},
        {"later centre: every sum before it, centre sum first", 1, 20, 2, {"A", "A1", "A2", "A3", "B1"}},
        {"copy, centre 10 second: its own order", 2, 10, 1, {"B", "B1", "A3", "A2"}},
        {"copy, first centre", 2, 20, 2, {"B1"}},
        {"no such cell", 1, 20, 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(usableNames(c.model, c.wc, c.ce), c.expected);
    }
}

TEST_F(NamedSumsTest, CellFormulaRoundTrip)
{
    ModelStructure::insertCentre(*db(), 1, 0, 10);
    ModelStructure::insertCell(*db(), 1, 10, 0, 5);
    auto cell = CellFormula::load(*db(), 1, 10, 5);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->formula.isEmpty());
    EXPECT_TRUE(cell->isAdder);
    CellFormula::save(*db(), 1, 10, 5, {"[Labour]*2", false}, *cell);
    cell = CellFormula::load(*db(), 1, 10, 5);
    EXPECT_EQ(cell->formula, "[Labour]*2");
    EXPECT_FALSE(cell->isAdder);
    EXPECT_FALSE(CellFormula::load(*db(), 1, 10, 6));
    EXPECT_EQ(CellFormula::orders(*db(), 1, 10, 5).ceOrder, 1);
    EXPECT_EQ(CellFormula::orders(*db(), 1, 10, 6).wcOrder, 0);
}
