/*
 * Tests the rate table window, which lists each rate-table variable with its value and validity
 * period on a chosen date. It lets the user store a new value from that date. The fixture seeds
 * two variables of type 0 and one open period for Energy. open() builds a TRateForm and finds its
 * date edit, value box, save button, grid and name label by object name. Expected texts are built
 * with sep(), so the checks hold in any locale's decimal separator.
 */
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "ui/common/NumberEntry.h"
#include "ui/model/ratetables.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QApplication>
#include <QDropEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>

namespace {

class RateFormTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        // Both rate names use type 0; only Energy gets a stored period.
        for (const char *n : {"Labour", "Energy"})
            db()->exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) "
                       "VALUES (:n, '', 0)", {{"n", n}});
        // Energy (2) has one open period from 2024-01-01; Labour (1) has none.
        db()->exec("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                   "VariableTableVarID, VariableTableVarValue) VALUES ('2024-01-01', '', 2, 0.5)", {});
    }
    // Each test calls this before touching any widget, because the pointers stay null until it
    // runs.
    void open()
    {
        form = std::make_unique<TRateForm>(db());
        form->show();
        date = form->findChild<QDateEdit *>("RateDate");
        value = form->findChild<QLineEdit *>("RateValue");
        save = form->findChild<QPushButton *>("btn_SaveValue");
        grid = form->findChild<QTableWidget *>("RateGrid");
        name = form->findChild<QLabel *>("RateName");
        ASSERT_TRUE(date && value && save && grid && name);
    }
    // The single click selects the row first. A double click with nothing selected loads nothing,
    // as the next test shows.
    void doubleClickRow(int row)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString cell(int row, int col) const { return grid->item(row, col)->text(); }
    // This is the current locale's decimal separator, so 0.5 is expected as "0" + sep() + "5".
    QString sep() const { return QString(Numbers::decimalSeparator()); }

    ScriptedDialogsScope dlg;
    std::unique_ptr<TRateForm> form;
    QDateEdit *date = nullptr;
    QLineEdit *value = nullptr;
    QPushButton *save = nullptr;
    QTableWidget *grid = nullptr;
    QLabel *name = nullptr;
};

} // namespace

