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

class ListWindowKeyboardTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }

    struct Window
    {
        const char *name;
        std::function<ListWindow *()> make;
        const char *grid;
        QStringList tabOrder;
        const char *table; // where "Add As New" writes a row
        bool closesOnEnter;
        bool deletesCurrentRow; // else "Delete Selected" deletes the selected rows
        bool asksOverwrite;
    };

    QVector<Window> windows()
    {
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
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                out << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first);
        return out;
    }

    int rowsIn(const char *table)
    {
        return db()->scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toInt();
    }

    ScriptedDialogsScope dlg;
};

TEST_F(ListWindowKeyboardTest, TabOrderOfEachWindow)
{
    for (const Window &c : windows()) {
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
        QApplication::setActiveWindow(f.get());
        d.type(QStringLiteral("ed_name"), QStringLiteral("typed"));
        if (auto *cur = f->findChild<QComboBox *>(QStringLiteral("cb_currency")))
            cur->setCurrentIndex(0);
        const int before = rowsIn(c.table);

        auto *add = d.child<QPushButton>(QStringLiteral("btn_add"));
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Return);
        EXPECT_EQ(rowsIn(c.table), before + 1) << c.name;
        EXPECT_TRUE(f->isVisible()) << c.name;

        // Enter in an edit box still follows the window's rule: "Close" where it is the
        // default button, nothing elsewhere.
        d.edit(QStringLiteral("ed_name"))->setFocus();
        QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Return);
        EXPECT_EQ(f->isVisible(), !c.closesOnEnter) << c.name;
        EXPECT_EQ(rowsIn(c.table), before + 1) << c.name;

        if (f->isVisible()) {
            auto *close = d.child<QPushButton>(QStringLiteral("btn_close"));
            close->setFocus();
            QTest::keyClick(close, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_FALSE(f->isVisible()) << c.name;
        }
    }
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(ListWindowKeyboardTest, TheCurrentRowIsMarkedAndDeleteSelectedActsOnWhatIsShown)
{
    for (const Window &c : windows()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ListWindow> f(c.make());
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
        for (const char *name : {"Beta", "Alpha", "Gamma"}) {
            d->type(QStringLiteral("ed_name"), QLatin1String(name));
            if (auto *cur = f->findChild<QComboBox *>(QStringLiteral("cb_currency")))
                cur->setCurrentIndex(0);
            d->click(QStringLiteral("btn_add"));
            expectFirstRowMarked("adding");
        }
        d->doubleClickRow(1);
        d->type(QStringLiteral("ed_name"), QStringLiteral("Delta"));
        if (c.asksOverwrite)
            dlg->answers.push_back(QStringLiteral("Yes"));
        d->click(QStringLiteral("btn_savedited"));
        expectFirstRowMarked("renaming");
        d->clickTitle(0);
        expectFirstRowMarked("sorting");

        d.reset();
        f.reset(c.make());
        d = std::make_unique<ListWindowDriver>(f.get(), QLatin1String(c.grid));
        expectFirstRowMarked("opening");

        // "Delete Selected" right after opening.
        const qint64 first = d->model()->key(0);
        dlg->answers.push_back(QStringLiteral("Yes"));
        d->click(QStringLiteral("btn_delete"));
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
        EXPECT_TRUE(dlg->messages().isEmpty());
        EXPECT_TRUE(dlg->answers.empty());
    }
}

} // namespace
