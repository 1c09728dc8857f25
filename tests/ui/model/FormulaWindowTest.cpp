/*
 * Drives the formula window (TFormulaWindow) on a temporary database seeded with two variables,
 * two work centres, three cost elements and two quote models, finding its widgets by object name.
 * Three LookupCombo boxes cascade model, centre and cost element. Choosing down to an element
 * loads that cell's formula into the CalcString memo, and each level enables its own widgets. Most
 * tests cover when a typed formula or named sum is written: on leaving a cell, on closing, or on
 * ending an edit in a sum box. They also cover what happens when a trigger, a lock held by a
 * second connection, or a change made through another connection gets in the way. Dialog messages
 * are scripted and read back.
 */
#include "core/app/Sql.h"
#include "ui/common/HintDelay.h"
#include "ui/common/LookupCombo.h"
#include "core/common/Numbers.h"
#include "core/model/ModelStructure.h"
#include "core/model/NamedSums.h"
#include "ui/model/Wformulas.h"
#include "ui/model/formulatree.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class FormulaWindowTest : public TempEnvTest
{
protected:
    // The first test shows VariableType 1 listed in VariList and 0 in RateList; each named sum
    // later adds a Variables row of type 2.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        db()->exec("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES "
                   "('Hours', 'per piece', 1), ('Labour rate', 'per hour', 0)", {});
        db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES ('Mill', ''), ('Paint', '')", {});
        db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES "
                   "(1, 'Labour'), (2, 'Energy'), (3, 'Material')", {});
        db()->exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
                   "VALUES ('Standard', '', 1, 'EUR'), ('Empty', '', 1, 'EUR')", {});
        // Standard (combo index 2, after "Empty"): Mill with Labour, Energy; Paint with Material.
        ModelStructure::insertCentre(*db(), 1, 0, 1);
        ModelStructure::insertCentre(*db(), 1, 1, 2);
        ModelStructure::insertCell(*db(), 1, 1, 0, 1);
        ModelStructure::insertCell(*db(), 1, 1, 1, 2);
        ModelStructure::insertCell(*db(), 1, 2, 0, 3);
        // Mill/Labour gets a formula from both variables and Mill/Energy the constant 2;
        // Paint/Material keeps none.
        setFormula(1, 1, "[Hours]*[Labour rate]");
        setFormula(1, 2, "2");
    }
    // Writes straight to ModelWC of model 1, without the window, to set the stored state a test
    // starts from.
    void setFormula(int wc, int ce, const QString &f)
    {
        db()->exec("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCModelID=1 AND ModelWCWCID=:w "
                   "AND ModelWCCostElement=:c", {{"f", f}, {"w", wc}, {"c", ce}});
    }
    QString storedFormula(int wc, int ce)
    {
        return db()->scalar("SELECT ModelWCFormula FROM ModelWC WHERE ModelWCModelID=1 AND ModelWCWCID=:w "
                            "AND ModelWCCostElement=:c", {{"w", wc}, {"c", ce}}).toString();
    }
    // A missing widget fails the current test with its object name but still returns null, so the
    // caller's use of it crashes.
    template<class T>
    T *child(const char *name)
    {
        T *w = win->findChild<T *>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Creates and shows a new window and caches its widgets; every helper below needs this to have
    // run first.
    void open()
    {
        win = std::make_unique<TFormulaWindow>(db());
        win->show();
        models = child<LookupCombo>("Models");
        centres = child<LookupCombo>("CBWorkCenter");
        elements = child<LookupCombo>("DBCostElement");
        memo = child<QPlainTextEdit>("CalcString");
        adder = child<QCheckBox>("isAdder");
        group = child<QGroupBox>("FormulaEditGroup");
        sumCentre = child<QLineEdit>("SumCenter");
        sumCentreDesc = child<QLineEdit>("SumCenterDescription");
        sumCell = child<QLineEdit>("SumElement");
        sumCellDesc = child<QLineEdit>("SumElementDescription");
    }
    // Chooses model, centre and element by item index, as the user does (-1: leave that level).
    void choose(int m, int c = -1, int e = -1)
    {
        models->choose(m);
        if (c >= 0)
            centres->choose(c);
        if (e >= 0)
            elements->choose(e);
    }
    QPushButton *button(const char *name) { return child<QPushButton>(name); }
    QStringList items(LookupCombo *c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    // Reads column 0 of each row, which assumes every row has an item there.
    QStringList rows(const char *grid)
    {
        auto *g = child<QTableWidget>(grid);
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 0)->text();
        return out;
    }
    // Selects [selStart, selStart + selLength); a length of 0 just places the caret, e.g.
    // ("[a]yz", 3, 2) selects "yz".
    void setMemo(const QString &text, int selStart, int selLength)
    {
        memo->setPlainText(text);
        QTextCursor c = memo->textCursor();
        c.setPosition(selStart);
        c.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
    }
    // Gives the box focus and presses Return, ending its edit as a user would.
    void endEditing(QLineEdit *box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    }
    int count(const char *sql)
    {
        // The first column of the first result row, as an int.
        return db()->scalar(sql).toInt();
    }

    // Declared before win, so the window is destroyed first while the scripted dialogs are still
    // in place.
    ScriptedDialogsScope dlg;
    std::unique_ptr<TFormulaWindow> win;
    // Pointers into win's children, set by open and left dangling once win is reset or replaced.
    LookupCombo *models = nullptr, *centres = nullptr, *elements = nullptr;
    QPlainTextEdit *memo = nullptr;
    QCheckBox *adder = nullptr;
    QGroupBox *group = nullptr;
    QLineEdit *sumCentre = nullptr, *sumCentreDesc = nullptr, *sumCell = nullptr, *sumCellDesc = nullptr;
};



