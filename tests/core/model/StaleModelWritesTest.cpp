// The writes of the base data and the models, made through a picture of the file that another
// copy of the program changed meanwhile (a second connection on the same file stands in for it).
// Each case runs twice: on a file nobody else touched, where the write is stored (the control),
// and after the other copy's change, where it is refused with nothing written.

#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/model/CellFormula.h"
#include "core/model/CostElementData.h"
#include "core/model/ModelStructure.h"
#include "core/model/NamedRows.h"
#include "core/model/NamedSums.h"
#include "core/model/QuoteModelData.h"
#include "core/model/VariableData.h"
#include "core/model/WorkCenterData.h"
#include "core/quotes/PackageData.h"
#include "support/TempEnv.h"
#include "ui/common/StaleWriteText.h"

#include <functional>

namespace {

using Cause = StaleWrite::Cause;
using NamedRows::Rename;

// Fixture that fills a database with a known set of rows and dumps the tables the writes touch, so
// a refusal can be checked against what was stored before it.
class StaleModelWritesTest : public TempEnvTest
{
protected:
    // Model 1 "Gamma" versions 1 and 2, centre 1 "Alpha" (in model 1 with the cells of cost
    // elements 1 "Labour" and 2 "Paint", and the sum "Alpha total"), centre 2 "Beta" and cost
    // element 3 "Energy" unused, variable 1 "Paint1" (manual), package 1 "PackA".
    void fill(Sql::Connection &c)
    {
        c.exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
               "VALUES ('Gamma', '', 1, 'EUR'), ('Gamma', '', 2, 'EUR')");
        c.exec("INSERT INTO WC (WC_Name, WC_Description) VALUES ('Alpha', ''), ('Beta', '')");
        c.exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (1, 'Labour'), (2, 'Paint'), (3, 'Energy')");
        c.exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES ('Paint1', '', 1)");
        c.exec("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('PackA', '')");
        // The structure calls run after the centres and cost elements they name exist; the cases
        // below show that these calls refuse rows that are gone.
        ModelStructure::insertCentre(c, 1, 0, 1);
        ModelStructure::insertCell(c, 1, 1, 0, 1);
        ModelStructure::insertCell(c, 1, 1, 1, 2);
        // The sum is saved after its centre is in the model; one case later removes it through
        // another connection and renames it through this one.
        NamedSums::save(c, -1, "Alpha total", "", 1, 1, NamedSums::WholeCentre);
    }
    // Every row of the tables these writes touch, to tell that a refusal wrote nothing.
    QString dump()
    {
        QString out;
        for (const char *t : {"WC", "Package", "QuoteModel", "Variables", "CostElement", "QuoteModelSetup",
                              "ModelWC", "CalcVariable"}) {
            // ORDER BY 1 sorts by the first column, so the same stored content always dumps to the
            // same text.
            for (const QVariantList &r : db()->rows(QString("SELECT * FROM %1 ORDER BY 1").arg(t))) {
                out += t;
                for (const QVariant &v : r)
                    out += '|' + v.toString();
                out += '\n';
            }
        }
        return out;
    }
    // Reads the first column of the first row as an int; the callers pass COUNT(*) queries.
    int count(const QString &sql) { return db()->scalar(sql).toInt(); }
};

// One stale-write case: what the other connection changes, the write made from the earlier
// picture, and how it must be refused.
struct Case
{
    const char *what;
    std::function<void(Sql::Connection &)> other; // what the other copy did meanwhile
    std::function<void(Sql::Connection &)> write; // this copy's write, from what it showed
    // The StaleWrite cause the refused write must carry.
    Cause cause;
    QString words; // how the refusal reads; empty: not compared here
};

