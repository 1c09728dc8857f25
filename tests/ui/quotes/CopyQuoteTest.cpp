/*
 * These tests cover the quote-copy window TQuoteCopy and the QuoteCopy functions behind it, using
 * the Source quote and housing model from CopySourceFixture. The window lists quotes by name.
 * Choosing a row fills the name, the description and SelectedQuoteID, and the same-model check box
 * controls whether a model-name prefix can be typed. Refused or failed copies show one "Quote Not
 * Copied" box, keep the window and its inputs, and leave the row counts unchanged. A copy onto a
 * new model closes the window and owns its own model cells, and either kind of copy opens in the
 * editor looking like the source. The main menu action opens the window modally.
 */
#include "core/app/Sql.h"
#include "core/common/QueryModel.h"
#include "core/quotes/QuoteCopy.h"
#include "ui/app/MainWindow.h"
#include "ui/common/Help.h"
#include "ui/quotes/copyquote.h"
#include "ui/quotes/editquote.h"
#include "support/CopySourceFixture.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The fixture's quote "Source" and a quote "Alpha" that the list shows before it.
class CopyQuoteTest : public CopySourceFixture
{
protected:
    // Adds a second quote, Alpha, on the housing model, with one price line.
    void SetUp() override
    {
        CopySourceFixture::SetUp();
        alpha = header("Alpha", "2026-01-01", housing);
        line(alpha, {-1, -1, -1, "Price", 5, 10.0});
        // Gives every quote the description of its name plus " quote", for example "Source quote",
        // which the description field is expected to show.
        db()->exec("UPDATE QuoteSetup SET QS_Description=QS_Name || ' quote'", {});
    }

    int count(const char *table)
    {
        return db()->scalar(QString("SELECT COUNT(*) FROM ") + table).toInt();
    }

    // A missing child fails the test as a non-fatal expectation that names the object, and null is
    // still returned.
    template<class T>
    static T *child(QWidget &w, const char *name)
    {
        T *c = w.findChild<T *>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Clicks the centre of the row's first cell, so the row is chosen through the view's mouse
    // handling, the way a user does it.
    static void clickRow(TQuoteCopy &f, int row)
    {
        QTableView *grid = f.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(f.model()->index(row, 0)).center());
    }
    // Clicks the box itself: the check box is as wide as the window, its text at the left.
    static void toggleSameModel(TQuoteCopy &f)
    {
        auto *box = child<QCheckBox>(f, "chk_keepmodel");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static void clickCopy(TQuoteCopy &f) { QTest::mouseClick(child<QPushButton>(f, "btn_copy"), Qt::LeftButton); }

    // Key of the Alpha quote header, set in SetUp.
    qint32 alpha = 0;
};

} // namespace