TEST_F(FormulaWindowTest, OpensOnTheModelLevelWithTheVariableLists)
{
    open();
    EXPECT_EQ(win->windowTitle(), "Quote Calculation");
    EXPECT_EQ(items(models), (QStringList{"", "Empty", "Standard"}));
    // No entry is chosen at all: the index is -1, not the blank entry 0.
    EXPECT_EQ(models->currentIndex(), -1);
    EXPECT_EQ(rows("VariList"), QStringList{"Hours"});
    EXPECT_EQ(rows("RateList"), QStringList{"Labour rate"});
    EXPECT_EQ(HintDelay::current(), 50);
    // Checking the model needs a model; Cancel is available from the start.
    EXPECT_FALSE(button("ModelCheckButton")->isEnabled());
    EXPECT_TRUE(button("CalcCancel")->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(centres), static_cast<QWidget *>(elements),
                       static_cast<QWidget *>(sumCentre), static_cast<QWidget *>(sumCell),
                       static_cast<QWidget *>(adder), static_cast<QWidget *>(group)})
        EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
    // Until their sums are first loaded the description boxes stay on; ending an edit there
    // writes nothing and turns them off.
    EXPECT_TRUE(sumCentreDesc->isEnabled());
    QTest::keyClicks(sumCentreDesc, "typed early");
    endEditing(sumCentreDesc);
    // The early edit added no variable: the two seeded rows remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables"), 2);
    EXPECT_EQ(sumCentreDesc->text(), "");
    EXPECT_FALSE(sumCentreDesc->isEnabled());
}

TEST_F(FormulaWindowTest, CascadeLevels)
{
    open();
    struct Level
    {
        const char *what;
        int m, c, e;
        bool centreOn, elementOn, cellOn, checkModelOn;
        QString memo;
    };
    // Rows run in order, each starting from the state the previous row left, and -1 leaves a level
    // as it is. The element box and the centre sum box share one flag, and the formula group,
    // adder flag and cell sum box share another. For example, the blank element (0) turns the cell
    // widgets off and empties the memo but keeps the centre.
    const Level levels[] = {
        {"a model", 2, -1, -1, true, false, false, true, ""},
        {"a centre", 2, 1, -1, true, true, false, true, ""},
        {"a cell", 2, 1, 1, true, true, true, true, "[Hours]*[Labour rate]"},
        {"the same cell again", 2, 1, 1, true, true, true, true, "[Hours]*[Labour rate]"},
        {"the empty element", 2, 1, 0, true, true, false, true, ""},
        {"another cell", 2, 1, 2, true, true, true, true, "2"},
        {"the empty centre", 2, 0, -1, true, false, false, true, ""},
        {"a model chosen again resets the levels below", 2, 1, 2, true, true, true, true, "2"},
        {"the empty model", 0, -1, -1, false, false, false, false, ""},
    };
    for (const Level &l : levels) {
        SCOPED_TRACE(l.what);
        choose(l.m, l.c, l.e);
        EXPECT_EQ(centres->isEnabled(), l.centreOn);
        EXPECT_EQ(elements->isEnabled(), l.elementOn);
        EXPECT_EQ(sumCentre->isEnabled(), l.elementOn);
        EXPECT_EQ(group->isEnabled(), l.cellOn);
        EXPECT_EQ(adder->isEnabled(), l.cellOn);
        EXPECT_EQ(sumCell->isEnabled(), l.cellOn);
        EXPECT_EQ(button("ModelCheckButton")->isEnabled(), l.checkModelOn);
        EXPECT_EQ(memo->toPlainText(), l.memo);
    }
    // The centres of the last model stay listed in the disabled box.
    EXPECT_EQ(items(centres), (QStringList{"", "Mill", "Paint"}));
    EXPECT_EQ(centres->currentIndex(), 0);
    choose(2, 1);
    EXPECT_EQ(items(elements), (QStringList{"", "Labour", "Energy"}));
    // The model "Empty" has no centres, so only the blank entry is listed.
    choose(1);
    EXPECT_EQ(items(centres), QStringList{""});
}

