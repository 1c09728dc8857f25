/*
 * Tests the new-quote header window and the quote selection dialog against a fixture with two
 * models, one whose only cell has a formula and one whose cell formula is empty, plus one package.
 * Tests set name, description, model and date through widgets found by object name, click buttons,
 * and read back the QuoteSetup and Quote tables. Scripted dialogs record messages and questions
 * and supply queued answers such as "Yes", "No" or "Close". The editor, package and header windows
 * are replaced by lambdas assigned to openEditor, openPackages and openHeader. Some tests open a
 * second connection to the same file to change rows between the window's load and its write, or
 * add a trigger that makes inserts into Quote fail.
 */
#include "core/app/Sql.h"
#include "ui/common/CalendarDateEdit.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/LookupCombo.h"
#include "core/common/QueryModel.h"
#include "ui/quotes/makequote.h"
#include "ui/quotes/selectquote.h"
#include "support/QuoteFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Models "Complete" (one centre, one cell with [Hours]*2) and "Broken" (an empty formula).
class QuoteHeaderTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        const qint32 ce = costElement(QStringLiteral("Labour"), 1);
        const qint32 wc = centre(QStringLiteral("Assembly"));
        variable(QStringLiteral("Hours"), 1);
        complete = model(QStringLiteral("Complete"), QStringLiteral("EUR"));
        modelCentre(complete, wc, 1);
        modelCell(complete, wc, ce, QStringLiteral("[Hours]*2"), true);
        broken = model(QStringLiteral("Broken"), QStringLiteral("USD"));
        modelCentre(broken, wc, 1);
        modelCell(broken, wc, ce, QString(), true);
        // The package list shows this row as "P1 : first". Item 0 of the package combo is the
        // empty entry and packages start at item 1, while rowCount counts only packages.
        db()->exec(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('P1', 'first')"), {});
    }

    // Finds a descendant widget by its object name; findChild gives null when no widget of that
    // type carries the name.
    template<class T>
    static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QLatin1String(name));
    }
    // Chooses a model by name, as the user does in the list.
    static void chooseModel(TNewQuoteForm &f, const QString &name)
    {
        auto *combo = child<LookupCombo>(f, "QuoteModel");
        // An empty name picks item 0, the empty entry, which clears the model choice.
        combo->choose(name.isEmpty() ? 0 : combo->findText(name));
    }

    // Shows the window with name "Q", description "D" and the complete model chosen.
    static void fillNewQuote(TNewQuoteForm &f)
    {
        f.show();
        child<QLineEdit>(f, "QuoteName")->setText(QStringLiteral("Q"));
        child<QLineEdit>(f, "QuoteDescription")->setText(QStringLiteral("D"));
        chooseModel(f, QStringLiteral("Complete"));
    }

    // Ids of the two models, set in SetUp and compared with the QS_Model and ModelID values read
    // back.
    qint32 complete = 0, broken = 0;
};

} // namespace

