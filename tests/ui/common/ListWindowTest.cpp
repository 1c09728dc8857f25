// What the five list windows share: keyboard use (tab order, Enter on a focused button), and
// which row is shown as current and what "Delete Selected" then acts on.
#include "core/app/Sql.h"
#include "ui/model/CostElementSetup.h"
#include "ui/model/QuoteModelForm.h"
#include "ui/model/WorkCenters.h"
#include "ui/model/variablelist.h"
#include "ui/quotes/Packages.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QApplication>
#include <functional>
#include <memory>

namespace {

// Runs the same keyboard and selection checks over the five list windows, each described by one
// Window record, against a database made fresh in SetUp.
class ListWindowKeyboardTest : public TempEnvTest
{
protected:
    // The base SetUp runs first; makeDatabase then builds the file that db() and the windows use.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }

    // One list window and the behaviour that differs between them.
    struct Window
    {
        const char *name;
        std::function<ListWindow *()> make;
        // Object name of the grid handed to ListWindowDriver.
        const char *grid;
        // Object names in the order Tab visits them; the first one is where tabChain starts.
        QStringList tabOrder;
        const char *table; // where "Add As New" writes a row
        // True where Enter in the name box closes the window.
        bool closesOnEnter;
        bool deletesCurrentRow; // else "Delete Selected" deletes the selected rows
        // True where "Save Edited" asks a question that needs the answer "Yes".
        bool asksOverwrite;
    };

    QVector<Window> windows()
    {
        // Splits a space-separated list of object names.
        const auto s = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
        return {
            {"centres", [this] { return new TWorkCenterForm(db()); }, "CenterGrid",
             s("ed_name ed_description btn_add btn_savedited btn_delete CenterGrid btn_close"), "WC", true, false, true},
            {"cost elements", [this] { return new TCostElements(db()); }, "CostGrid",
             s("CostGrid btn_add btn_savedited btn_delete ed_name btn_close"), "CostElement", true, true, true},
            {"variables", [this] { return new TVarsList(db()); }, "VarsGrid",
             s("ed_name ed_type ed_description btn_add btn_savedited btn_delete VarsGrid btn_close"),
             "Variables", false, false, false},
            {"models", [this] { return new TModelForm(db()); }, "ModelGrid",
             s("ed_name ed_description btn_add btn_savedited btn_delete ModelGrid DBMemo1 btn_close cb_currency"),
             "QuoteModel", false, false, true},
            {"packages", [this] { return new TPackageForm(db()); }, "PackageGrid",
             s("ed_name ed_description btn_add btn_savedited btn_delete PackageGrid btn_close"), "Package",
             false, false, true},
        };
    }

    // The named widgets that Tab visits, in order, starting at `first`.
    static QStringList tabChain(QWidget *first)
    {
        QStringList out;
        QWidget *w = first;
        do {
            // Counts only widgets that take Tab focus, are visible, and have a name that does not
            // start with "qt_", so Qt's internal helper widgets are left out.
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                out << w->objectName();
            // The focus chain is circular, so the walk ends when it comes back to the start.
            w = w->nextInFocusChain();
        } while (w != first);
        return out;
    }

    // The table name is spliced into the SQL, so only the fixed names from windows() are passed.
    int rowsIn(const char *table)
    {
        return db()->scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    }