TEST_F(FormulaWindowTest, APendingChangeIsWrittenAtTheNextCloseUp)
{
    open();
    choose(2, 1, 1);
    // Loading a formula that differs from the memo's previous text counts as a change.
    EXPECT_TRUE(win->formulaChanged());
    memo->selectAll();
    QTest::keyClicks(memo, "[Hours]*3");
    // The adder flag is part of the pending change together with the memo text.
    adder->setChecked(false);
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*[Labour rate]"); // nothing written yet
    // Choosing another element writes the memo and flag of Mill/Labour, then loads Mill/Energy,
    // whose formula is "2".
    elements->choose(2);
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*3");
    EXPECT_EQ(count("SELECT ModelWCisAdder FROM ModelWC WHERE ModelWCWCID=1 AND ModelWCCostElement=1"), 0);
    EXPECT_EQ(memo->toPlainText(), "2");

    // The same choice again writes and reloads the cell.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "+1");
    elements->choose(2);
    EXPECT_EQ(storedFormula(1, 2), "2+1");
    EXPECT_EQ(memo->toPlainText(), "2+1");

    // "Check Formula" writes nothing; closing the window writes the typed formula.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "+5");
    QTest::mouseClick(button("CheckButton"), Qt::LeftButton);
    EXPECT_EQ(storedFormula(1, 2), "2+1");
    QTest::mouseClick(button("CalcCancel"), Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(storedFormula(1, 2), "2+1+5");
}

TEST_F(FormulaWindowTest, ClosingWritesATypedFormulaAndStaysOpenWhenThatFails)
{
    open();
    // A 50 ms busy timeout makes writes against the lock fail quickly with "database is locked"
    // instead of waiting.
    db()->setBusyTimeout(50);
    // Runs the call while a second connection holds an open write transaction; the lock ends when
    // the transaction object goes out of scope.
    const auto locked = [this](const std::function<void()> &f) {
        Sql::Connection other(db()->fileName());
        Sql::Transaction lock(other);
        other.exec("UPDATE WC SET WC_Description='busy' WHERE WC_ID=2", {});
        f();
    };

    // Only shown, not typed into: the window closes without writing, even on a locked file.
    choose(2, 1, 1);
    ASSERT_TRUE(win->formulaChanged()); // the loaded formula differs from the memo's previous text
    locked([&] { EXPECT_TRUE(win->close()); });
    EXPECT_TRUE(dlg->asked.isEmpty());

    // Typed, then closed while the file is locked: the error is shown and the window stays
    // with the text; closed again once the lock is gone, the formula is written.
    win->show();
    choose(2, 1, 2);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "*[Hours]");
    adder->setChecked(false);
    locked([&] {
        QTest::mouseClick(button("CalcCancel"), Qt::LeftButton);
        EXPECT_EQ(dlg->messages(), QStringList{"Error: database is locked"});
        EXPECT_TRUE(win->isVisible());
        EXPECT_EQ(memo->toPlainText(), "2*[Hours]");
        EXPECT_FALSE(adder->isChecked());
    });
    // The locked close stored nothing: Mill/Energy still holds "2".
    EXPECT_EQ(storedFormula(1, 2), "2");
    QTest::mouseClick(button("CalcCancel"), Qt::LeftButton);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(storedFormula(1, 2), "2*[Hours]");
    EXPECT_EQ(count("SELECT ModelWCisAdder FROM ModelWC WHERE ModelWCWCID=1 AND ModelWCCostElement=2"), 0);
    // Only the one message from the locked close: the second close wrote without a word.
    EXPECT_EQ(dlg->messages().size(), 1);

    // Only the flag changed: that is written too.
    win->show();
    choose(2, 1, 1);
    adder->setChecked(false);
    EXPECT_TRUE(win->close());
    EXPECT_EQ(count("SELECT ModelWCisAdder FROM ModelWC WHERE ModelWCWCID=1 AND ModelWCCostElement=1"), 0);
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*[Labour rate]");
}

TEST_F(FormulaWindowTest, AFailedSaveKeepsTheTextPendingAndTheCell)
{
    open();
    choose(2, 1, 1);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "+1");
    {
        // From here on every update of ModelWC fails with "disk full".
        db()->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ModelWC BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    }
    elements->choose(2);
    EXPECT_EQ(dlg->messages(), QStringList{"Error: disk full"});
    EXPECT_TRUE(win->formulaChanged());
    EXPECT_EQ(win->ceID(), 1); // the new choice is not loaded
    EXPECT_EQ(memo->toPlainText(), "[Hours]*[Labour rate]+1");
    {
        db()->exec("DROP TRIGGER refuse");
    }
    // With the trigger gone, the same choice writes the text still pending from the failed try.
    elements->choose(2);
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*[Labour rate]+1");
}

