/*
 * These tests drive the work-centre list window through a ListWindowDriver bound to the grid named
 * CenterGrid. ScriptedDialogs records every message box and question and supplies the scripted
 * answers. Each test fills the WC table in a temporary database, builds TWorkCenterForm on it,
 * types into the fields and clicks the buttons. It then compares the grid, the form's edit state
 * and the stored rows. The checks cover the caption and opening order, refusal of duplicate names
 * on add and rename, confirmation before overwrite and delete, and centres still referenced
 * elsewhere. They also cover sorting by column title, errors raised by triggers, closing with
 * Enter or Escape, tooltips and a missing table.
 */
#include "core/app/Sql.h"
#include "ui/model/WorkCenters.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

namespace {

// The base SetUp runs first and makeDatabase second, so every test starts on a freshly made
// schema.
class WorkCentersTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }
    // Rows as "name|description" in key order.
    QStringList stored()
    {
        // Ordering by WC_ID gives insertion order, so these comparisons check what was written no
        // matter how the grid happens to sort.
        QStringList out;
        for (const QVariantList &r :
             db()->rows(QStringLiteral("SELECT WC_Name, WC_Description FROM WC ORDER BY WC_ID")))
            out << r[0].toString() + QLatin1Char('|') + r[1].toString();
        return out;
    }
    // Each seeded name gets the description "about " plus the name, so seeding A stores "A|about
    // A", which later expectations spell out.
    void seed(const QStringList &names)
    {
        for (const QString &n : names)
            db()->exec(QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, :d)"),
                       {{QStringLiteral("n"), n}, {QStringLiteral("d"), QStringLiteral("about ") + n}});
    }
    // Looks up the key by exact name; the tests use it to compare the form's editedId with the key
    // of a row they seeded once.
    qint64 idOf(const QString &name)
    {
        return db()->scalar(QStringLiteral("SELECT WC_ID FROM WC WHERE WC_Name=:n"), {{QStringLiteral("n"), name}})
            .toLongLong();
    }
    // A member rather than a local, so the scripted dialogs are already active while the form's
    // constructor runs; the missing-table test relies on this to catch the box shown during the
    // first load.
    ScriptedDialogsScope dlg;
};