TEST_F(StaleModelWritesTest, AWriteThroughAStalePictureIsRefusedAndWritesNothing)
{
    const Case cases[] = {
        // The list windows: a rename of a row deleted meanwhile names the row as shown.
        {"centre renamed after another copy deleted it",
         [](Sql::Connection &o) { o.exec("DELETE FROM WC WHERE WC_ID=2"); },
         [](Sql::Connection &c) {
             // The write passes the name as shown ("Beta"), which lets the refusal quote it after
             // the row itself is gone.
             NamedRows::update(c, WorkCenters::table(), 2, "Beta", "Gamma centre", "", Rename::FreeName);
         },
         Cause::Gone,
         "The calc center \"Beta\" no longer exists (it was deleted in another window), so it was not "
         "renamed to \"Gamma centre\". What is stored is shown now."},
        {"centre renamed to a name another copy took after the question",
         [](Sql::Connection &o) { o.exec("INSERT INTO WC (WC_Name) VALUES ('Delta')"); },
         [](Sql::Connection &c) { NamedRows::update(c, WorkCenters::table(), 2, "Beta", "Delta", "", Rename::FreeName); },
         Cause::NameTaken,
         "Another calc center named \"Delta\" was stored in another window meanwhile, so nothing was "
         "stored. What is stored is shown now. Choose another name."},
        {"centre added under a name another copy took",
         [](Sql::Connection &o) { o.exec("INSERT INTO WC (WC_Name) VALUES ('Delta')"); },
         [](Sql::Connection &c) { NamedRows::insert(c, WorkCenters::table(), "Delta", "mine"); },
         Cause::NameTaken, {}},
        {"package renamed to a name another copy took after the question",
         [](Sql::Connection &o) { o.exec("INSERT INTO Package (Pack_Name) VALUES ('PackX')"); },
         [](Sql::Connection &c) { NamedRows::update(c, Packages::table(), 1, "PackA", "PackX", "", Rename::FreeName); },
         Cause::NameTaken, {}},
        {"package added under a name another copy took",
         [](Sql::Connection &o) { o.exec("INSERT INTO Package (Pack_Name) VALUES ('PackX')"); },
         [](Sql::Connection &c) { NamedRows::insert(c, Packages::table(), "PackX", ""); },
         Cause::NameTaken, {}},
        {"cost element renamed after another copy deleted it",
         [](Sql::Connection &o) { o.exec("DELETE FROM ModelWC WHERE ModelWCCostElement=2; DELETE FROM CostElement WHERE CostElementID=2"); },
         [](Sql::Connection &c) { NamedRows::update(c, CostElements::table(), 2, "Paint", "Lacquer", ""); },
         Cause::Gone,
         "The cost element \"Paint\" no longer exists (it was deleted in another window), so it was not "
         "renamed to \"Lacquer\". What is stored is shown now."},
        {"cost element added under a name another copy took",
         [](Sql::Connection &o) { CostElements::append(o, "Wood"); },
         [](Sql::Connection &c) { CostElements::append(c, "Wood"); },
         Cause::NameTaken, {}},
        {"cost element moved down from where another copy moved it away",
         [](Sql::Connection &o) { CostElements::moveDown(o, {1, 1, "Labour"}); },
         [](Sql::Connection &c) { CostElements::moveDown(c, {1, 1, "Labour"}); },
         Cause::Moved,
         "The cost element \"Labour\" was moved in another window, so nothing was changed here. What is "
         "stored is shown now. Choose it again."},
        // Quote models: the version offered before the question is no longer the next one.
        {"model version added after the question",
         [](Sql::Connection &o) { QuoteModels::insert(o, "Gamma", "theirs", 3, "EUR"); },
         [](Sql::Connection &c) { QuoteModels::insert(c, "Gamma", "mine", 3, "USD"); },
         Cause::NameTaken,
         "Version 3 of the quote model \"Gamma\" was stored in another window meanwhile, so nothing was "
         "stored. The models are shown as stored now; add it again to be offered the next version "
         "number."},
        {"model saved after another copy deleted it",
         [](Sql::Connection &o) { o.exec("DELETE FROM QuoteModel WHERE ModelID=2"); },
         [](Sql::Connection &c) { QuoteModels::update(c, 2, "Gamma", "Gamma II", "", "EUR"); },
         Cause::Gone, {}},
        // Variables: the in-use test looks at the name as stored, not as the window loaded it.
        {"variable renamed after another copy renamed it and used the new name",
         [](Sql::Connection &o) {
             // The other copy renames and then uses the new name in a formula. This copy's write
             // still names "Paint1", and the in-use check finds "Paint2" as stored.
             Variables::update(o, 1, "Paint1", "Paint2", "", 1);
             o.exec("UPDATE ModelWC SET ModelWCFormula='[Paint2]*2' WHERE ModelWCCostElement=2");
         },
         [](Sql::Connection &c) { Variables::update(c, 1, "Paint1", "Paint3", "", 1); },
         Cause::InUse,
         "The variable \"Paint1\" is now named \"Paint2\" and used in model formulas (it was changed in "
         "another window), so its name and type cannot be changed; nothing was stored. What is stored "
         "is shown now."},
        {"variable's description saved after another copy renamed it and used the new name",
         [](Sql::Connection &o) {
             // Here this copy changes only the description from what it loaded, yet the write is
             // refused as InUse because the stored name is now used.
             Variables::update(o, 1, "Paint1", "Paint2", "", 1);
             o.exec("UPDATE ModelWC SET ModelWCFormula='[Paint2]' WHERE ModelWCCostElement=2");
         },
         [](Sql::Connection &c) { Variables::update(c, 1, "Paint1", "Paint1", "described", 1); },
         Cause::InUse, {}},
        {"variable retyped after another copy used it",
         [](Sql::Connection &o) { o.exec("UPDATE ModelWC SET ModelWCFormula='[Paint1]' WHERE ModelWCCostElement=2"); },
         [](Sql::Connection &c) { Variables::update(c, 1, "Paint1", "Paint1", "", 0); },
         Cause::InUse,
         "The variable \"Paint1\" is now used in model formulas (it was used in another window), so its "
         "name and type cannot be changed; nothing was stored. What is stored is shown now."},
        {"variable saved after another copy deleted it",
         [](Sql::Connection &o) { o.exec("DELETE FROM Variables WHERE VariableID=1"); },
         [](Sql::Connection &c) { Variables::update(c, 1, "Paint1", "Paint3", "", 1); },
         Cause::Gone, {}},
        {"variable added under the name of a sum another copy stored",
         [](Sql::Connection &o) { NamedSums::save(o, -1, "Total", "", 1, 1, 1); },
         [](Sql::Connection &c) { Variables::insert(c, "Total", "", 1); },
         Cause::NameTaken, {}},
        // The structure window: a centre or cost element deleted from its list meanwhile.
        {"centre inserted into a model after another copy deleted it",
         [](Sql::Connection &o) { o.exec("DELETE FROM WC WHERE WC_ID=2"); },
         [](Sql::Connection &c) { ModelStructure::insertCentre(c, 2, 0, 2, "Beta : "); },
         Cause::Gone,
         "The calc center \"Beta : \" no longer exists (it was deleted in another window), so it was not "
         "added to the model. The lists are shown as stored now."},
        {"cell inserted after another copy deleted its cost element",
         [](Sql::Connection &o) { o.exec("DELETE FROM CostElement WHERE CostElementID=3"); },
         [](Sql::Connection &c) { ModelStructure::insertCell(c, 1, 1, 2, 3, "Energy"); },
         Cause::Gone, {}},
        // The formula editor: what another copy stored after this one loaded the cell.
        {"typed formula over one another copy stored meanwhile",
         [](Sql::Connection &o) { CellFormula::save(o, 1, 1, 2, {"[Paint1]*3", true}, {"", true}); },
         [](Sql::Connection &c) { CellFormula::save(c, 1, 1, 2, {"2+2", true}, {"", true}); },
         Cause::Changed,
         "The formula of this calc element was changed in another window meanwhile, so yours was not "
         "stored. The stored formula is:\n\n[Paint1]*3\n\nYours stays in the editor: leave the calc "
         "element again to store it over the stored one, or change it first."},
        // Named sums: a rename through a link another copy removed names the sum shown.
        {"sum renamed after another copy removed it",
         [](Sql::Connection &o) { NamedSums::save(o, 2, "", "", 1, 1, NamedSums::WholeCentre); },
         [](Sql::Connection &c) { NamedSums::save(c, 2, "Alpha sum", "", 1, 1, NamedSums::WholeCentre, "Alpha total"); },
         Cause::Gone,
         "This calc center no longer has the sum \"Alpha total\" (it was removed in another window), so "
         "it was not renamed to \"Alpha sum\". The stored state is shown now; type the name again to add "
         "it as a new sum."},
    };
    // Each case gets two files with the same number, controlN.db and staleN.db, so no case sees
    // another's rows.
    int file = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The control: nobody else changed the file, and the write is stored.
        makeDatabase(QString("control%1.db").arg(++file));
        fill(*db());
        const QString before = dump();
        // The control must store something. Otherwise an unchanged dump in the stale run could
        // mean that the write does nothing, not that it was refused.
        EXPECT_NO_THROW(c.write(*db()));
        EXPECT_NE(dump(), before) << "the control stored nothing";

        // Uses the same number as the control but a new file, filled the same way.
        makeDatabase(QString("stale%1.db").arg(file));
        fill(*db());
        {
            // A second connection on the same file stands for the other copy. It is closed at the
            // end of the block, before this copy writes.
            Sql::Connection other(db()->fileName());
            c.other(other);
        }
        // Taken after the other copy's change, so the final comparison looks only at what this
        // copy's write did.
        const QString stored = dump();
        // The write must throw StaleWrite with the case's cause. Any other exception leaves the
        // loop and fails the test, and the text is compared only when the case gives it.
        try {
            c.write(*db());
            ADD_FAILURE() << "stored through a stale picture";
        } catch (const StaleWrite &e) {
            EXPECT_EQ(e.cause(), c.cause);
            if (!c.words.isEmpty())
                EXPECT_EQ(staleWriteText(e), c.words);
        }
        // An unchanged dump shows that the refusal wrote nothing to any of the dumped tables.
        EXPECT_EQ(dump(), stored);
    }
}