TEST_F(FormulaWindowTest, AFailedSaveLeavesEveryListOnTheCellOfTheMemo)
{
    open();
    struct Case
    {
        const char *what;
        LookupCombo *level;
        int other; // an entry other than the one of cell Mill / Labour
    };
    // Each case leaves Standard/Mill/Labour at a different level: Energy, then Paint, then the
    // model "Empty".
    const Case cases[] = {
        {"cost element", elements, 2},
        {"centre", centres, 2},
        {"model", models, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choose(2, 1, 1);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "+1");
        const QString typed = memo->toPlainText();
        {
            // Recreated on each pass because the previous pass dropped it.
            db()->exec("CREATE TRIGGER refuse BEFORE UPDATE ON ModelWC BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        }
        c.level->choose(c.other);
        EXPECT_EQ(dlg->messages().size(), 1);
        // Cleared so that the next case counts only its own message.
        dlg->asked.clear();
        EXPECT_EQ(models->currentIndex(), 2);
        EXPECT_EQ(centres->currentIndex(), 1);
        EXPECT_EQ(elements->currentIndex(), 1);
        EXPECT_EQ(memo->toPlainText(), typed);
        EXPECT_TRUE(group->isEnabled());
        db()->exec("DROP TRIGGER refuse");
    }
}

TEST_F(FormulaWindowTest, InsertionTools)
{
    open();
    choose(2, 1, 1);
    // The separator comes from Numbers, so the cases hold whatever the locale's decimal separator
    // is.
    const QString sep(Numbers::decimalSeparator());
    struct Case
    {
        const char *what;
        QString text;
        int selStart, selLength;
        const char *button;
        QString expected;
    };
    // An operator goes in at the start of the selection and keeps the selected text. It is added
    // only after a digit, ")" or "]", never after "}", a separator, "(", a letter or at the start.
    // The bracket button wraps the selection or inserts "()" at the caret.
    const Case cases[] = {
        {"operator before the selection", "[a]yz", 3, 2, "Divide", "[a]/yz"},
        {"after a digit", "3", 1, 0, "Multiply", "3*"},
        {"after a parenthesis", "(2)", 3, 0, "Add", "(2)+"},
        {"not after a sum", "{s}", 3, 0, "Minus", "{s}"},
        {"not after a separator", "2" + sep, 2, 0, "Add", "2" + sep},
        {"not after an opening parenthesis", "(", 1, 0, "Add", "("},
        {"not at the start", "[a]", 0, 0, "Add", "[a]"},
        {"not after a letter", "sin", 3, 0, "Add", "sin"},
        {"parentheses around the selection", "[a]+[b]", 0, 7, "btn_brackets", "([a]+[b])"},
        {"parentheses at the caret", "2*", 2, 0, "btn_brackets", "2*()"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setMemo(c.text, c.selStart, c.selLength);
        QTest::mouseClick(button(c.button), Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), c.expected);
        // After each tool the focus is back in the memo, so typing can go on.
        EXPECT_EQ(win->focusWidget(), memo);
    }
    setMemo("([a]+[b])", 0, 0);
    memo->moveCursor(QTextCursor::End);
    memo->moveCursor(QTextCursor::Left);
    // End then Left puts the caret before the closing parenthesis, position 8 of 9.
    EXPECT_EQ(memo->textCursor().position(), 8);
}

TEST_F(FormulaWindowTest, TabLeavesTheMemoAndTheListsWithoutTypingIntoThem)
{
    open();
    win->activateWindow();
    // Focus only moves between widgets of an active window, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    choose(2, 1, 1);
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    // Tab moves focus away instead of inserting a tab character.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), "[Hours]*[Labour rate]");
    EXPECT_NE(QApplication::focusWidget(), memo);
    for (const char *grid : {"VariList", "RateList", "SumList"}) {
        auto *g = child<QTableWidget>(grid);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), g) << grid;
    }
}