TEST_F(WorkCentersTest, OpensWithCaptionColumnsAndNothingLoaded)
{
    // Two names differ only in letter case, so the test can check that the opening sort ignores
    // case.
    seed({QStringLiteral("beta"), QStringLiteral("Alpha"), QStringLiteral("alpha")});
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Calculation Centers"));
    EXPECT_EQ(d.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Calc Center Name"));
    EXPECT_EQ(d.grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // Opening order ignores letter case; equal names keep the engine's order.
    EXPECT_EQ(d.column(0).mid(2), QStringList{QStringLiteral("beta")});
    // Lower-casing the joined pair accepts Alpha and alpha in either order; the check only fixes
    // that both come before beta.
    EXPECT_EQ(d.column(0).mid(0, 2).join(QLatin1Char(',')).toLower(), QStringLiteral("alpha,alpha"));
    EXPECT_FALSE(d.enabled(QStringLiteral("btn_savedited")));
    // -1 means no row is loaded for editing, which is also why "save edited" starts disabled.
    EXPECT_EQ(f.editedId(), -1);
    EXPECT_EQ(d.currentRow(), 0);
    // Row 0 is current but nothing is selected; the delete test relies on this to show that a
    // current row alone deletes nothing.
    EXPECT_EQ(d.selectedCount(), 0);
}

TEST_F(WorkCentersTest, AddRefusesExactDuplicatesOnly)
{
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));

    // A description with no name is dropped silently: nothing is stored and no box is shown.
    d.type(QStringLiteral("ed_description"), QStringLiteral("no name"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(dlg->asked.isEmpty());

    // refused marks the cases where the add must show the "already exists" box and keep the typed
    // name; every other case must be stored and clear both fields.
    struct Case
    {
        QString name, description;
        bool refused;
    } cases[] = {
        {QStringLiteral("Press"), QStringLiteral(""), false},
        {QStringLiteral("Press"), QStringLiteral("again"), true},
        {QStringLiteral("press"), QStringLiteral("other case"), false},
        {QStringLiteral(" Press"), QStringLiteral("leading blank kept"), false},
        {QStringLiteral("O'Brien \"x\""), QStringLiteral("it's \"quoted\"; DROP TABLE WC;--"), false},
        {QStringLiteral("Fräsen 切削"), QStringLiteral("ünïcödé"), false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        // Cleared on each pass so that messages() holds only the boxes raised by this click.
        dlg->asked.clear();
        d.type(QStringLiteral("ed_name"), c.name);
        d.type(QStringLiteral("ed_description"), c.description);
        d.click(QStringLiteral("btn_add"));
        if (c.refused) {
            EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Calc Center Exists: This calculation center already exists!")});
            EXPECT_EQ(d.text(QStringLiteral("ed_name")), c.name);
        } else {
            EXPECT_TRUE(dlg->asked.isEmpty()) << c.name.toStdString();
            // expected grows only for accepted cases, so after the refused second "Press" it still
            // holds just the first row.
            expected << c.name + QLatin1Char('|') + c.description;
            EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
            EXPECT_EQ(d.text(QStringLiteral("ed_description")), QString());
        }
        // Taken together, the cases show the duplicate check is exact. "press" and " Press" are
        // accepted, so there is no case folding and no trimming, and quotes and non-Latin text are
        // stored verbatim.
        EXPECT_EQ(stored(), expected);
    }
    // The list shows the stored text unchanged.
    EXPECT_EQ(d.cell(d.rowOf(QStringLiteral("O'Brien \"x\"")), 1),
              QStringLiteral("it's \"quoted\"; DROP TABLE WC;--"));
    EXPECT_EQ(d.cell(d.rowOf(QStringLiteral("Fräsen 切削")), 1), QStringLiteral("ünïcödé"));
}

TEST_F(WorkCentersTest, SaveEditedAsksAndRefusesRenameClash)
{
    seed({QStringLiteral("A"), QStringLiteral("B")});
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    const QString overwrite = QStringLiteral(
        "Overwrite: Do you realy want to owerwrite this calculation center name or description?");

    // A double click loads the row into both fields, sets editedId to the row's key and enables
    // "save edited".
    d.doubleClickRow(d.rowOf(QStringLiteral("A")));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("A"));
    EXPECT_EQ(d.text(QStringLiteral("ed_description")), QStringLiteral("about A"));
    EXPECT_EQ(f.editedId(), idOf(QStringLiteral("A")));
    EXPECT_TRUE(d.enabled(QStringLiteral("btn_savedited")));

    // Add As New with the loaded name is the plain duplicate refusal.
    d.click(QStringLiteral("btn_add"));
    // Editing mode does not change Add: the loaded name still exists, so Add gives the plain
    // refusal.
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Calc Center Exists: This calculation center already exists!")});

    // Rename onto B: refused, nothing asked, still loaded.
    dlg->asked.clear();
    d.type(QStringLiteral("ed_name"), QStringLiteral("B"));
    // Renaming onto another centre's name is refused before any overwrite question is asked, and
    // the form keeps A loaded.
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Calc Center Exists: This calculation center name already exists and the current one cannot be renamed to this!")});
    EXPECT_EQ(f.editedId(), idOf(QStringLiteral("A")));

    // Same name, new description: "No" keeps everything, the closed box counts as "No".
    for (const char *answer : {"No", "<close>"}) {
        dlg->asked.clear();
        d.type(QStringLiteral("ed_name"), QStringLiteral("A"));
        d.type(QStringLiteral("ed_description"), QStringLiteral("new"));
        // "<close>" is the scripted answer for dismissing the box without pressing a button; the
        // form must treat it like "No".
        dlg->answers.push_back(QString::fromLatin1(answer));
        d.click(QStringLiteral("btn_savedited"));
        EXPECT_EQ(questionTexts(*dlg.d), QStringList{overwrite});
        EXPECT_EQ(dlg->asked[0].buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Yes")}));
        // Index 0 of the button list is "No", so "No" is the default choice.
        EXPECT_EQ(dlg->asked[0].defaultButton, 0);
        EXPECT_EQ(stored(), (QStringList{QStringLiteral("A|about A"), QStringLiteral("B|about B")}));
        EXPECT_EQ(f.editedId(), idOf(QStringLiteral("A")));
        // The typed description survives a "No", so the next pass and the final "Yes" save the
        // same input.
        EXPECT_EQ(d.text(QStringLiteral("ed_description")), QStringLiteral("new"));
    }

    // The fields still hold A and "new" from the last pass, so this Yes writes exactly that.
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("A|new"), QStringLiteral("B|about B")}));
    // A successful save leaves editing mode: editedId goes back to -1, "save edited" is disabled
    // and the fields are cleared.
    EXPECT_EQ(f.editedId(), -1);
    EXPECT_FALSE(d.enabled(QStringLiteral("btn_savedited")));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
    EXPECT_EQ(d.cell(d.rowOf(QStringLiteral("A")), 1), QStringLiteral("new"));
}