TEST_F(QuoteHeaderTest, CreateQuoteIsEnabledByNameDescriptionAndACompleteModel)
{
    TNewQuoteForm f(db());
    auto *create = child<QPushButton>(f, "btn_createquote");
    auto *label = child<QLabel>(f, "lb_modelok");
    // A quote not yet stored has no header to update, so that button starts hidden, and the date
    // starts at today.
    EXPECT_TRUE(child<QPushButton>(f, "btn_updateheader")->isHidden());
    EXPECT_EQ(child<CalendarDateEdit>(f, "QuoteDate")->date(), QDate::currentDate());

    // Two spaces still count as a name, so the button is enabled. A null name or description
    // disables it. The broken model disables it and changes the label. The empty entry disables it
    // and clears the label.
    const struct { QString name, description, model; bool enabled; QString label; } cases[] = {
        {QStringLiteral("Q"), QStringLiteral("D"), QStringLiteral("Complete"), true, QStringLiteral("Model is complete!")},
        {QStringLiteral("  "), QStringLiteral("D"), QStringLiteral("Complete"), true, QStringLiteral("Model is complete!")},
        {QString(), QStringLiteral("D"), QStringLiteral("Complete"), false, QStringLiteral("Model is complete!")},
        {QStringLiteral("Q"), QString(), QStringLiteral("Complete"), false, QStringLiteral("Model is complete!")},
        {QStringLiteral("Q"), QStringLiteral("D"), QStringLiteral("Broken"), false, QStringLiteral("Model is not complete!")},
        {QStringLiteral("Q"), QStringLiteral("D"), QString(), false, QString()}, // the empty entry
    };
    for (const auto &c : cases) {
        child<QLineEdit>(f, "QuoteName")->setText(c.name);
        child<QLineEdit>(f, "QuoteDescription")->setText(c.description);
        chooseModel(f, c.model);
        EXPECT_EQ(create->isEnabled(), c.enabled) << c.name.toStdString() << "/" << c.model.toStdString();
        EXPECT_EQ(label->text(), c.label);
    }
    // The last case chose the empty entry, so no model id remains.
    EXPECT_EQ(f.ModelID, -1);
}

TEST_F(QuoteHeaderTest, CreateNoAndCreateAgainUpdatesOneHeaderAndKeepsTypedValues)
{
    ScriptedDialogsScope dlg;
    TNewQuoteForm f(db());
    qint32 editorOpenedOn = 0;
    // Records which header id the editor would open on, instead of opening a window.
    f.openEditor = [&](qint32 id) { editorOpenedOn = id; };
    f.show();
    QTest::keyClicks(child<QLineEdit>(f, "QuoteName"), QStringLiteral("Q'1"));
    QTest::keyClicks(child<QLineEdit>(f, "QuoteDescription"), QStringLiteral("Desc"));
    chooseModel(f, QStringLiteral("Complete"));
    child<CalendarDateEdit>(f, "QuoteDate")->setDate(QDate(2026, 2, 3));
    // Answering "No" to "Quote created" keeps the window open, now on the stored header, so
    // "Update Header" shows.
    dlg->answers.push_back(QStringLiteral("No"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    EXPECT_EQ(dlg->questions(), QStringList{QStringLiteral("Quote created")});
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(child<QPushButton>(f, "btn_updateheader")->isHidden());

    // The date is stored as ISO text (2026-02-03 here). No package is stored as -1, the currency
    // reads back empty and QS_Locked stays NULL.
    const auto rows = db()->rows(QStringLiteral("SELECT QS_ID, QS_Name, QS_Description, QS_Date, QS_Model, "
                                                "QS_Package, QS_Currency, QS_Locked FROM QuoteSetup"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), f.QuoteSetupID);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("Q'1"));
    EXPECT_EQ(rows[0][3].toString(), QStringLiteral("2026-02-03"));
    EXPECT_EQ(rows[0][4].toInt(), complete);
    EXPECT_EQ(rows[0][5].toInt(), -1); // no package
    EXPECT_EQ(rows[0][6].toString(), QString());
    EXPECT_TRUE(rows[0][7].isNull());
    const QVariantMap qs{{QStringLiteral("q"), f.QuoteSetupID}};
    const int lines = db()->scalar(QStringLiteral("SELECT COUNT(*) FROM Quote WHERE QuoteSetupID=:q"), qs).toInt();
    EXPECT_GT(lines, 0);

    // A value typed in between survives the second "Create Quote" on its line.
    db()->exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=7 WHERE QuoteSetupID=:q AND QuoteVarType=1"), qs);
    // "Yes" this time: the second create reuses the one header, keeps the line count and the value
    // 7, opens the editor on that header and hides the window.
    dlg->answers.push_back(QStringLiteral("Yes"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM QuoteSetup")).toInt(), 1);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM Quote WHERE QuoteSetupID=:q"), qs).toInt(), lines);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:q AND "
                                          "QuoteVarType=1"), qs).toDouble(), 7);
    EXPECT_EQ(editorOpenedOn, f.QuoteSetupID);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(QuoteHeaderTest, FillUpValuesUpdateHeaderAndAVanishedHeader)
{
    // A stored header with no lines, loaded by FillUpValues from the row whose id is set in
    // QuoteSetupID.
    const qint32 q = header(QStringLiteral("Old"), QStringLiteral("2025-05-06"), complete);
    ScriptedDialogsScope dlg;
    TNewQuoteForm f(db());
    f.QuoteSetupID = q;
    f.FillUpValues();
    EXPECT_EQ(child<QLineEdit>(f, "QuoteName")->text(), QStringLiteral("Old"));
    EXPECT_EQ(f.ModelID, complete);
    EXPECT_EQ(f.PackageID, -1);
    // A stored package of -1 shows as item 0, the empty entry.
    EXPECT_EQ(child<LookupCombo>(f, "PackageSel")->currentIndex(), 0);
    EXPECT_EQ(child<CalendarDateEdit>(f, "QuoteDate")->date(), QDate(2025, 5, 6));
    EXPECT_TRUE(f.ModelComplete);
    EXPECT_FALSE(child<QPushButton>(f, "btn_updateheader")->isHidden());

    child<QLineEdit>(f, "QuoteName")->setText(QStringLiteral("New"));
    child<LookupCombo>(f, "PackageSel")->choose(1);
    // "Update Header" writes name and package to the header, generates no lines and asks nothing.
    QTest::mouseClick(child<QPushButton>(f, "btn_updateheader"), Qt::LeftButton);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QS_Name FROM QuoteSetup WHERE QS_ID=:q"), {{QStringLiteral("q"), q}}).toString(),
              QStringLiteral("New"));
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QS_Package FROM QuoteSetup WHERE QS_ID=:q"), {{QStringLiteral("q"), q}}).toInt(),
              child<LookupCombo>(f, "PackageSel")->key());
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM Quote")).toInt(), 0); // no lines generated
    EXPECT_TRUE(dlg->asked.isEmpty());

    // The header is gone: the update changes no row, which is an error, and no lines are written.
    db()->exec(QStringLiteral("DELETE FROM QuoteSetup"), {});
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages()[0].startsWith(QLatin1String("Error: ")));
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM Quote")).toInt(), 0);
}

