/*
 * Tests the variables list window and the Variables functions behind it, using a temporary
 * database with five variables and two model formulas. Formulas refer to variables as [name] and
 * to sums as {name}. The tests show that a name is counted as in use by a LIKE-style,
 * case-insensitive match against those bracketed terms. That usage decides whether add, rename,
 * retype and delete go through. Each test builds a TVarsList and drives it by object names through
 * ListWindowDriver. ScriptedDialogsScope answers questions and records the texts shown.
 */
#include "core/app/Sql.h"
#include "core/model/VariableData.h"
#include "ui/model/variablelist.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

namespace {

class VariablesTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        db()->exec(QStringLiteral(
            "INSERT INTO Variables (VariableID, VariableName, VariableDescription, VariableType) VALUES "
            "(1, 'Rate', 'hourly', 0), (2, 'Hours', 'typed', 1), (3, 'SumA', 'a sum', 2), (4, 'odd', 'hand made', -1),"
            "(5, 'a_c', 'wildcard', 1)"));
        // "[RATE]" marks Rate as used despite the letter case. "[abc]" marks a_c as used, because
        // "_" matches any one character. {SumA} is a sum reference and marks nothing.
        db()->exec(QStringLiteral("INSERT INTO ModelWC (ModelWCFormula) VALUES ('2*[RATE]+{SumA}'), ('[abc]*3')"));
    }
    // Each row is joined as "name|type|description" in ID order, so one string comparison checks
    // all three columns.
    QStringList stored()
    {
        QStringList out;
        for (const QVariantList &r : db()->rows(QStringLiteral(
                 "SELECT VariableName, VariableType, VariableDescription FROM Variables ORDER BY VariableID")))
            out << r[0].toString() + QLatin1Char('|') + r[1].toString() + QLatin1Char('|') + r[2].toString();
        return out;
    }
    QComboBox *type(const ListWindowDriver &d) { return d.child<QComboBox>(QStringLiteral("ed_type")); }
    ScriptedDialogsScope dlg;
};

TEST_F(VariablesTest, InUseFollowsLikeMatching)
{
    struct Case
    {
        const char *name;
        bool used;
    } cases[] = {
        {"Rate", true},  // among other terms, other letter case
        {"rate", true},
        {"Rat", false},
        {"a_c", true},   // "_" matches the "b" of [abc]
        {"SumA", false}, // sums are written in braces
        {"Hours", false},
    };
    // "Rat" is not used: the whole bracketed name must match, not a prefix.
    for (const Case &c : cases)
        EXPECT_EQ(Variables::isVariableNameUsed(*db(), QString::fromLatin1(c.name)), c.used) << c.name;
}

TEST_F(VariablesTest, ListsInputVariablesWithTypeText)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Variables"));
    // SumA (type 2) is not listed. The order a_c, Hours, odd, Rate ignores letter case; a plain
    // code-point sort would put Hours and Rate first.
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("a_c"), QStringLiteral("Hours"),
                                        QStringLiteral("odd"), QStringLiteral("Rate")}));
    // Type 1 shows as "Manual Entry" and 0 as "Rate Table"; -1 has no text and shows as the bare
    // number.
    EXPECT_EQ(d.column(1), (QStringList{QStringLiteral("Manual Entry"), QStringLiteral("Manual Entry"),
                                        QStringLiteral("-1"), QStringLiteral("Rate Table")}));
    // With no row loaded, the type combo starts on Manual Entry and Save Edited is disabled.
    EXPECT_EQ(type(d)->currentText(), QStringLiteral("Manual Entry"));
    EXPECT_FALSE(d.enabled(QStringLiteral("btn_savedited")));
    // Nothing re-sorts on a title click.
    d.clickTitle(2);
    EXPECT_EQ(d.column(0).first(), QStringLiteral("a_c"));
}

