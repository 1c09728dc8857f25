/*
 * Drives the cost element list window (TCostElements) through a ListWindowDriver on its CostGrid,
 * against a fresh temporary database per test. Each test seeds or types names and acts with clicks
 * and keys. It then compares the stored "order:name" list from the CostElement table with the grid
 * and with the up, down and delete buttons. Dialogs go through a ScriptedDialogsScope: answers are
 * queued before the action that asks, and the shown messages and questions are read back
 * afterwards. They are cleared when a later step must be checked on its own.
 */
#include "core/app/Sql.h"
#include "ui/model/CostElementSetup.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

namespace {

class CostElementSetupTest : public TempEnvTest
{
protected:
    // The base SetUp runs first, so the database is made inside the temporary environment.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }
    // Gives consecutive orders in list order, e.g. {"A", "B", "C"} is stored as 1:A, 2:B, 3:C.
    void seed(const QStringList &names)
    {
        int o = 1;
        for (const QString &n : names)
            db()->exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
                       {{QStringLiteral("o"), o++}, {QStringLiteral("n"), n}});
    }
    // "order:name" in order.
    QStringList stored()
    {
        QStringList out;
        // Sorted by stored order, so the result does not depend on how the grid is sorted.
        for (const QVariantList &r : db()->rows(QStringLiteral(
                 "SELECT CostElementOrder, CostElementName FROM CostElement ORDER BY CostElementOrder")))
            out << r[0].toString() + QLatin1Char(':') + r[1].toString();
        return out;
    }
    // Up and down buttons enabled, as "ud" / "u-" / "-d" / "--".
    static QString moves(const ListWindowDriver &d)
    {
        return QString(d.enabled(QStringLiteral("btn_up")) ? QLatin1Char('u') : QLatin1Char('-'))
               + (d.enabled(QStringLiteral("btn_down")) ? QLatin1Char('d') : QLatin1Char('-'));
    }
    // Column 1 of the grid holds the name; column 0 holds the order number.
    QString currentName(const ListWindowDriver &d) { return d.cell(d.currentRow(), 1); }
    // Scripted dialog answers and the record of what was shown, for the whole test.
    ScriptedDialogsScope dlg;
};

TEST_F(CostElementSetupTest, EmptyListThenAddingKeepsButtonsTrue)
{
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Cost Elements"));
    EXPECT_TRUE(dlg->asked.isEmpty());
    // With no rows, neither move is possible and delete is off.
    EXPECT_EQ(moves(d), QStringLiteral("--"));
    EXPECT_FALSE(d.enabled(QStringLiteral("btn_delete")));

    // The last name carries a non-ASCII letter and a single quote; the stored list shows both kept
    // unchanged.
    for (const char *n : {"Material", "Labour", "Überstunden 'x'"}) {
        d.type(QStringLiteral("ed_name"), QString::fromUtf8(n));
        d.click(QStringLiteral("btn_add"));
    }
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:Material"), QStringLiteral("2:Labour"),
                                     QStringLiteral("3:Überstunden 'x'")}));
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_TRUE(d.enabled(QStringLiteral("btn_delete")));
    // After adding, the first row is current, not the new one, so only "down" is enabled.
    EXPECT_EQ(currentName(d), QStringLiteral("Material"));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));

    // Adding a name that already exists is refused with a message and stores nothing.
    d.type(QStringLiteral("ed_name"), QStringLiteral("Labour"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Cost Name Exists: This cost element name already exists!")});
    EXPECT_EQ(stored().size(), 3);

    // Renaming onto an existing name is accepted after the question.
    dlg->asked.clear();
    // A double-click loads the row into the edit box; saving onto an existing name asks first, and
    // "Yes" lets two rows share the name.
    d.doubleClickRow(0);
    d.type(QStringLiteral("ed_name"), QStringLiteral("Labour"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{QStringLiteral(
        "Overwrite: Do you realy want to owerwrite this cost name? The action is not reversible and will change all effected quote models and quotes.")});
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:Labour"), QStringLiteral("2:Labour"),
                                     QStringLiteral("3:Überstunden 'x'")}));
}