TEST_F(FormulaWindowTest, ConstantsAndNames)
{
    open();
    choose(2, 2, 1);
    auto *constant = child<QLineEdit>("ConstValue");
    const QString sep(Numbers::decimalSeparator());
    struct Case
    {
        QString typed;
        QString inserted;
    };
    // A leading minus wraps the number in neg(...), so "-2" + sep + "5" becomes "neg(2" + sep +
    // "5)", and a lone "-" gives "neg()"; an empty box inserts nothing.
    const Case cases[] = {
        {"-2" + sep + "5", "neg(2" + sep + "5)"},
        {"3", "3"},
        {"-", "neg()"},
        {"", ""},
        {"-1-2" + sep + sep + "5", "neg(12" + sep + "5)"}, // second minus and separator refused
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        memo->clear();
        constant->clear();
        QTest::keyClicks(constant, c.typed);
        QTest::mouseClick(button("AddConstValue"), Qt::LeftButton);
        EXPECT_EQ(memo->toPlainText(), c.inserted);
    }

    // A data row inserts the name of the list's current row; the title row nothing.
    NamedSums::save(*db(), -1, "Mill sum", "", 1, 1, NamedSums::WholeCentre);
    // Choosing the cell again reloads SumList, which now shows the new sum.
    choose(2, 2, 1);
    ASSERT_EQ(rows("SumList"), QStringList{"Mill sum"});
    memo->clear();
    for (const char *grid : {"VariList", "RateList", "SumList"}) {
        auto *g = child<QTableWidget>(grid);
        // Row 0, column 1 of each grid; a click makes the row current and a double-click inserts
        // its name, in square brackets for variables and rates and in braces for sums.
        const QRect r = g->visualRect(g->model()->index(0, 1));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    EXPECT_EQ(memo->toPlainText(), "[Hours][Labour rate]{Mill sum}");
}

TEST_F(FormulaWindowTest, CheckFormula)
{
    open();
    choose(2, 1, 1);
    auto *result = child<QLabel>("lb_Formula");
    QTest::mouseClick(button("CheckButton"), Qt::LeftButton);
    EXPECT_EQ(result->text(), "Formula is OK");
    // A passing check is shown in green and a failing one in red.
    EXPECT_EQ(result->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    ASSERT_TRUE(win->Formula);
    // The check keeps its parsed formula in Formula, holding the memo text it checked.
    EXPECT_EQ(win->Formula->Formula, "[Hours]*[Labour rate]");
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "*");
    EXPECT_EQ(result->text(), ""); // every change empties the result
    QTest::mouseClick(button("CheckButton"), Qt::LeftButton);
    EXPECT_EQ(result->text(), "Formula is not OK");
    EXPECT_EQ(result->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(FormulaWindowTest, CheckModelSavesAndJumpsToTheDoubleClickedCell)
{
    open();
    choose(2, 1, 2);
    memo->selectAll();
    QTest::keyClicks(memo, "4*");
    QStringList seen;
    // Scripts the model tree dialog: it shows the tree, collects the cell names under the model's
    // root, double-clicks Mill/Energy (second element of the first centre) and returns the
    // dialog's result.
    win->execModelTree = [&](TModelTree &tree) {
        tree.show();
        auto *view = tree.findChild<CheckTreeWidget *>("ModelTreeView");
        QTreeWidgetItem *root = view->topLevelItem(0);
        for (int c = 0; c < root->childCount(); ++c)
            for (int e = 0; e < root->child(c)->childCount(); ++e)
                seen << root->child(c)->child(e)->text(0);
        // The failing cell of the first centre: its text, double-clicked.
        QTreeWidgetItem *cell = root->child(0)->child(1);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->textRect(cell).center());
        return tree.result();
    };
    choose(2, 2, 1); // away from the edited cell (writes "4*")
    QTest::mouseClick(button("ModelCheckButton"), Qt::LeftButton);
    EXPECT_EQ(seen, (QStringList{"Labour", "Energy", "Material"}));
    // The window jumps to Mill/Energy and loads the "4*" written when the cell was left.
    EXPECT_EQ(centres->currentIndex(), 1);
    EXPECT_EQ(elements->currentIndex(), 2);
    EXPECT_EQ(memo->toPlainText(), "4*");
    EXPECT_EQ(win->ceID(), 2);

    // Closing the tree another way changes nothing.
    win->execModelTree = [](TModelTree &) { return int(QDialog::Rejected); };
    elements->choose(1);
    QTest::mouseClick(button("ModelCheckButton"), Qt::LeftButton);
    EXPECT_EQ(win->ceID(), 1);
    EXPECT_EQ(memo->toPlainText(), "[Hours]*[Labour rate]");
}

TEST_F(FormulaWindowTest, CheckVariablesAlwaysSaves)
{
    open();
    choose(2, 2, 1);
    ASSERT_FALSE(win->formulaChanged()); // an empty formula loaded into an empty memo
    QTest::mouseClick(button("checkVars"), Qt::LeftButton);
    // Paint/Material was seeded without a formula; the check writes one even though nothing was
    // changed.
    EXPECT_FALSE(db()->scalar("SELECT ModelWCFormula FROM ModelWC WHERE ModelWCWCID=2").isNull());
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(FormulaWindowTest, NamedSumsAreCreatedRenamedAndDeletedFromTheBoxes)
{
    open();
    choose(2, 1, 2);
    // Without a sum at the place, its description cannot be edited.
    EXPECT_FALSE(sumCentreDesc->isEnabled());
    QTest::keyClicks(sumCentre, "Mill [total]");
    EXPECT_EQ(sumCentre->text(), "Mill total"); // brackets cannot be typed
    endEditing(sumCentre);
    EXPECT_TRUE(sumCentreDesc->isEnabled());
    // A centre sum is stored with CalcVarCE -1, the same value load takes for the whole centre.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CalcVariable WHERE CalcVarModel=1 AND CalcVarWC=1 AND CalcVarCE=-1"), 1);
    // Each sum also adds one Variables row of type 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 1);

    QTest::keyClicks(sumCentreDesc, "it's the mill");
    endEditing(sumCentreDesc);
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, -1).description, "it's the mill");

    QTest::keyClicks(sumCell, "Energy sum");
    endEditing(sumCell);
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, 2).name, "Energy sum");
    EXPECT_TRUE(sumCellDesc->isEnabled());

    // Pasted brackets put back the last accepted text.
    sumCell->insert("{x}");
    EXPECT_EQ(sumCell->text(), "Energy sum");

    sumCentre->setText("Mill");
    endEditing(sumCentre);
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, -1).name, "Mill");

    // The sums show in later cells, in model order.
    choose(2, 2, 1);
    // Paint/Labour lists both sums of the earlier centre, the centre sum first.
    EXPECT_EQ(rows("SumList"), (QStringList{"Mill", "Energy sum"}));

    choose(2, 1, 2);
    // Emptying the name removes the cell sum and its type-2 variable and turns its description
    // off; the centre sum stays.
    sumCell->clear();
    endEditing(sumCell);
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, 2).id, -1);
    EXPECT_FALSE(sumCellDesc->isEnabled());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 1);
}