TEST_F(StaleModelWritesTest, ADeleteTestsTheUseAsStoredWhenItRuns)
{
    // The in-use test ran when the list was shown (or before the delete question); the other copy
    // used the row since.
    struct DeleteCase
    {
        const char *what;
        // SQL the other copy runs on the same file to make the row used.
        const char *other;
        // Returns whether the row was removed.
        std::function<bool(Sql::Connection &)> remove;
        const char *left; // the row is still there
    };
    const DeleteCase cases[] = {
        {"centre put into a model",
         "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (2, 2, 1)",
         [](Sql::Connection &c) { return NamedRows::removeUnused(c, WorkCenters::table(), WorkCenters::references(), 2); },
         "SELECT COUNT(*) FROM WC WHERE WC_ID=2"},
        {"package named by a quote", "INSERT INTO QuoteSetup (QS_Package) VALUES (1)",
         [](Sql::Connection &c) { return NamedRows::removeUnused(c, Packages::table(), Packages::references(), 1); },
         "SELECT COUNT(*) FROM Package WHERE Pack_ID=1"},
        {"model given a structure",
         "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (2, 2, 1)",
         [](Sql::Connection &c) { return NamedRows::removeUnused(c, QuoteModels::table(), QuoteModels::references(), 2); },
         "SELECT COUNT(*) FROM QuoteModel WHERE ModelID=2"},
        {"cost element put into a cell",
         "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCOrder) VALUES (2, 2, 3, 1)",
         [](Sql::Connection &c) { return CostElements::removeUnused(c, 3); },
         "SELECT COUNT(*) FROM CostElement WHERE CostElementID=3"},
        {"variable renamed and used under its new name",
         "UPDATE Variables SET VariableName='Paint2' WHERE VariableID=1; "
         "UPDATE ModelWC SET ModelWCFormula='[Paint2]' WHERE ModelWCCostElement=2",
         [](Sql::Connection &c) { return Variables::removeUnused(c, 1); },
         "SELECT COUNT(*) FROM Variables WHERE VariableID=1"},
    };
    // Each case runs unused and then used, each on its own deleteN.db, with N counting up across
    // both runs.
    int file = 0;
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (bool used : {false, true}) {
            makeDatabase(QString("delete%1.db").arg(++file));
            fill(*db());
            if (used) {
                // Only the used run opens the other connection; it is closed at the end of the
                // block, before the remove.
                Sql::Connection other(db()->fileName());
                other.exec(QString::fromLatin1(c.other));
            }
            // The remove succeeds only when nobody used the row; in the used run the use is found
            // as stored at the time of the remove.
            EXPECT_EQ(c.remove(*db()), !used);
            // Used, the row is still there (count 1); unused, it was deleted (count 0).
            EXPECT_EQ(count(c.left), used ? 1 : 0);
        }
    }
}

} // namespace