TEST_F(QuoteHeaderTest, NewPackageReloadsThePackageList)
{
    TNewQuoteForm f(db());
    // Stands in for the package window: a package added there must show in the combo once the
    // button returns.
    f.openPackages = [this] {
        db()->exec(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('P2', 'second')"), {});
    };
    auto *combo = child<LookupCombo>(f, "PackageSel");
    EXPECT_EQ(combo->rowCount(), 1);
    combo->choose(1);
    const qint32 p1 = f.PackageID;
    EXPECT_GT(p1, 0);
    QTest::mouseClick(child<QPushButton>(f, "AddNewPackage"), Qt::LeftButton);
    // The reload gives two packages, with the new one at item 2 as "name : description". The id
    // chosen before is kept.
    EXPECT_EQ(combo->rowCount(), 2);
    EXPECT_EQ(combo->itemText(2), QStringLiteral("P2 : second"));
    EXPECT_EQ(f.PackageID, p1); // the choice made before stays

    // This time the package window deletes the chosen package, so after the reload nothing is
    // chosen.
    f.openPackages = [this] {
        db()->exec(QStringLiteral("DELETE FROM Package WHERE Pack_Name='P1'"), {});
    };
    QTest::mouseClick(child<QPushButton>(f, "AddNewPackage"), Qt::LeftButton);
    EXPECT_EQ(f.PackageID, -1); // deleted there: no longer chosen
}

TEST_F(QuoteHeaderTest, SelectionOpensEditorHeaderWindowOrReportsAMissingQuote)
{
    const qint32 withLines = header(QStringLiteral("A with lines"), QStringLiteral("2026-01-01"), complete);
    // Only the first header gets a line, so opening the second finds its quote data missing.
    line(withLines, {1, 1, -1, QStringLiteral("Price"), 5});
    const qint32 without = header(QStringLiteral("B without"), QStringLiteral("2026-01-01"), complete);

    ScriptedDialogsScope dlg;
    {
        TQuoteSelect s(db());
        EXPECT_EQ(s.model()->rowCount(), 2);
        // No choice is made until a button is used.
        EXPECT_EQ(s.SelectedQuoteID, 0);
        // The row the buttons act on is the highlighted one.
        const QModelIndexList shown = s.grid()->selectionModel()->selectedRows();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown.front().row(), s.grid()->currentIndex().row());
        // Row 0, the highlighted one, is the header with lines: open accepts the dialog with its
        // id.
        QTest::mouseClick(s.findChild<QPushButton *>(QStringLiteral("btn_open")), Qt::LeftButton);
        EXPECT_EQ(s.result(), QDialog::Accepted);
        EXPECT_EQ(s.SelectedQuoteID, withLines);
    }
    {
        TQuoteSelect s(db());
        QVector<qint32> opened;
        s.openHeader = [&](qint32 id) { opened << id; };
        // Row 1 has no lines: open reports the missing data, calls openHeader with its id and ends
        // with ResultQuoteMissing.
        s.grid()->setCurrentIndex(s.model()->index(1, 0));
        s.btn_openClick();
        EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Quote missing: Quote data is missing. Recreate the quote!")});
        EXPECT_EQ(opened, QVector<qint32>{without});
        EXPECT_EQ(s.result(), TQuoteSelect::ResultQuoteMissing);

        // The header link also calls openHeader on the same row, and Cancel sets the id to -1 and
        // ends with ResultCancel.
        s.lb_editquoteheaderClick();
        EXPECT_EQ(opened, (QVector<qint32>{without, without}));
        s.btn_CancelClick();
        EXPECT_EQ(s.SelectedQuoteID, -1);
        EXPECT_EQ(s.result(), TQuoteSelect::ResultCancel);
    }
    // An empty list: both buttons do nothing.
    db()->exec(QStringLiteral("DELETE FROM QuoteSetup"), {});
    // With no rows, both buttons leave openHeader uncalled and the id at 0.
    TQuoteSelect s(db());
    bool opened = false;
    s.openHeader = [&](qint32) { opened = true; };
    s.btn_openClick();
    s.lb_editquoteheaderClick();
    EXPECT_FALSE(opened);
    EXPECT_EQ(s.SelectedQuoteID, 0);
}