TEST_F(FormulaWindowTest, PastedBracketsPutBackTheNameOfThePlaceShown)
{
    NamedSums::save(*db(), -1, "Mill sum", "", 1, 1, NamedSums::WholeCentre);
    NamedSums::save(*db(), -1, "Labour sum", "", 1, 1, 1);
    open();
    struct Case
    {
        const char *what;
        int centre, element; // reached after the cell Mill / Labour was shown
        bool cellBox;
        QString shown;       // what the box holds after the paste and after the editing ends
        qint32 wc, ce;       // the place whose sum must be `shown`, or absent when empty
    };
    // Each case first shows Mill/Labour, then moves to a place. Pasted braces restore the sum name
    // loaded for the place now shown, not the one of the cell shown before. Ending the edit then
    // stores nothing new.
    const Case cases[] = {
        {"a loaded cell sum stays", 1, 1, true, "Labour sum", 1, 1},
        {"a cell without a sum gets none", 1, 2, true, "", 1, 2},
        {"a loaded centre sum stays", 1, 1, false, "Mill sum", 1, NamedSums::WholeCentre},
        {"a centre without a sum gets none", 2, 1, false, "", 2, NamedSums::WholeCentre},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choose(2, 1, 1);
        choose(2, c.centre, c.element);
        QLineEdit *box = c.cellBox ? sumCell : sumCentre;
        box->setFocus();
        box->end(false);
        box->insert("{x}");
        EXPECT_EQ(box->text(), c.shown);
        endEditing(box);
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(NamedSums::load(*db(), 1, c.wc, c.ce).name, c.shown);
        EXPECT_EQ(NamedSums::load(*db(), 1, c.wc, c.ce).id == -1, c.shown.isEmpty());
    }
    // Nothing was added: only the two seeded sums exist.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 2);
}

TEST_F(FormulaWindowTest, TabFromANewSumNameGoesOnToItsDescription)
{
    open();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    choose(2, 1, 1);
    for (QLineEdit *box : {sumCentre, sumCell}) {
        QLineEdit *description = box == sumCentre ? sumCentreDesc : sumCellDesc;
        SCOPED_TRACE(qPrintable(box->objectName()));
        ASSERT_FALSE(description->isEnabled()); // no sum yet
        box->setFocus();
        QTest::keyClicks(box, "New sum");
        // Tab from a new name stores the sum and enables its description, so focus lands there;
        // Tab from the description stores it too.
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), description);
        QTest::keyClicks(description, "typed after Tab");
        QTest::keyClick(description, Qt::Key_Tab);
        const qint32 ce = box == sumCentre ? NamedSums::WholeCentre : 1;
        EXPECT_EQ(NamedSums::load(*db(), 1, 1, ce).name, "New sum");
        EXPECT_EQ(NamedSums::load(*db(), 1, 1, ce).description, "typed after Tab");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 2);
}