TEST_F(WorkCentersTest, DeleteSkipsCentresInUse)
{
    seed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
          QStringLiteral("E")});
    {
        // B becomes referenced by a model setup row and E by a quote line; the delete checks below
        // must refuse each of these two.
        db()->exec(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (1, :id, 1)"),
                   {{QStringLiteral("id"), idOf(QStringLiteral("B"))}});
        db()->exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID, QuoteWCID) VALUES (1, :id)"),
                   {{QStringLiteral("id"), idOf(QStringLiteral("E"))}});
    }
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    const QString question = QStringLiteral(
        "Delete: Do you realy want to delete the selected calculation center(s)? Data cannot be restored!");

    // Nothing selected right after opening: asked, then nothing happens, inputs kept.
    d.type(QStringLiteral("ed_name"), QStringLiteral("typed"));
    // Yes is answered, but with no selection the confirmed delete removes nothing and leaves the
    // typed name in place.
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{question});
    EXPECT_EQ(d.rows(), 5);
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("typed"));

    // "No" deletes nothing.
    d.selectRows({QStringLiteral("A")});
    dlg->answers.push_back(QStringLiteral("No"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(d.rows(), 5);

    // Three selected, one in use by a model structure.
    dlg->asked.clear();
    // D is loaded for editing first, to show that a delete ends editing even though D itself is
    // not deleted.
    d.doubleClickRow(d.rowOf(QStringLiteral("D")));
    d.selectRows({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(d.selectedCount(), 3);
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    // A and C are deleted and B stays; a single failure box reports the refusal.
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Delete failure: One or more selected line is used in quote models or quotes and cannot be deleted!")});
    // The remaining rows B, D and E keep the same order, and the fields and edit state are reset
    // even though part of the delete failed.
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("E")}));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
    EXPECT_EQ(d.text(QStringLiteral("ed_description")), QString());
    EXPECT_EQ(f.editedId(), -1);
    EXPECT_EQ(d.selectedCount(), 0);

    // A centre used only by a quote line stays as well; one box however many are refused.
    dlg->asked.clear();
    d.selectRows({QStringLiteral("B"), QStringLiteral("E")});
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    // B and E are refused for different references, but only one box is shown.
    EXPECT_EQ(dlg->messages().size(), 1);
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("E")}));
}

TEST_F(WorkCentersTest, TitleClickSortsForLaterReloads)
{
    seed({QStringLiteral("A"), QStringLiteral("B")});
    {
        // A gets description z and B gets y, so sorting by description reverses the name order.
        db()->exec(QStringLiteral("UPDATE WC SET WC_Description='z' WHERE WC_Name='A'"), {});
        db()->exec(QStringLiteral("UPDATE WC SET WC_Description='y' WHERE WC_Name='B'"), {});
    }
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    d.clickTitle(1);
    // A click on the description title sorts ascending by description: y (B), then z (A).
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    d.type(QStringLiteral("ed_name"), QStringLiteral("C"));
    d.type(QStringLiteral("ed_description"), QStringLiteral("x"));
    d.click(QStringLiteral("btn_add"));
    // The reload after the add keeps the description sort: x (C), y (B), z (A).
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    // Plain order without NOCASE after a click on the name title.
    d.type(QStringLiteral("ed_name"), QStringLiteral("a"));
    d.click(QStringLiteral("btn_add"));
    // The fields were cleared by the previous add, so "a" is stored with an empty description.
    // Byte order then puts "a" (97) after "C" (67).
    d.clickTitle(0);
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("a")}));
}