TEST_F(VariablesTest, NameGuardDropsBracketsTypedOrPasted)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    QLineEdit *name = d.edit(QStringLiteral("ed_name"));

    QTest::keyClicks(name, QStringLiteral("["));
    EXPECT_EQ(name->text(), QString());
    // Brackets and braces are dropped keystroke by keystroke, and the other letters are kept.
    QTest::keyClicks(name, QStringLiteral("a[b]c{d}e"));
    EXPECT_EQ(name->text(), QStringLiteral("abcde"));

    // A paste containing any bracket or brace is refused as a whole rather than filtered. Quotes
    // are allowed.
    struct Case
    {
        QString before, pasted, after;
    } cases[] = {
        {QStringLiteral("ab"), QStringLiteral("x[y"), QStringLiteral("ab")},
        {QStringLiteral("ab"), QStringLiteral("}"), QStringLiteral("ab")},
        {QStringLiteral("ab"), QStringLiteral("ok 'x' \"y\""), QStringLiteral("abok 'x' \"y\"")},
    };
    for (const Case &c : cases) {
        name->setText(c.before);
        name->end(false);
        name->insert(c.pasted);
        EXPECT_EQ(name->text(), c.after) << c.pasted.toStdString();
    }
    // setText goes through the same guard, so a bare "{" leaves the box empty.
    name->setText(QStringLiteral("{"));
    EXPECT_EQ(name->text(), QString());
}

TEST_F(VariablesTest, AddRefusesAnyExactNameAlsoOfSums)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    // With an empty name, Add does nothing and raises no dialog.
    d.click(QStringLiteral("btn_add"));
    EXPECT_TRUE(dlg->asked.isEmpty());

    // SumA is not listed, yet its name is still refused: the existence check covers all types.
    for (const char *n : {"SumA", "Rate"}) {
        dlg->asked.clear();
        d.type(QStringLiteral("ed_name"), QString::fromLatin1(n));
        d.click(QStringLiteral("btn_add"));
        EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Variable Exists: This name already exists!")}) << n;
    }
    dlg->asked.clear();
    // "RATE" differs from "Rate" only in letter case, so the name is accepted. Quotes and
    // non-ASCII are stored intact.
    d.type(QStringLiteral("ed_name"), QStringLiteral("RATE \"x\" 'y' ö"));
    type(d)->setCurrentIndex(0);
    d.type(QStringLiteral("ed_description"), QStringLiteral("it's"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(stored().last(), QStringLiteral("RATE \"x\" 'y' ö|0|it's"));
    // After the add, the combo returns to index 1 (Manual Entry) and the name is cleared.
    EXPECT_EQ(type(d)->currentIndex(), 1);
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
}

TEST_F(VariablesTest, RenameOrRetypeRefusedWhileAFormulaUsesTheName)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    const QString refused = QStringLiteral("Variable exist: Variable name already used in models so change cannot be saved");
    const int rate = d.rowOf(QStringLiteral("Rate"));

    struct Case
    {
        QString name;
        int type;
        QString description;
        bool saved;
    } cases[] = {
        {QStringLiteral("Rate2"), 0, QStringLiteral("hourly"), false},
        {QStringLiteral("Rate"), 1, QStringLiteral("hourly"), false},
        {QStringLiteral("Rate"), 0, QStringLiteral("per hour"), true},
    };
    for (const Case &c : cases) {
        dlg->asked.clear();
        d.doubleClickRow(rate);
        EXPECT_EQ(type(d)->currentText(), QStringLiteral("Rate Table"));
        d.type(QStringLiteral("ed_name"), c.name);
        type(d)->setCurrentIndex(c.type);
        d.type(QStringLiteral("ed_description"), c.description);
        d.click(QStringLiteral("btn_savedited"));
        if (c.saved) {
            EXPECT_TRUE(dlg->asked.isEmpty()); // no overwrite question
            EXPECT_EQ(f.editedId(), -1);
        } else {
            EXPECT_EQ(dlg->messages(), QStringList{refused});
            // A refused save keeps row 1 loaded and the typed name, so the user can correct it.
            EXPECT_EQ(f.editedId(), 1);
            EXPECT_EQ(d.text(QStringLiteral("ed_name")), c.name);
        }
    }
    EXPECT_EQ(stored()[0], QStringLiteral("Rate|0|per hour"));

    // An unused variable may take another variable's name.
    dlg->asked.clear();
    // Hours appears in no formula, so it may take the name of another variable, "odd".
    d.doubleClickRow(d.rowOf(QStringLiteral("Hours")));
    d.type(QStringLiteral("ed_name"), QStringLiteral("odd"));
    type(d)->setCurrentIndex(0);
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(stored()[1], QStringLiteral("odd|0|typed"));
}