TEST_F(FormulaWindowTest, ASumStoredElsewhereForTheShownPlaceIsShownNotAddedTwice)
{
    // The window chose a place without a sum; then another window stored a sum for it. The new
    // name typed here must not become a second sum of the place (hidden here, taken by quotes):
    // it is refused with a message naming both, and the window shows the stored sum.
    open();
    struct Case
    {
        const char *what;
        QLineEdit *name, *description;
        qint32 ce;
    };
    const Case cases[] = {
        {"centre sum", sumCentre, sumCentreDesc, NamedSums::WholeCentre},
        {"cell sum", sumCell, sumCellDesc, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString place = QStringLiteral("SELECT COUNT(*) FROM CalcVariable WHERE CalcVarModel=1 "
                                             "AND CalcVarWC=1 AND CalcVarCE=%1").arg(c.ce);
        dlg->asked.clear();
        choose(2, 1, 1);
        ASSERT_FALSE(c.description->isEnabled());
        // Stored outside the window after it loaded the place, so the window still shows no sum
        // there.
        NamedSums::save(*db(), -1, "PaintRenamed", "stored elsewhere", 1, 1, c.ce);
        c.name->setFocus();
        QTest::keyClicks(c.name, "DupSum");
        QTest::keyClick(c.name, Qt::Key_Return);
        ASSERT_EQ(dlg->messages().size(), 1);
        EXPECT_TRUE(dlg->messages().first().contains("already has the sum \"PaintRenamed\""));
        EXPECT_TRUE(dlg->messages().first().contains("\"DupSum\" was not added"));
        EXPECT_EQ(c.name->text(), "PaintRenamed");
        EXPECT_EQ(c.description->text(), "stored elsewhere");
        EXPECT_TRUE(c.description->isEnabled());
        EXPECT_EQ(count(qPrintable(place)), 1);

        // Typed over the stored sum, the name renames it: still one sum at the place.
        c.name->setText("DupSum");
        QTest::keyClick(c.name, Qt::Key_Return);
        // The rename adds no message and no second sum.
        EXPECT_EQ(dlg->messages().size(), 1);
        EXPECT_EQ(NamedSums::load(*db(), 1, 1, c.ce).name, "DupSum");
        EXPECT_EQ(count(qPrintable(place)), 1);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 2);
}

TEST_F(FormulaWindowTest, WhatWasTypedIntoTheSumBoxesStaysWhenTheDatabaseIsLocked)
{
    NamedSums::save(*db(), -1, "Labour sum", "as stored", 1, 1, 1);
    open();
    db()->setBusyTimeout(50);
    struct Case
    {
        const char *what;
        QLineEdit *box; // typed into, then Enter
        QString typed;
        QLineEdit *partner; // the other box of the same sum
        qint32 ce;
    };
    // A new centre sum, a rename, a description and an emptied name are each entered while another
    // connection holds a write lock.
    const Case cases[] = {
        {"a new centre sum", sumCentre, "Mill total", sumCentreDesc, NamedSums::WholeCentre},
        {"a renamed cell sum", sumCell, "Labour total", sumCellDesc, 1},
        {"a new description", sumCellDesc, "typed while locked", sumCell, 1},
        {"an emptied cell sum", sumCell, "", sumCellDesc, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        choose(2, 1, 1);
        const NamedSums::Sum before = NamedSums::load(*db(), 1, 1, c.ce);
        const QString partner = c.partner->text();
        dlg->asked.clear();
        {
            Sql::Connection other(db()->fileName());
            Sql::Transaction lock(other);
            other.exec("UPDATE WC SET WC_Description='busy' WHERE WC_ID=2", {});
            c.box->setText(c.typed);
            endEditing(c.box);
            EXPECT_EQ(dlg->messages(), QStringList{"Error: database is locked"});
            EXPECT_EQ(c.box->text(), c.typed);
            // The other box of the same sum keeps its text.
            EXPECT_EQ(c.partner->text(), partner);
            const NamedSums::Sum stored = NamedSums::load(*db(), 1, 1, c.ce);
            EXPECT_EQ(stored.name, before.name);
            EXPECT_EQ(stored.description, before.description);
        }
        // Once the lock is gone, the next end of editing stores what was kept.
        endEditing(c.box);
        EXPECT_EQ(dlg->messages().size(), 1);
        EXPECT_EQ(c.box->text(), c.typed);
        const NamedSums::Sum sum = NamedSums::load(*db(), 1, 1, c.ce);
        EXPECT_EQ(c.box == sumCellDesc ? sum.description : sum.name, c.typed);
    }
}

TEST_F(FormulaWindowTest, JumpingToACentreWithoutCellsChoosesNoCell)
{
    db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES ('Pack', '')", {});
    // Pack is a third centre (combo index 3) with no cells; in the tree its only child has empty
    // text.
    ModelStructure::insertCentre(*db(), 1, 2, 3); // a third centre, without cost elements
    open();
    choose(2, 1, 1);
    win->execModelTree = [&](TModelTree &tree) {
        tree.show();
        auto *view = tree.findChild<CheckTreeWidget *>("ModelTreeView");
        QTreeWidgetItem *empty = view->topLevelItem(0)->child(2)->child(0);
        EXPECT_EQ(empty->text(0), "");
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->textRect(empty).center());
        return tree.result();
    };
    QTest::mouseClick(button("ModelCheckButton"), Qt::LeftButton);
    EXPECT_EQ(centres->currentIndex(), 3);
    // No cell is chosen: the element box stays on but the formula group is off.
    EXPECT_EQ(win->ceID(), -1);
    EXPECT_FALSE(group->isEnabled());
    EXPECT_TRUE(elements->isEnabled());
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(FormulaWindowTest, LeavingABoxSavesItsSumAndClosingTheWindowDoesNot)
{
    open();
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    choose(2, 1, 1);
    sumCentre->setFocus();
    QTest::keyClicks(sumCentre, "By focus");
    sumCell->setFocus(); // leaving the name box ends its editing
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, -1).name, "By focus");
    sumCentreDesc->setFocus();
    QTest::keyClicks(sumCentreDesc, "typed, then closed");
    win.reset(); // the focused box goes with its window; nothing reaches the gone window
    EXPECT_EQ(NamedSums::load(*db(), 1, 1, -1).description, "");
}

TEST_F(FormulaWindowTest, AFormulaTypedForACellRemovedMeanwhileIsNamedAndLetGo)
{
    // The structure window removed the cell while its formula was being typed here. The write
    // matches no row: it must not pass for stored, nor keep the window from leaving the cell.
    open();
    struct Case
    {
        const char *what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"choosing another cell",
         [&] {
             choose(2, 1, 1);
             EXPECT_EQ(win->ceID(), 1);
         }},
        {"closing the window",
         [&] {
             EXPECT_TRUE(win->close());
             EXPECT_FALSE(win->isVisible());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        win->show();
        // Inserted again on each pass, because the previous pass removed it.
        ModelStructure::insertCell(*db(), 1, 2, 1, 2); // Paint / Energy, to be removed
        choose(2, 2, 2);
        memo->setFocus();
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "[Hours]*3");
        dlg->asked.clear();
        // Removed behind the window's back while the typed formula is still pending.
        ModelStructure::deleteCell(*db(), 1, 2, 2, 2);
        c.leave();
        ASSERT_EQ(dlg->messages().size(), 1);
        EXPECT_TRUE(dlg->messages().first().startsWith("Error: This calc element is no longer in the model"));
        // The typed formula ends the message after a blank line, so the text can still be copied.
        EXPECT_TRUE(dlg->messages().first().endsWith("\n\n[Hours]*3"));
        // The failed write did not recreate the removed cell.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ModelWC WHERE ModelWCWCID=2 AND ModelWCCostElement=2"), 0);
    }

    // A removed cell only shown, not typed into, is left without a word.
    win->show();
    ModelStructure::insertCell(*db(), 1, 2, 1, 2);
    choose(2, 2, 2);
    ModelStructure::deleteCell(*db(), 1, 2, 2, 2);
    dlg->asked.clear();
    choose(2, 1, 1);
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(win->ceID(), 1);
}