TEST_F(CopyQuoteTest, OpensOnTheQuotesByNameWithNothingChosenAndSameModelChecked)
{
    TQuoteCopy f(db());
    f.show();
    // The window must be active for focusWidget to report the field that has the initial focus.
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.objectName(), "QuoteCopy");
    EXPECT_EQ(f.windowTitle(), "Select Quote");
    EXPECT_EQ(f.size(), QSize(663, 534));
    EXPECT_EQ(Help::keyword(&f), "html/CopyQuote.html");
    ASSERT_EQ(f.model()->rowCount(), 2);
    // Alpha comes first because the list is sorted by name.
    EXPECT_EQ(f.model()->displayText(0, 0), "Alpha");
    EXPECT_EQ(f.model()->displayText(1, 1), "Source quote");
    EXPECT_FALSE(f.grid()->horizontalHeader()->isVisible());
    EXPECT_FALSE(f.grid()->verticalHeader()->isVisible());
    EXPECT_TRUE(f.grid()->selectionModel()->selectedRows().isEmpty());
    // 0 means no row has been chosen yet; Close sets it to -1.
    EXPECT_EQ(f.SelectedQuoteID, 0);
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(f, "ed_copyas"));

    auto *same = child<QCheckBox>(f, "chk_keepmodel");
    auto *prefix = child<QLineEdit>(f, "ed_prefix");
    EXPECT_TRUE(same->isChecked());
    EXPECT_FALSE(prefix->isEnabled());
    toggleSameModel(f);
    EXPECT_TRUE(prefix->isEnabled());
    QTest::keyClicks(prefix, "V2 ");
    // Checking the box again disables the prefix field and clears the "V2 " typed into it.
    toggleSameModel(f);
    EXPECT_FALSE(prefix->isEnabled());
    EXPECT_EQ(prefix->text(), QString());

    // A click fills the name and the description from its row; a row reached with the keyboard
    // does the same, so the row shown is always the one copied.
    clickRow(f, 1);
    EXPECT_EQ(child<QLineEdit>(f, "ed_copyas")->text(), "Source");
    EXPECT_EQ(child<QLineEdit>(f, "ed_description")->text(), "Source quote");
    EXPECT_EQ(f.SelectedQuoteID, source);
    // Up moves the current row from Source to Alpha, and the fields and SelectedQuoteID follow it
    // without a click.
    QTest::keyClick(f.grid(), Qt::Key_Up);
    EXPECT_EQ(child<QLineEdit>(f, "ed_copyas")->text(), "Alpha");
    EXPECT_EQ(f.SelectedQuoteID, alpha);

    QTest::mouseClick(child<QPushButton>(f, "btn_Close"), Qt::LeftButton);
    EXPECT_EQ(f.SelectedQuoteID, -1);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(CopyQuoteTest, RefusedAndFailedCopiesSayWhyAndKeepTheWindowAndItsContents)
{
    ScriptedDialogsScope dlg;
    struct Case
    {
        const char *what;
        bool sameModel;
        const char *click; // the quote whose row is clicked; empty: none
        const char *setUp;
        const char *text;
    } cases[] = {
        {"no row clicked, same model", true, "", "", "The quote could not be copied."},
        {"no row clicked, new model", false, "", "", "The quote could not be copied."},
        {"a line refused, same model", true, "Source",
         "CREATE TRIGGER refuse BEFORE INSERT ON Quote BEGIN SELECT RAISE(ABORT, 'disk on fire'); END",
         "The quote could not be copied."},
        {"a cell refused, new model", false, "Source",
         "CREATE TRIGGER refuse BEFORE INSERT ON ModelWC BEGIN SELECT RAISE(ABORT, 'disk on fire'); END",
         "The quote could not be copied."},
        {"model gone", false, "Alpha", "DELETE FROM QuoteModel", "Model could not be copied."},
        {"header deleted after the click", true, "Source", "DELETE FROM QuoteSetup WHERE QS_Name='Source'",
         "The quote could not be copied."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dlg->asked.clear();
        TQuoteCopy f(db());
        f.show();
        // An empty click string means no row is clicked, so the copy runs with nothing chosen.
        if (*c.click)
            clickRow(f, f.model()->rowOfKey(QString(c.click) == "Source" ? source : alpha));
        if (!c.sameModel) {
            toggleSameModel(f);
            QTest::keyClicks(child<QLineEdit>(f, "ed_prefix"), "V2 ");
        }
        // Set after the row click, so this typed name replaces the name the click filled in.
        child<QLineEdit>(f, "ed_copyas")->setText("Typed name");
        // Runs after the row click, so the "header deleted" case removes a quote that is already
        // chosen; for cases with an empty setUp this executes an empty statement.
        db()->exec(c.setUp);
        // Counted after the setup, so the comparisons below measure only what the failed copy left
        // behind.
        const int headers = count("QuoteSetup"), models = count("QuoteModel"), lines = count("Quote");
        clickCopy(f);
        ASSERT_EQ(dlg->asked.size(), 1);
        EXPECT_EQ(dlg->asked[0].caption, "Quote Not Copied");
        EXPECT_EQ(dlg->asked[0].text, c.text);
        EXPECT_EQ(dlg->asked[0].icon, IDialogs::Icon::Information);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(child<QLineEdit>(f, "ed_copyas")->text(), "Typed name");
        EXPECT_EQ(child<QLineEdit>(f, "ed_prefix")->text(), c.sameModel ? "" : "V2 ");
        EXPECT_EQ(count("QuoteSetup"), headers);
        EXPECT_EQ(count("QuoteModel"), models);
        EXPECT_EQ(count("Quote"), lines);
        // The list shows the quotes as stored: a source deleted meanwhile is no longer offered.
        EXPECT_EQ(f.model()->rowCount(), headers);
        // IF EXISTS, because only two cases create the trigger; dropping it keeps the next case
        // free of it.
        db()->exec("DROP TRIGGER IF EXISTS refuse");
    }
}

TEST_F(CopyQuoteTest, CopyOntoANewModelReportsSuccessClosesAndLeavesTheSourceModelAlone)
{
    ScriptedDialogsScope dlg;
    TQuoteCopy f(db());
    f.show();
    clickRow(f, 1);
    toggleSameModel(f);
    QTest::keyClicks(child<QLineEdit>(f, "ed_prefix"), "V2 ");
    child<QLineEdit>(f, "ed_copyas")->setText("Source 2");
    clickCopy(f);
    ASSERT_EQ(dlg->asked.size(), 1);
    EXPECT_EQ(dlg->asked[0].caption, "Quote Copied");
    EXPECT_EQ(dlg->asked[0].text, "The quote is copied successfully.");
    EXPECT_EQ(dlg->asked[0].icon, IDialogs::Icon::Information);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);

    const auto copied = db()->rows("SELECT QS_Model, QS_Description FROM QuoteSetup WHERE QS_Name='Source 2'");
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied[0][1].toString(), "Source quote");
    const QVariantMap m{{"m", copied[0][0]}};
    // The new model is expected to carry the typed prefix in front of the source model's name and
    // to start at version 1.
    EXPECT_EQ(db()->rows("SELECT ModelName, ModelVersion FROM QuoteModel WHERE ModelID=:m", m),
              QVector<QVariantList>({{"V2 Housing", 1}}));
    // Changing the copy's model changes nothing of the source's.
    const auto cellsOfSource = db()->rows("SELECT * FROM ModelWC WHERE ModelWCModelID=:m", {{"m", housing}});
    db()->exec("UPDATE ModelWC SET ModelWCFormula='[Hours]*2' WHERE ModelWCModelID=:m", m);
    EXPECT_EQ(db()->rows("SELECT * FROM ModelWC WHERE ModelWCModelID=:m", {{"m", housing}}), cellsOfSource);
}