TEST_F(CostElementSetupTest, MovesKeepTheElementCurrentAndButtonsFollowEveryRowChange)
{
    seed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));

    // Row 2 is the last of three, so only "up" is possible.
    d.clickRow(2);
    EXPECT_EQ(moves(d), QStringLiteral("u-"));
    // Up swaps the stored orders of C and B, and the selection follows C.
    d.click(QStringLiteral("btn_up"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:A"), QStringLiteral("2:C"), QStringLiteral("3:B")}));
    EXPECT_EQ(currentName(d), QStringLiteral("C"));
    EXPECT_EQ(moves(d), QStringLiteral("ud"));
    d.click(QStringLiteral("btn_up"));
    EXPECT_EQ(currentName(d), QStringLiteral("C"));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));
    // A click on a disabled button does nothing.
    d.click(QStringLiteral("btn_up"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:C"), QStringLiteral("2:A"), QStringLiteral("3:B")}));

    // Keyboard moves of the current row re-evaluate the buttons.
    QTest::keyClick(d.grid, Qt::Key_Down);
    QTest::keyClick(d.grid, Qt::Key_Down);
    EXPECT_EQ(currentName(d), QStringLiteral("B"));
    EXPECT_EQ(moves(d), QStringLiteral("u-"));
    QTest::keyClick(d.grid, Qt::Key_Up);
    EXPECT_EQ(moves(d), QStringLiteral("ud"));

    // Sorted by name, a move changes the numbers; the list stays in name order.
    d.clickTitle(1);
    EXPECT_EQ(d.column(1), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    // rowOf finds the grid row that shows "C" in column 1 of the name-sorted list.
    d.clickRow(d.rowOf(QStringLiteral("C"), 1));
    // Down swaps C with the element next in stored order, not with the row shown below it: 1:C,
    // 2:A, 3:B becomes 1:A, 2:C, 3:B, while the grid stays A, B, C by name.
    d.click(QStringLiteral("btn_down"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:A"), QStringLiteral("2:C"), QStringLiteral("3:B")}));
    EXPECT_EQ(d.column(1), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(currentName(d), QStringLiteral("C"));
    // C now has order 2 of 3, so both moves are possible.
    EXPECT_EQ(moves(d), QStringLiteral("ud"));

    // After a re-sort the first row is current; the buttons say so.
    d.clickTitle(0);
    EXPECT_EQ(currentName(d), QStringLiteral("A"));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));
}

TEST_F(CostElementSetupTest, DeleteActsOnTheCurrentRowAndClosesTheGap)
{
    seed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    {
        // This reference keeps blocking C even after C's order becomes 2, so it does not follow
        // the order number.
        db()->exec(QStringLiteral("INSERT INTO CalcVariable (CalcVarCE) VALUES (3)")); // C
    }
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    const QString question = QStringLiteral(
        "Delete: Do you realy want to delete the selected cost element(s)? Data cannot be restored!");

    // Right after opening the first row is current and is the one deleted.
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{question});
    // The gap is closed: the remaining elements are renumbered 1..3.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:B"), QStringLiteral("2:C"), QStringLiteral("3:D")}));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));

    dlg->asked.clear();
    // C is referenced, so the delete is refused with a message after the question and all three
    // stay.
    d.clickRow(d.rowOf(QStringLiteral("C"), 1));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Delete failure: One or more selected line is used in quote models or quotes and cannot be deleted!")});
    EXPECT_EQ(stored().size(), 3);

    d.clickRow(d.rowOf(QStringLiteral("B"), 1));
    // Answering "No" to the question removes nothing.
    dlg->answers.push_back(QStringLiteral("No"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(stored().size(), 3);
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    // Deleting B renumbers C and D to 1 and 2, and the name box is emptied.
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:C"), QStringLiteral("2:D")}));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
}

TEST_F(CostElementSetupTest, FailedAppendIsReportedAndTheListReloaded)
{
    seed({QStringLiteral("A")});
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    {
        // From here on every insert into CostElement fails with "append refused", which the window
        // shows as an error message.
        db()->exec(QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON CostElement BEGIN SELECT RAISE(ABORT, 'append refused'); END;"));
    }
    d.type(QStringLiteral("ed_name"), QStringLiteral("B"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: append refused")});
    // The list is read again and still holds only A; the typed name stays in the box for another
    // try.
    EXPECT_EQ(d.column(1), QStringList{QStringLiteral("A")});
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("B"));
    EXPECT_EQ(moves(d), QStringLiteral("--"));
}

TEST_F(CostElementSetupTest, EnterClosesWithoutSaving)
{
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    d.type(QStringLiteral("ed_name"), QStringLiteral("typed"));
    // Return in the name box closes the window, and it does not add the typed name.
    QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(stored().isEmpty());
}

TEST_F(CostElementSetupTest, AMoveFromAStaleListIsRefusedAndTheStoredOrderShown)
{
    seed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    TCostElements f(db());
    ListWindowDriver d(&f, QStringLiteral("CostGrid"));
    d.clickRow(2); // C, shown third
    {
        // A second connection reverses the orders, 1:A, 2:B, 3:C becoming 1:C, 2:B, 3:A, so the
        // grid still showing C third is stale; the block closes that connection before the click.
        Sql::Connection other(db()->fileName());
        other.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=4-CostElementOrder"));
    }
    // The move is checked against the stored order and refused, so nothing is swapped.
    d.click(QStringLiteral("btn_up"));
    EXPECT_EQ(dlg->messages(),
              QStringList{QStringLiteral("Error: The cost element \"C\" was moved in another window, so nothing "
                                         "was changed here. What is stored is shown now. Choose it again.")});
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:C"), QStringLiteral("2:B"), QStringLiteral("3:A")}));
    // The list is read again, with C current where it is stored; its buttons say so.
    EXPECT_EQ(d.column(1), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(currentName(d), QStringLiteral("C"));
    EXPECT_EQ(moves(d), QStringLiteral("-d"));
    // On the reloaded list C has order 1, so down swaps it with B.
    d.click(QStringLiteral("btn_down"));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("1:B"), QStringLiteral("2:C"), QStringLiteral("3:A")}));
}

} // namespace