    // Scripted dialogs for every test of the fixture: queued answers reply to questions, and shown
    // messages are recorded.
    ScriptedDialogsScope dlg;
};

TEST_F(ListWindowKeyboardTest, TabOrderOfEachWindow)
{
    for (const Window &c : windows()) {
        // Each window is deleted at the end of its iteration, before the next one is built.
        std::unique_ptr<ListWindow> f(c.make());
        ListWindowDriver d(f.get(), QLatin1String(c.grid));
        QWidget *first = f->findChild<QWidget *>(c.tabOrder.first());
        ASSERT_NE(first, nullptr) << c.name;
        EXPECT_EQ(tabChain(first), c.tabOrder) << c.name;
    }
}

TEST_F(ListWindowKeyboardTest, EnterPressesTheFocusedButton)
{
    for (const Window &c : windows()) {
        std::unique_ptr<ListWindow> f(c.make());
        ListWindowDriver d(f.get(), QLatin1String(c.grid));
        // Makes the window active so that key clicks reach its focused buttons.
        QApplication::setActiveWindow(f.get());
        d.type(QStringLiteral("ed_name"), QStringLiteral("typed"));
        // Only the models window has cb_currency; its first entry is chosen before the row is
        // added.
        if (auto *cur = f->findChild<QComboBox *>(QStringLiteral("cb_currency")))
            cur->setCurrentIndex(0);
        const int before = rowsIn(c.table);

        auto *add = d.child<QPushButton>(QStringLiteral("btn_add"));
        add->setFocus();
        // Enter on the focused "Add As New" adds exactly one row and keeps the window open.
        QTest::keyClick(add, Qt::Key_Return);
        EXPECT_EQ(rowsIn(c.table), before + 1) << c.name;
        EXPECT_TRUE(f->isVisible()) << c.name;

        // Enter in an edit box still follows the window's rule: "Close" where it is the
        // default button, nothing elsewhere.
        d.edit(QStringLiteral("ed_name"))->setFocus();
        QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Return);
        // The centres and cost elements windows close here; the other three stay open and add
        // nothing.
        EXPECT_EQ(f->isVisible(), !c.closesOnEnter) << c.name;
        EXPECT_EQ(rowsIn(c.table), before + 1) << c.name;

        if (f->isVisible()) {
            auto *close = d.child<QPushButton>(QStringLiteral("btn_close"));
            close->setFocus();
            // The keypad Enter key also presses the focused button.
            QTest::keyClick(close, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_FALSE(f->isVisible()) << c.name;
        }
    }
    // None of these steps may raise a question.
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(ListWindowKeyboardTest, TheCurrentRowIsMarkedAndDeleteSelectedActsOnWhatIsShown)
{
    for (const Window &c : windows()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ListWindow> f(c.make());
        // The driver is held by a unique_ptr so it can be dropped before the window it drives is
        // replaced.
        auto d = std::make_unique<ListWindowDriver>(f.get(), QLatin1String(c.grid));
        // After every reload the first row is current and framed; where "Delete Selected"
        // acts on the current row it is also selected, elsewhere nothing is selected, since a
        // delete right after would take a row the user never chose.
        const auto expectFirstRowMarked = [&](const char *after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(d->currentRow(), 0);
            EXPECT_EQ(d->markedRows(), QVector<int>{0});
            EXPECT_EQ(d->selectedCount(), c.deletesCurrentRow ? 1 : 0);
        };
        // The names are added out of alphabetical order; after each add the first row must be
        // marked again.
        for (const char *name : {"Beta", "Alpha", "Gamma"}) {
            d->type(QStringLiteral("ed_name"), QLatin1String(name));
            if (auto *cur = f->findChild<QComboBox *>(QStringLiteral("cb_currency")))
                cur->setCurrentIndex(0);
            d->click(QStringLiteral("btn_add"));
            expectFirstRowMarked("adding");
        }
        // Double-clicking row 1 loads it into the edit fields for "Save Edited".
        d->doubleClickRow(1);
        d->type(QStringLiteral("ed_name"), QStringLiteral("Delta"));
        // The answer is queued only where a question will consume it, since the queue must be
        // empty at the end.
        if (c.asksOverwrite)
            dlg->answers.push_back(QStringLiteral("Yes"));
        d->click(QStringLiteral("btn_savedited"));
        expectFirstRowMarked("renaming");
        // Clicking column 0's title sorts the grid, which is also a reload.
        d->clickTitle(0);
        expectFirstRowMarked("sorting");

        // The driver is dropped before the window is replaced, so it never outlives the window it
        // refers to.
        d.reset();
        f.reset(c.make());
        d = std::make_unique<ListWindowDriver>(f.get(), QLatin1String(c.grid));
        expectFirstRowMarked("opening");

        // "Delete Selected" right after opening.
        const qint64 first = d->model()->key(0);
        dlg->answers.push_back(QStringLiteral("Yes"));
        d->click(QStringLiteral("btn_delete"));
        // Three rows exist. Where the current row is selected, the first row goes and 2 remain;
        // elsewhere nothing is selected, so all 3 remain.
        EXPECT_EQ(rowsIn(c.table), c.deletesCurrentRow ? 2 : 3);
        EXPECT_EQ(d->model()->rowOfKey(first) < 0, c.deletesCurrentRow);
        expectFirstRowMarked("deleting");

        // A clicked row is current and selected, and is the one deleted.
        d->clickRow(1);
        EXPECT_EQ(d->markedRows(), QVector<int>{1});
        EXPECT_EQ(d->selectedCount(), 1);
        const qint64 clicked = d->model()->key(1);
        const int before = rowsIn(c.table);
        dlg->answers.push_back(QStringLiteral("Yes"));
        d->click(QStringLiteral("btn_delete"));
        EXPECT_EQ(rowsIn(c.table), before - 1);
        EXPECT_LT(d->model()->rowOfKey(clicked), 0);
        expectFirstRowMarked("deleting the clicked row");
        // No error message appeared, and every queued "Yes" was used.
        EXPECT_TRUE(dlg->messages().isEmpty());
        EXPECT_TRUE(dlg->answers.empty());
    }
}

// Another copy of the program changes the file while this one's question is open: "Yes" must
// neither double a name nor write to a row that is gone, nor delete what is in use now.
class ListWindowStaleTest : public TempEnvTest
{
protected:
    // Each round starts on a fresh database before the windows open it.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }
    ScriptedDialogsScope dlg;
};

TEST_F(ListWindowStaleTest, WhatAnotherCopyDidWhileTheQuestionWasOpenCounts)
{
    // One window family, with the table and name column it writes, the noun its messages use, and
    // an SQL statement that makes row 1 used.
    struct Family
    {
        const char *what;
        std::function<ListWindow *()> make;
        const char *grid;
        const char *table, *name;
        const char *noun;
        const char *use; // makes row 1 used
    };
    const Family families[] = {
        {"centres", [this] { return new TWorkCenterForm(db()); }, "CenterGrid", "WC", "WC_Name", "calc center",
         "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (1, 1, 1)"},
        {"packages", [this] { return new TPackageForm(db()); }, "PackageGrid", "Package", "Pack_Name", "package",
         "INSERT INTO QuoteSetup (QS_Package) VALUES (1)"},
    };
    // What the other copy does while the question is open; one round runs per value and family.
    enum Meanwhile { Nothing, NameTaken, Deleted, Used };
    for (const Family &fam : families) {
        for (Meanwhile meanwhile : {Nothing, NameTaken, Deleted, Used}) {
            SCOPED_TRACE(std::string(fam.what) + " " + std::to_string(int(meanwhile)));
            const QString table = QString::fromLatin1(fam.table), name = QString::fromLatin1(fam.name);
            // Emptying sqlite_sequence restarts the ids, so the 'Old' row is id 1 each round; the
            // use statements and the editedId() check depend on that.
            db()->exec(QStringLiteral("DELETE FROM %1; DELETE FROM QuoteModelSetup; DELETE FROM QuoteSetup; "
                                      "DELETE FROM sqlite_sequence")
                           .arg(table));
            db()->exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('Old')").arg(table, name), {});
            const auto count = [&](const QString &n) {
                return db()->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=:n").arg(table, name), {{QStringLiteral("n"), n}}).toInt();
            };
            std::unique_ptr<ListWindow> w(fam.make());
            ListWindowDriver d(w.get(), QString::fromLatin1(fam.grid));
            dlg->asked.clear();
            // Runs while a question is open. A second connection to the same file stands in for
            // another copy of the program. On the "Delete" question only the Used case acts, so
            // the rename round's change is not repeated.
            dlg->whileAsking = [&](const ScriptedDialogs::Asked &a) {
                Sql::Connection other(db()->fileName());
                if (a.caption == QLatin1String("Delete") && meanwhile != Used)
                    return;
                if (meanwhile == NameTaken)
                    other.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('New')").arg(table, name), {});
                else if (meanwhile == Deleted)
                    other.exec(QStringLiteral("DELETE FROM %1").arg(table), {});
                else if (meanwhile == Used)
                    other.exec(QString::fromLatin1(fam.use), {});
            };

            // "Save Edited": the name test ran before the question "Overwrite".
            d.doubleClickRow(0);
            // Row 0 ('Old') is loaded and renamed to "New"; the single "Yes" answers the overwrite
            // question.
            d.type(QStringLiteral("ed_name"), QStringLiteral("New"));
            dlg->answers = {QStringLiteral("Yes")};
            d.click(QStringLiteral("btn_savedited"));
            const QString noun = QString::fromLatin1(fam.noun);
            if (meanwhile == NameTaken) {
                EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
                              "Error: Another %1 named \"New\" was stored in another window meanwhile, so nothing "
                              "was stored. What is stored is shown now. Choose another name.").arg(noun)});
                EXPECT_EQ(count(QStringLiteral("New")), 1);
                EXPECT_EQ(count(QStringLiteral("Old")), 1);
                // The edited row is still loaded, so another name can be saved over it.
                EXPECT_EQ(w->editedId(), 1); // still loaded: another name can be saved over it
            } else if (meanwhile == Deleted) {
                EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
                              "Error: The %1 \"Old\" no longer exists (it was deleted in another window), so it "
                              "was not renamed to \"New\". What is stored is shown now.").arg(noun)});
                EXPECT_EQ(d.rows(), 0);
                // With the row gone, "Save Edited" is disabled and nothing is loaded.
                EXPECT_EQ(w->editedId(), -1); // nothing left to save over; "Add As New" stores it
                EXPECT_FALSE(d.enabled(QStringLiteral("btn_savedited")));
            } else {
                EXPECT_TRUE(dlg->messages().isEmpty());
                EXPECT_EQ(count(QStringLiteral("New")), 1);
            }
            // The typed name stays after a refusal, and is let go once stored.
            EXPECT_EQ(d.text(QStringLiteral("ed_name")),
                      meanwhile == NameTaken || meanwhile == Deleted ? QStringLiteral("New") : QString());
            // The table is empty now, so there is nothing left to delete.
            if (meanwhile == Deleted)
                continue;

            // "Delete Selected": the in-use test runs with the delete, after the question.
            dlg->asked.clear();
            // After NameTaken the stored rows are 'Old' and the other copy's "New", so 'Old' is
            // chosen; otherwise the renamed row "New".
            d.clickRow(d.rowOf(meanwhile == NameTaken ? QStringLiteral("Old") : QStringLiteral("New")));
            dlg->answers = {QStringLiteral("Yes")};
            // In the Used case, the row became used while the question was open, so the delete is
            // refused with one message and the row stays. Without interference the table empties;
            // after NameTaken the other copy's "New" remains.
            d.click(QStringLiteral("btn_delete"));
            if (meanwhile == Used)
                EXPECT_EQ(dlg->messages().size(), 1);
            EXPECT_EQ(d.rows(), meanwhile == Nothing ? 0 : 1);
        }
    }
}

} // namespace