TEST_F(CopyQuoteTest, TheCopyOpensInTheEditorWithTheSameLinesInTheSameOrder)
{
    ScriptedDialogsScope dlg;
    const auto shown = [](TEditQuoteForm &f) {
        QVector<QVariantList> lines;
        // The line fields compared below: centre, cost element, variable, name, value, type, adder
        // flag, ok flag, formula and whether a value is present.
        for (const TQRecord &l : f.document().Quotes[0].QuoteLines)
            lines.append({l.QuoteWCID, l.QuoteCEID, l.QuoteVariable, l.QuoteVariableName, l.Value,
                          l.QuoteVarType, l.Adder, l.Ok, l.Formula, l.HasValue});
        return lines;
    };
    TEditQuoteForm original(db());
    original.Init(source);
    original.FormActivate();
    // Requires more than five lines, so the comparison covers more than the header rows.
    ASSERT_GT(original.document().Quotes[0].QuoteLines.size(), 5);

    for (const bool sameModel : {true, false}) {
        SCOPED_TRACE(sameModel ? "same model" : "new model");
        const QuoteCopy::NewHeader h{"Source copy", "d"};
        // Copies directly through QuoteCopy, once per model choice, rather than through the
        // window; the new-model path uses the prefix "New ".
        const QuoteCopy::Result r = sameModel ? QuoteCopy::copySameModel(*db(), source, h)
                                              : QuoteCopy::copyNewModel(*db(), source, h, "New ");
        ASSERT_EQ(r.outcome, QuoteCopy::Outcome::Copied);
        TEditQuoteForm copy(db());
        copy.Init(r.quoteID);
        copy.FormActivate();
        EXPECT_EQ(shown(copy), shown(original));
        ASSERT_EQ(copy.sheet().rowCount(), original.sheet().rowCount());
        ASSERT_EQ(copy.sheet().columnCount(), original.sheet().columnCount());
        for (int row = 0; row < copy.sheet().rowCount(); ++row)
            for (int col = 0; col < copy.sheet().columnCount(); ++col)
                if (row != 1 || col != 0) // the title names the quote
                    EXPECT_EQ(copy.sheet().text(row, col), original.sheet().text(row, col)) << row << "," << col;
        // The excluded title cell is checked separately: it must begin with the copy's name.
        EXPECT_TRUE(copy.sheet().text(1, 0).startsWith("Source copy"));
    }
}

namespace {

class CopyQuoteMenuTest : public SettingsEnvTest
{
protected:
    ScriptedDialogsScope dlg;
};

} // namespace

TEST_F(CopyQuoteMenuTest, CopyQuoteIsEnabledAndOpensTheWindowModally)
{
    // The database must exist before the main window is built, because the window is built on it.
    makeDatabase();
    TWMain w;
    QAction *a = w.action("M_CopyQuote");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    QString seen;
    // A zero-delay timer runs inside the modal loop that trigger starts, so it sees the copy
    // window as the active modal widget and can close it; without it, trigger would not return.
    QTimer::singleShot(0, [&] {
        QWidget *m = QApplication::activeModalWidget();
        ASSERT_NE(m, nullptr);
        seen = m->objectName();
        m->findChild<QPushButton *>("btn_Close")->click();
    });
    a->trigger();
    EXPECT_EQ(seen, "QuoteCopy");
    // Opening and closing through the menu shows no box at all.
    EXPECT_TRUE(dlg->asked.isEmpty());
}