TEST_F(QuoteHeaderTest, AModelWithoutCellsAtCreateTimeKeepsTheHeaderAndReportsTwice)
{
    ScriptedDialogsScope dlg;
    TNewQuoteForm f(db());
    fillNewQuote(f);
    ASSERT_TRUE(child<QPushButton>(f, "btn_createquote")->isEnabled());
    // The model loses its cells after it was checked.
    db()->exec(QStringLiteral("DELETE FROM ModelWC"), {});
    dlg->answers.push_back(QStringLiteral("Close"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    // Two dialogs: a question offering only "Close", then a message. The header stays stored with
    // no lines and the window closes.
    ASSERT_EQ(dlg->asked.size(), 2);
    EXPECT_EQ(dlg->asked[0].caption, QStringLiteral("Quote not created"));
    EXPECT_EQ(dlg->asked[0].text, QStringLiteral("The quote could not be created. Please check model and header setup!"));
    EXPECT_EQ(dlg->asked[0].buttons, QStringList{QStringLiteral("Close")});
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Quote not created: Quote data could not be created. Please try it again!")});
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM QuoteSetup")).toInt(), 1);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM Quote")).toInt(), 0);
}

TEST_F(QuoteHeaderTest, CreateQuoteWhoseLinesCannotBeWrittenKeepsNoHeader)
{
    ScriptedDialogsScope dlg;
    TNewQuoteForm f(db());
    fillNewQuote(f);
    // The trigger aborts every insert into Quote, so line generation fails with that error text.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Quote "
                              "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: disk on fire")});
    // The header is not kept either, and the window stays on an unsaved quote with the typed name.
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM QuoteSetup")).toInt(), 0);
    // The window stays open with what was typed, still on a quote not yet saved.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.QuoteSetupID, -1);
    EXPECT_TRUE(child<QPushButton>(f, "btn_updateheader")->isHidden());
    EXPECT_EQ(child<QLineEdit>(f, "QuoteName")->text(), QStringLiteral("Q"));

    // Once the file takes the lines again, the same click creates header and lines.
    db()->exec(QStringLiteral("DROP TRIGGER refuse"));
    // "No" answers the "Quote created" question that follows a successful create.
    dlg->answers.push_back(QStringLiteral("No"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM QuoteSetup")).toInt(), 1);
    EXPECT_GT(f.QuoteSetupID, 0);
}

TEST_F(QuoteHeaderTest, AWriteRefusedByAnotherCopysChangeSaysWhyShowsWhatIsStoredAndKeepsTheTyping)
{
    ScriptedDialogsScope dlg;
    Sql::Connection theirs(db()->fileName()); // the other copy of the program
    TNewQuoteForm f(db());
    fillNewQuote(f);
    auto *packages = child<LookupCombo>(f, "PackageSel");
    packages->choose(1);
    ASSERT_GT(f.PackageID, 0);
    // The other copy deletes the package this window has chosen.
    theirs.exec(QStringLiteral("DELETE FROM Package WHERE Pack_Name='P1'"));

    // The create click names the vanished package, asks no question and stores nothing. It reloads
    // the package list, which is now empty, clears the choice and keeps the typed fields with the
    // button enabled.
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    EXPECT_EQ(dlg->messages(),
              QStringList{QStringLiteral("Error: The package \"P1 : first\" no longer exists (it was "
                                         "deleted in another window), so the quote was not stored. "
                                         "Choose another package, or none.")});
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM QuoteSetup")).toInt(), 0);
    // The packages as stored; the typed quote as it was, ready for another choice.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(packages->rowCount(), 0);
    EXPECT_EQ(f.PackageID, -1);
    EXPECT_EQ(child<QLineEdit>(f, "QuoteName")->text(), QStringLiteral("Q"));
    EXPECT_TRUE(child<QPushButton>(f, "btn_createquote")->isEnabled());

    // Without a package the same click creates the quote; then the other copy renames it, and
    // "Update Header" refuses to store over that unseen.
    dlg->answers.push_back(QStringLiteral("No"));
    QTest::mouseClick(child<QPushButton>(f, "btn_createquote"), Qt::LeftButton);
    ASSERT_GT(f.QuoteSetupID, 0);
    const QVariantMap key{{QStringLiteral("q"), f.QuoteSetupID}};
    // The other copy renames the stored header after this window created it.
    theirs.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Name='Theirs' WHERE QS_ID=:q"), key);
    child<QLineEdit>(f, "QuoteName")->setText(QStringLiteral("Mine"));
    dlg->asked.clear();
    // The update is refused with a message naming the stored name. The row keeps "Theirs" and the
    // field keeps "Mine".
    QTest::mouseClick(child<QPushButton>(f, "btn_updateheader"), Qt::LeftButton);
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages()[0].contains(QLatin1String("(it is stored as \"Theirs\" now)")));
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QS_Name FROM QuoteSetup WHERE QS_ID=:q"), key).toString(),
              QStringLiteral("Theirs"));
    EXPECT_EQ(child<QLineEdit>(f, "QuoteName")->text(), QStringLiteral("Mine"));
    // Pressed again, knowingly, it stores.
    QTest::mouseClick(child<QPushButton>(f, "btn_updateheader"), Qt::LeftButton);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QS_Name FROM QuoteSetup WHERE QS_ID=:q"), key).toString(),
              QStringLiteral("Mine"));
}