TEST_F(FormulaWindowTest, AFormulaAnotherCopyStoredMeanwhileIsNotWrittenOver)
{
    open();
    // Writes through a separate connection, as another window would.
    const auto otherCopyStores = [this](const QString &formula) {
        Sql::Connection other(db()->fileName());
        other.exec("UPDATE ModelWC SET ModelWCFormula=:f WHERE ModelWCModelID=1 AND ModelWCWCID=1 "
                   "AND ModelWCCostElement=1", {{"f", formula}});
    };
    // Only shown here: leaving the cell, "Check Model" and "Check Variables" write nothing
    // over the newer formula, and say nothing.
    struct Leave
    {
        const char *what;
        std::function<void()> leave;
    };
    // The tree is rejected at once, so "Check Model" only does what it does before showing the
    // tree.
    win->execModelTree = [](TModelTree &) { return int(QDialog::Rejected); };
    const Leave ways[] = {
        {"choosing another cell", [&] { elements->choose(2); }},
        {"Check Model", [&] { QTest::mouseClick(button("ModelCheckButton"), Qt::LeftButton); }},
        {"Check Variables", [&] { QTest::mouseClick(button("checkVars"), Qt::LeftButton); }},
    };
    for (const Leave &w : ways) {
        SCOPED_TRACE(w.what);
        // Reset on each pass, so the window loads the original formula before the other copy
        // overwrites it.
        setFormula(1, 1, "[Hours]*[Labour rate]");
        choose(2, 1, 1);
        otherCopyStores("[Hours]*9");
        dlg->asked.clear();
        w.leave();
        EXPECT_TRUE(dlg->asked.isEmpty());
        EXPECT_EQ(storedFormula(1, 1), "[Hours]*9");
    }

    // Typed here as well: the refusal shows the stored formula, the typed one stays in the
    // editor on its cell, and leaving the cell again stores it knowingly.
    setFormula(1, 1, "[Hours]*[Labour rate]");
    choose(2, 1, 1);
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "*2");
    otherCopyStores("[Hours]*9");
    dlg->asked.clear();
    elements->choose(2);
    EXPECT_EQ(dlg->messages(),
              QStringList{"Error: The formula of this calc element was changed in another window "
                          "meanwhile, so yours was not stored. The stored formula is:\n\n[Hours]*9\n\n"
                          "Yours stays in the editor: leave the calc element again to store it over the "
                          "stored one, or change it first."});
    // Nothing was written over the newer formula, and the window stays on Mill/Labour with the
    // typed text.
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*9");
    EXPECT_EQ(memo->toPlainText(), "[Hours]*[Labour rate]*2");
    EXPECT_EQ(win->ceID(), 1);
    EXPECT_EQ(elements->currentIndex(), 1);
    // The second leave stores the typed formula over the stored one without another message.
    elements->choose(2);
    EXPECT_EQ(dlg->messages().size(), 1);
    EXPECT_EQ(storedFormula(1, 1), "[Hours]*[Labour rate]*2");
    EXPECT_EQ(win->ceID(), 2);
}

TEST_F(FormulaWindowTest, ARefusedSumRenameNamesTheSumShownAndAddsNothingLater)
{
    NamedSums::save(*db(), -1, "Mill total", "", 1, 1, NamedSums::WholeCentre);
    open();
    choose(2, 1, 1);
    {
        Sql::Connection other(db()->fileName());
        const NamedSums::Sum sum = NamedSums::load(other, 1, 1, NamedSums::WholeCentre);
        // The other connection saves the sum with an empty name; the later message reports it as
        // removed.
        NamedSums::save(other, sum.id, "", "", 1, 1, NamedSums::WholeCentre);
    }
    sumCentre->setText("Mill sum");
    endEditing(sumCentre);
    EXPECT_EQ(dlg->messages(),
              QStringList{"Error: This calc center no longer has the sum \"Mill total\" (it was removed in "
                          "another window), so it was not renamed to \"Mill sum\". The stored state is shown "
                          "now; type the name again to add it as a new sum."});
    // The box shows what is stored: ending its editing again adds nothing.
    EXPECT_EQ(sumCentre->text(), "");
    endEditing(sumCentre);
    // Ending the edit on the emptied box adds no sum.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Variables WHERE VariableType=2"), 0);
}

} // namespace