TEST_F(WorkCentersTest, FailedWriteKeepsListAndInputsAndReportsTheError)
{
    seed({QStringLiteral("A")});
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    {
        // The triggers are created after the form has loaded, so the initial list is intact and
        // only the writes fail, each with its trigger's text after "Error: ".
        db()->exec(QStringLiteral("CREATE TRIGGER no_ins BEFORE INSERT ON WC BEGIN SELECT RAISE(ABORT, 'insert refused'); END;"
                                  "CREATE TRIGGER no_upd BEFORE UPDATE ON WC BEGIN SELECT RAISE(ABORT, 'update refused'); END;"
                                  "CREATE TRIGGER no_del BEFORE DELETE ON WC BEGIN SELECT RAISE(ABORT, 'delete refused'); END;"));
    }
    d.type(QStringLiteral("ed_name"), QStringLiteral("B"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: insert refused")});
    EXPECT_EQ(d.column(0), QStringList{QStringLiteral("A")});
    // A failed insert keeps the typed name, unlike a successful add, which clears it.
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("B"));

    dlg->asked.clear();
    d.doubleClickRow(0);
    d.type(QStringLiteral("ed_description"), QStringLiteral("changed"));
    // Yes answers the overwrite question; the update then fails, and editedId shows A is still
    // loaded.
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: update refused")});
    EXPECT_EQ(d.column(0), QStringList{QStringLiteral("A")});
    EXPECT_EQ(f.editedId(), idOf(QStringLiteral("A")));

    dlg->asked.clear();
    d.selectRows({QStringLiteral("A")});
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: delete refused")});
    EXPECT_EQ(d.column(0), QStringList{QStringLiteral("A")});
}

TEST_F(WorkCentersTest, EnterAndEscapeCloseWithoutSaving)
{
    // A fresh form is built for each key, because the previous one has already been closed.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TWorkCenterForm f(db());
        ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
        d.type(QStringLiteral("ed_name"), QStringLiteral("typed"));
        QTest::keyClick(d.edit(QStringLiteral("ed_name")), key);
        EXPECT_FALSE(f.isVisible());
        // Both keys reject the dialog, and the name typed beforehand is never stored.
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_TRUE(stored().isEmpty());
    }
}

TEST_F(WorkCentersTest, TooltipShowsCutOffTextElseTheGridHint)
{
    // The text is long enough that the description column cannot show it whole, which is the case
    // where the tooltip shows the full text.
    const QString longText = QStringLiteral("a description far too long for a column of four hundred pixels, "
                                            "so that the grid cuts it off and the tooltip must show all of it");
    {
        db()->exec(QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES ('A', :d)"), {{QStringLiteral("d"), longText}});
    }
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    // Sends a tooltip help event at the centre of row 0's cell in the given column to the
    // viewport, then reads back whatever text QToolTip now holds.
    auto tipAt = [&](int column) {
        const QRect r = d.grid->visualRect(d.grid->model()->index(0, column));
        QHelpEvent e(QEvent::ToolTip, r.center(), d.grid->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(d.grid->viewport(), &e);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(1), longText);
    // The name "A" fits its column, so the general double-click hint appears instead.
    EXPECT_EQ(tipAt(0), QStringLiteral("Double click on a row to edit the calculation center name or description!"));
    // Hides the tooltip so it does not remain visible for later tests.
    QToolTip::hideText();
}

TEST_F(WorkCentersTest, MissingTableShowsErrorAndAnEmptyList)
{
    {
        // The table is dropped before the form is constructed, so the very first load fails.
        db()->exec(QStringLiteral("DROP TABLE WC"));
    }
    TWorkCenterForm f(db());
    ListWindowDriver d(&f, QStringLiteral("CenterGrid"));
    ASSERT_EQ(dlg->messages().size(), 1);
    // Only the beginning of the message is compared, because text may follow the engine's message.
    EXPECT_TRUE(dlg->messages()[0].startsWith(QLatin1String("Error: no such table: WC")));
    EXPECT_EQ(d.rows(), 0);
    // Loading nothing by double click on an empty grid is harmless.
    QTest::mouseDClick(d.grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(f.editedId(), -1);
}

} // namespace