TEST_F(RateFormTest, OpensOnTodayBrowsingWithTitlesAndLocaleValues)
{
    open();
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_EQ(date->text(), QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_EQ(form->windowTitle(), "Rate Table Data");
    QStringList titles;
    for (int c = 0; c < 4; ++c)
        titles << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(titles, (QStringList{"Rate name", "Rate Value", "Valid From", "Valid Until"}));
    // Labour is listed even with no stored period and shows an empty value. Rows are in name
    // order, so Energy comes first.
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "Energy");
    EXPECT_EQ(cell(0, 1), "0" + sep() + "5");
    EXPECT_EQ(cell(0, 2), "2024-01-01");
    EXPECT_EQ(cell(1, 0), "Labour");
    EXPECT_EQ(cell(1, 1), "");
    // While browsing, the value box and Save Value are disabled until a row is loaded by a double
    // click.
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(RateFormTest, DoubleClickWithNothingSelectedLoadsNothing)
{
    open();
    ASSERT_EQ(form->selectedRate(), -1);
    // Emitting the signal directly skips the mouse, so no row is selected or current and
    // selectedRate stays -1.
    emit grid->cellDoubleClicked(0, 0);
    EXPECT_EQ(name->text(), "");
    EXPECT_FALSE(value->isEnabled());

    // The grid's current row counts once there is one, even before a selection event.
    {
        // The blocker stops the selection signals, so the row becomes current without any
        // selection event. The double click must fall back on currentRow.
        const QSignalBlocker block(grid);
        grid->setCurrentCell(1, 0);
    }
    emit grid->cellDoubleClicked(1, 0);
    EXPECT_EQ(name->text(), "Labour");
    EXPECT_TRUE(value->isEnabled());
}

TEST_F(RateFormTest, TypedValueIsSavedAsAnSqlNumberInTheLocale)
{
    open();
    // 2024-06-01 falls inside Energy's open period, which starts on 2024-01-01.
    date->setDate(QDate(2024, 6, 1));
    doubleClickRow(0);
    EXPECT_EQ(name->text(), "Energy");
    EXPECT_EQ(value->text(), "0" + sep() + "5");
    EXPECT_TRUE(value->isEnabled());
    EXPECT_FALSE(save->isEnabled()); // the user must change the text first

    // Select all and Backspace empty the box through the key filter, so the typed text replaces
    // the loaded value.
    value->selectAll();
    QTest::keyClick(value, Qt::Key_Backspace);
    QTest::keyClicks(value, "-1" + sep() + "25");
    EXPECT_EQ(value->text(), "-1" + sep() + "25");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);

    // Saving splits the period: the old row now ends on 2024-06-01 and a new row starts on that
    // date with -1.25. Ordering by start date puts the old row first.
    const auto rows = db()->rows("SELECT VariableTableDateFrom, VariableTableDateTo, VariableTableVarValue "
                                 "FROM VariableTable WHERE VariableTableVarID=2 ORDER BY VariableTableDateFrom");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), "2024-06-01");
    EXPECT_EQ(rows[1][0].toString(), "2024-06-01");
    EXPECT_EQ(rows[1][2].toDouble(), -1.25);
    // Back to browsing, showing the new value on the date.
    EXPECT_EQ(cell(0, 1), "-1" + sep() + "25");
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(value->text(), "");
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(RateFormTest, ValueBoxKeyFilterAndChangeGuard)
{
    open();
    doubleClickRow(1);
    ASSERT_TRUE(value->isEnabled());
    // Each case sets the box up, types or pastes once, and states the text and the Save state that
    // must follow.
    struct Case
    {
        const char *what;
        QString start;  // text before; the caret at `caret`, all selected when `selectAll`
        int caret;
        bool selectAll;
        QString typed;  // keys typed, or pasted when `paste`
        bool paste;
        QString expected;
        bool saveEnabled;
    };
    const QString s = sep();
    // For example, "-" at caret 2 of "12" is refused, while at caret 0 it gives "-12". A pasted
    // "abc" puts back "12", the last accepted text. A one-character junk paste into an empty box
    // leaves it empty.
    const Case cases[] = {
        {"lone minus is no number", "", 0, false, "-", false, "-", false},
        {"lone separator is no number", "", 0, false, s, false, s, false},
        {"a digit is", "", 0, false, "7", false, "7", true},
        {"letters are dropped", "", 0, false, "a7b", false, "7", true},
        {"minus only at the start", "12", 2, false, "-", false, "12", true},
        {"minus at the start", "12", 0, false, "-", false, "-12", true},
        {"no second minus", "-12", 0, false, "-", false, "-12", true},
        {"no minus over a selection", "12", 0, true, "-", false, "12", true},
        {"no second separator", "1" + s + "5", 3, false, s, false, "1" + s + "5", true},
        {"pasted junk puts back the last accepted text", "12", 2, false, "abc", true, "12", true},
        {"pasted junk of one character empties the box", "", 0, false, "x", true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The text and caret are reset for each case, so cases do not depend on each other.
        value->setText(c.start);
        value->setCursorPosition(c.caret);
        if (c.selectAll)
            value->selectAll();
        // QLineEdit::insert stands in for a paste: it replaces any selection with the whole string
        // at once.
        if (c.paste)
            value->insert(c.typed);
        else
            QTest::keyClicks(value, c.typed);
        EXPECT_EQ(value->text(), c.expected);
        // Save is enabled only while the text is a number: a lone "-" or a lone separator keeps it
        // disabled.
        EXPECT_EQ(save->isEnabled(), c.saveEnabled);
    }
}

TEST_F(RateFormTest, AGreyedValueBoxTakesNothingAndNothingIsWritten)
{
    open();
    // Rows are read in ID order so the before and after snapshots compare row by row.
    const auto stored = [&] {
        return db()->rows("SELECT VariableTableVarID, VariableTableDateFrom, VariableTableDateTo, "
                          "VariableTableVarValue FROM VariableTable ORDER BY VariableTableID");
    };
    const auto before = stored();
    // A single click selects the row and leaves the box greyed.
    const QRect r = grid->visualRect(grid->model()->index(0, 0));
    // A single click selects row 0 but does not load it, so the box stays disabled.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    ASSERT_EQ(form->selectedRate(), 0);
    ASSERT_FALSE(value->isEnabled());

    // "8" copied from a cell, in the selection clipboard and dragged.
    NumberEntry::setSelectionSource([] { return std::optional<QString>(QStringLiteral("8\n")); });
    // The destructor puts back the default source when the test ends, even after a failed
    // assertion, so later tests are not affected.
    struct RestoreSelection
    {
        ~RestoreSelection() { NumberEntry::setSelectionSource({}); }
    } restoreSelection;
    QTest::mouseClick(value, Qt::MiddleButton, {}, value->rect().center());
    QMimeData mime;
    mime.setText(QStringLiteral("8\n"));
    // Drag enter and drop are sent directly, as a drag from a grid cell would deliver them.
    QDragEnterEvent enter(value->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(value, &enter);
    QDropEvent drop(value->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(value, &drop);

    EXPECT_EQ(value->text(), "");
    EXPECT_FALSE(save->isEnabled());
    // Clicking the disabled button must not write anything; the table is compared against the
    // snapshot.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(RateFormTest, PastedJunkNeverBringsBackAnotherRatesValue)
{
    open();
    // Energy's 0.5 becomes the accepted text first. Loading Labour must reset it, or the refused
    // paste would restore 0.5 into Labour's box.
    doubleClickRow(0); // Energy, 0.5
    doubleClickRow(1); // Labour, no value
    ASSERT_EQ(name->text(), "Labour");
    value->insert("abc");
    EXPECT_EQ(value->text(), "");
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(RateFormTest, AValueSavedAsItIsShownKeepsTheStoredNumber)
{
    // Fifteen digits show it rounded: read back from the box it would be another number.
    const double stored = 1000.0 / 3;
    // The statement has no WHERE clause and changes every row, which here is Energy's single
    // period.
    db()->exec("UPDATE VariableTable SET VariableTableVarValue=:v", {{"v", stored}});
    open();
    date->setDate(QDate(2024, 6, 1));
    const struct
    {
        const char *what;
        std::function<void()> edit;
    } cases[] = {
        {"a digit typed and taken back",
         [&] {
             // end(false) moves the caret to the end without selecting, so "9" is appended and
             // Backspace removes it again.
             value->end(false);
             QTest::keyClicks(value, "9");
             QTest::keyClick(value, Qt::Key_Backspace);
         }},
        {"junk pasted and refused", [&] { value->insert("abc"); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        doubleClickRow(0);
        c.edit();
        // The text equals what was shown, yet Save is enabled because an edit took place. The
        // exact double equality below shows the stored number was kept rather than reparsed from
        // the text.
        ASSERT_EQ(value->text(), Numbers::general(stored));
        ASSERT_TRUE(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        for (const auto &row : db()->rows("SELECT VariableTableVarValue FROM VariableTable", {}))
            EXPECT_EQ(row[0].toDouble(), stored);
    }
}

TEST_F(RateFormTest, ChangingTheDateRereadsAndDropsTheEdit)
{
    open();
    doubleClickRow(0);
    QTest::keyClicks(value, "9");
    ASSERT_TRUE(save->isEnabled());
    // 2023-12-31 is before Energy's period starts, so there is no value. The edit, the loaded row
    // and the selection are all dropped.
    date->setDate(QDate(2023, 12, 31));
    EXPECT_EQ(value->text(), "");
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(cell(0, 1), ""); // before Energy's earliest start
    EXPECT_EQ(form->selectedRate(), -1);
}

TEST_F(RateFormTest, TabGoesThroughTheControlsInOrder)
{
    open();
    form->activateWindow();
    // The window must be active for the Tab keystrokes to move real focus between widgets.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    doubleClickRow(0);
    QTest::keyClicks(value, "1"); // the value box and "Save Value" can take the focus now
    date->setFocus();
    QStringList order;
    // Five Tabs visit four other controls and come back to RateDate, so the order wraps around.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(order, (QStringList{"RateValue", "btn_SaveValue", "RateGrid", "btn_Close", "RateDate"}));
}

TEST_F(RateFormTest, DateIsChosenWithTheCalendarOnly)
{
    open();
    const QDate before = date->date();
    date->setFocus();
    // Typed digits, the Up arrow and Backspace all leave the date unchanged; only the calendar
    // popup can change it.
    QTest::keyClicks(date, "1999");
    QTest::keyClick(date, Qt::Key_Up);
    QTest::keyClick(date, Qt::Key_Backspace);
    EXPECT_EQ(date->date(), before);
}

TEST_F(RateFormTest, AValueForARateDeletedMeanwhileIsRefusedAndTheListShownAsStored)
{
    open();
    date->setDate(QDate(2024, 6, 1));
    doubleClickRow(1); // Labour, then deleted in the variables window
    value->selectAll();
    QTest::keyClicks(value, "7");
    // Labour is deleted directly in the database after it was loaded and before Save, the way
    // another window would do it.
    db()->exec("DELETE FROM Variables WHERE VariableName='Labour'", {});
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(dlg->messages(),
              QStringList{"Error: The rate \"Labour\" is no longer a rate-table variable (it was changed "
                          "or deleted in another window), so the value was not stored. The rates are "
                          "shown as stored now."});
    // Nothing new was written: only Energy's single period remains, and the grid reread now lists
    // just Energy.
    EXPECT_EQ(db()->scalar("SELECT COUNT(*) FROM VariableTable").toInt(), 1);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(value->isEnabled());
    EXPECT_FALSE(save->isEnabled());
}
