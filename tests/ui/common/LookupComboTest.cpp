/*
 * Tests a combo box of key and name rows read from a query, with an empty entry keyed -1 placed
 * first. It starts unchosen and does not emit closeUp on programmatic changes (setKey,
 * setCurrentIndex, reloading with setRows). closeUp fires on each close of the list, and on
 * choose, which acts as the user. A reload keeps the chosen key only when asked.
 */
#include "core/app/Sql.h"
#include "ui/common/LookupCombo.h"
#include "support/TempEnv.h"

#include <QAbstractItemView>
#include <QSignalSpy>
#include <QTest>

namespace {
class LookupComboTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        for (const char *n : {"Mill", "Assembly", "Paint"})
            db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, '')", {{"n", n}});
    }
    // Keys in insertion order: Mill 1, Assembly 2, Paint 3; listed by name.
    void fill(LookupCombo &c, bool keepKey = false)
    {
        c.setRows(readLookupRows(*db(), "SELECT WC_ID, WC_Name FROM WC ORDER BY WC_Name"), keepKey);
    }
};
} // namespace

TEST_F(LookupComboTest, EmptyEntryFirstThenRowsInQueryOrderStartingUnchosen)
{
    LookupCombo c;
    fill(c);
    // count() includes the empty entry; rowCount() counts only the query's rows.
    ASSERT_EQ(c.count(), 4);
    EXPECT_EQ(c.rowCount(), 3);
    EXPECT_EQ(c.currentIndex(), -1);
    EXPECT_EQ(c.key(), -1);
    const QStringList texts = {"", "Assembly", "Mill", "Paint"};
    // The keys follow the name order: Assembly 2, Mill 1, Paint 3.
    const qint64 keys[] = {-1, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.itemText(i), texts[i]);
        EXPECT_EQ(c.keyAt(i), keys[i]);
    }
}

TEST_F(LookupComboTest, ProgrammaticChangesNeverFireCloseUp)
{
    LookupCombo c;
    QSignalSpy spy(&c, &LookupCombo::closeUp);
    fill(c);
    EXPECT_TRUE(c.setKey(3));
    EXPECT_EQ(c.currentIndex(), 3);
    // Key -1 selects the empty entry at index 0; an unknown key such as 99 returns false and
    // leaves nothing chosen.
    EXPECT_TRUE(c.setKey(-1));
    EXPECT_EQ(c.currentIndex(), 0);
    EXPECT_FALSE(c.setKey(99));
    EXPECT_EQ(c.currentIndex(), -1);
    c.setCurrentIndex(2);
    fill(c);
    // Lets any queued closeUp arrive before it is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(LookupComboTest, ReloadKeepsTheKeyOnlyWhenAsked)
{
    LookupCombo c;
    fill(c);
    c.setKey(1);
    {
        db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES ('Cutting', '')", {});
    }
    // "Cutting" sorts first and shifts Mill's index, yet keepKey finds Mill again by its key 1.
    fill(c, true);
    EXPECT_EQ(c.key(), 1);
    EXPECT_EQ(c.currentText(), "Mill");
    // Without keepKey the reload leaves nothing chosen, whatever was chosen before.
    fill(c);
    EXPECT_EQ(c.currentIndex(), -1);
}

TEST_F(LookupComboTest, CloseUpFiresOnEveryCloseOfTheListAfterTheChoiceSettles)
{
    LookupCombo c;
    fill(c);
    c.show();
    QVector<qint64> seen;
    QObject::connect(&c, &LookupCombo::closeUp, [&] { seen.append(c.key()); });

    struct Case
    {
        const char *what;
        int row;        // row to pick in the open list, -1 = close with Escape
        qint64 expected; // key seen by the close-up
    };
    // Row 2 of the list is Mill, key 1, because row 0 is the empty entry. Escape still fires
    // closeUp with the previous key.
    const Case cases[] = {
        {"new choice", 2, 1},
        {"same choice again", 2, 1},
        {"Escape keeps the choice", -1, 1},
        {"the empty entry", 0, -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        seen.clear();
        c.showPopup();
        QAbstractItemView *v = c.view();
        ASSERT_TRUE(v->isVisible());
        if (k.row >= 0) {
            v->setCurrentIndex(v->model()->index(k.row, 0));
            QTest::keyClick(v, Qt::Key_Return);
        } else {
            QTest::keyClick(v, Qt::Key_Escape);
        }
        // closeUp may come after the popup's own handling, so the test waits for it.
        QTRY_COMPARE(seen.size(), 1);
        EXPECT_EQ(seen.front(), k.expected);
    }
}

TEST_F(LookupComboTest, ClosedBoxNeverChangesItsChoiceWithoutTheList)
{
    LookupCombo c;
    fill(c);
    c.setKey(2);
    c.show();
    QSignalSpy spy(&c, &LookupCombo::closeUp);
    // A typed letter neither changes the choice nor opens the list.
    QTest::keyClick(&c, Qt::Key_P);
    EXPECT_EQ(c.key(), 2);
    EXPECT_FALSE(c.view()->isVisible());

    // Once typing opens the list, a letter opens it, yet the key stays 2 until a row is chosen;
    // closing the list then fires closeUp.
    c.setTypingOpensList(true);
    QTest::keyClick(&c, Qt::Key_P);
    EXPECT_TRUE(c.view()->isVisible());
    EXPECT_EQ(c.key(), 2);
    c.hidePopup();
    QTRY_COMPARE(spy.count(), 1);
}

TEST_F(LookupComboTest, ChooseActsAsTheUser)
{
    LookupCombo c;
    fill(c);
    QSignalSpy spy(&c, &LookupCombo::closeUp);
    // Unlike closing the popup, choose emits closeUp at once, with the new key already set.
    c.choose(3);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(c.key(), 3);
}