TEST_F(VariablesTest, SavingADescriptionKeepsATypeTheComboDoesNotOffer)
{
    {
        // Type -3 has no entry in the combo, like -1.
        db()->exec(QStringLiteral("INSERT INTO Variables (VariableID, VariableName, VariableDescription, VariableType) "
                                  "VALUES (6, 'neg', 'x', -3)"));
    }
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    struct Case
    {
        QString name;
        int shownIndex;
        QString stored; // stored row after a description-only save
    } cases[] = {
        {QStringLiteral("odd"), -1, QStringLiteral("odd|-1|new")},
        {QStringLiteral("neg"), -1, QStringLiteral("neg|-3|new")},
        {QStringLiteral("Hours"), 1, QStringLiteral("Hours|1|new")},
    };
    for (const Case &c : cases) {
        d.doubleClickRow(d.rowOf(c.name));
        // Types the combo lacks show index -1. A description-only save writes them back unchanged
        // as -1 and -3.
        EXPECT_EQ(type(d)->currentIndex(), c.shownIndex) << c.name.toStdString();
        d.type(QStringLiteral("ed_description"), QStringLiteral("new"));
        d.click(QStringLiteral("btn_savedited"));
        EXPECT_TRUE(stored().contains(c.stored)) << c.stored.toStdString();
    }
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(VariablesTest, DeleteSkipsVariablesUsedByFormulas)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    // With no rows selected, Delete removes nothing and leaves the typed name alone.
    d.type(QStringLiteral("ed_name"), QStringLiteral("kept"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(d.rows(), 4);
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("kept"));

    // A type is chosen first so the test can check that the delete leaves it set.
    type(d)->setCurrentIndex(0);
    // Hours is free and is deleted. Rate ("[RATE]") and a_c ("[abc]") are in use and stay, with
    // one failure message for both.
    d.selectRows({QStringLiteral("Rate"), QStringLiteral("Hours"), QStringLiteral("a_c")});
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Delete failure: One or more selected line is used in quote models or quotes and cannot be deleted!")});
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("a_c"), QStringLiteral("odd"), QStringLiteral("Rate")}));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());
    EXPECT_EQ(type(d)->currentIndex(), 0); // the type choice stays
}

TEST_F(VariablesTest, EnterAndEscapeDoNotClose)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Return);
    QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(VariablesTest, ARenameOfAVariableAnotherCopyRenamedAndUsedIsRefused)
{
    TVarsList f(db());
    ListWindowDriver d(&f, QStringLiteral("VarsGrid"));
    d.doubleClickRow(d.rowOf(QStringLiteral("Hours")));
    // The other copy renames it and puts the new name into a formula.
    {
        // A second connection to the same file renames Hours to Hours2 and makes the second
        // formula use [Hours2]. The window still holds the old name.
        Sql::Connection other(db()->fileName());
        Variables::update(other, 2, QStringLiteral("Hours"), QStringLiteral("Hours2"), QStringLiteral("typed"), 1);
        other.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[Hours2]*2' WHERE ModelWCFormula='[abc]*3'"));
    }
    const QStringList before = stored();
    d.type(QStringLiteral("ed_name"), QStringLiteral("Hours3"));
    // The save is refused with both names in the message and nothing stored. The grid is reread
    // with Hours2 current, and row 2 stays loaded with the typed name.
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(dlg->messages(),
              QStringList{QStringLiteral(
                  "Error: The variable \"Hours\" is now named \"Hours2\" and used in model formulas (it was "
                  "changed in another window), so its name and type cannot be changed; nothing was stored. "
                  "What is stored is shown now.")});
    EXPECT_EQ(stored(), before);
    // The list shows what is stored, with the row current; the typed name stays.
    EXPECT_EQ(d.currentRow(), d.rowOf(QStringLiteral("Hours2")));
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("Hours3"));
    EXPECT_EQ(f.editedId(), 2);
    // From now on the window knows the stored name: its own rule refuses the change.
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(dlg->messages().last(), QStringLiteral("Variable exist: Variable name already used in models so change cannot be saved"));
    EXPECT_EQ(stored(), before);
}

} // namespace
