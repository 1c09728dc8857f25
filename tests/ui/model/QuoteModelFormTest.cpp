/*
 * Tests the quote model list window against a temporary database seeded with four models, one of
 * them with two versions of the same name. Each test builds its own TModelForm and drives it
 * through ListWindowDriver by object names (ed_name, cb_currency, btn_add and so on).
 * ScriptedDialogsScope replies to questions from queued answers and records what was asked and
 * shown. The tests check results by reading the QuoteModel table back through stored().
 */
#include "core/app/Sql.h"
#include "core/model/QuoteModelData.h"
#include "ui/model/QuoteModelForm.h"
#include "support/ListWindowDriver.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>

namespace {

class QuoteModelFormTest : public TempEnvTest
{
protected:
    // Model "Pump" is stored as versions 1 and 3. The version offered for a new copy is therefore
    // 4, one above the highest version, and not 3, the count plus one. Model 4 holds a currency
    // code that the combo does not list.
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        db()->exec(QStringLiteral(
            "INSERT INTO QuoteModel (ModelID, ModelName, ModelDescription, ModelVersion, ModelCurrency) VALUES "
            "(1, 'Pump', 'v1', 1, 'EUR'), (2, 'Pump', 'v3', 3, 'EUR'), (3, 'Valve', 'one', 1, 'USD'), "
            "(4, 'Old', 'legacy code', 1, 'DEM')"));
    }
    // "name|version|currency|description" in key order.
    QStringList stored()
    {
        // Each row is joined as "name|version|currency|description", so one string comparison
        // checks all four columns of a model.
        QStringList out;
        for (const QVariantList &r : db()->rows(QStringLiteral(
                 "SELECT ModelName, ModelVersion, ModelCurrency, ModelDescription FROM QuoteModel ORDER BY ModelID")))
            out << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()}.join(QLatin1Char('|'));
        return out;
    }
    QComboBox *currency(const ListWindowDriver &d) { return d.child<QComboBox>(QStringLiteral("cb_currency")); }
    // An empty cur makes findText return -1, and setCurrentIndex(-1) clears the choice. That is
    // how the tests leave the currency unset.
    void fill(const ListWindowDriver &d, const QString &name, const QString &cur, const QString &desc = {})
    {
        d.type(QStringLiteral("ed_name"), name);
        d.type(QStringLiteral("ed_description"), desc);
        currency(d)->setCurrentIndex(currency(d)->findText(cur));
    }
    // Queued answers reply to the form's questions. asked and messages() collect the dialogs the
    // form actually raised.
    ScriptedDialogsScope dlg;
};

// Comparing the tail with a sorted copy of itself proves that the 177 codes after EUR and USD are
// alphabetical without listing them.
TEST_F(QuoteModelFormTest, CurrencyListHas179CodesEurAndUsdFirst)
{
    const QStringList &c = QuoteModels::currencyCodes();
    ASSERT_EQ(c.size(), 179);
    EXPECT_EQ(c[0], QStringLiteral("EUR"));
    EXPECT_EQ(c[1], QStringLiteral("USD"));
    QStringList rest = c.mid(2);
    QStringList sorted = rest;
    sorted.sort();
    EXPECT_EQ(rest, sorted);
    EXPECT_EQ(rest.first(), QStringLiteral("AED"));
    EXPECT_EQ(rest.last(), QStringLiteral("ZWL"));
}

TEST_F(QuoteModelFormTest, OpensWithNothingChosenAndSaveEditedEnabled)
{
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Quote Models"));
    // Index -1 means no currency is chosen when the form opens, even though all 179 codes are
    // loaded.
    EXPECT_EQ(currency(d)->currentIndex(), -1);
    EXPECT_EQ(currency(d)->count(), 179);
    EXPECT_TRUE(d.enabled(QStringLiteral("btn_savedited")));
    // Typing drops the list down at the first code with that letter.
    QTest::keyClick(currency(d), Qt::Key_G, Qt::NoModifier);
    EXPECT_EQ(currency(d)->currentText(), QStringLiteral("GBP"));
    EXPECT_TRUE(currency(d)->view()->isVisible());
    currency(d)->hidePopup();
    // The grid sorts by name, so "Old" (ModelID 4) comes first and the two Pump versions sit next
    // to each other.
    EXPECT_EQ(d.column(0), (QStringList{QStringLiteral("Old"), QStringLiteral("Pump"), QStringLiteral("Pump"),
                                        QStringLiteral("Valve")}));
    // The memo follows the current row; a title click keeps the order.
    auto *memo = d.child<QPlainTextEdit>(QStringLiteral("DBMemo1"));
    // The memo shows the description of the current row, which starts as row 0, "Old".
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("legacy code"));
    // Row 3 in name order is Valve, whose description is "one".
    d.clickRow(3);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("one"));
    // After the title click Valve is still last, so the click did not re-sort the rows.
    d.clickTitle(1);
    EXPECT_EQ(d.column(0).last(), QStringLiteral("Valve"));
}

TEST_F(QuoteModelFormTest, AddOffersTheNextVersion)
{
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));

    // Name and currency are both required; nothing is said.
    fill(d, QStringLiteral("New"), QString());
    d.click(QStringLiteral("btn_add"));
    fill(d, QString(), QStringLiteral("EUR"));
    d.click(QStringLiteral("btn_add"));
    // A missing name or a missing currency returns silently, with no question and no message, and
    // stores nothing.
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(stored().size(), 4);

    // With stored versions 1 and 3 for Pump, the question offers 4.
    const QString q4 = QStringLiteral(
        "Model Exists: This model already exists! Should I add a new version with version number: 4 ?");
    fill(d, QStringLiteral("Pump"), QStringLiteral("CHF"), QStringLiteral("next"));
    // Answering No stores nothing and keeps the typed name, so the user can retry.
    dlg->answers.push_back(QStringLiteral("No"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{q4});
    EXPECT_EQ(stored().size(), 4);
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QStringLiteral("Pump"));

    dlg->asked.clear();
    // Yes stores version 4 with the newly chosen currency CHF and clears the inputs, including the
    // currency combo.
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_add"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{q4});
    EXPECT_EQ(stored().last(), QStringLiteral("Pump|4|CHF|next"));
    EXPECT_EQ(currency(d)->currentIndex(), -1);
    EXPECT_EQ(d.text(QStringLiteral("ed_name")), QString());

    // Letter case makes a new name; quotes and non-ASCII round-trip and are found again.
    dlg->asked.clear();
    // "pump" differs from "Pump" only in letter case, so it counts as a new name: no question,
    // version 1. The quoted name checks that quotes survive the SQL and are matched again.
    for (const QString &n : {QStringLiteral("pump"), QStringLiteral("Kessel 'Ü' \"x\"")}) {
        fill(d, n, QStringLiteral("USD"));
        d.click(QStringLiteral("btn_add"));
        EXPECT_TRUE(dlg->asked.isEmpty());
        EXPECT_EQ(stored().last(), n + QStringLiteral("|1|USD|"));
    }
    int v = 0;
    // Kessel has only version 1 stored, so v comes back as 2.
    EXPECT_TRUE(QuoteModels::isNameExists(*db(), QStringLiteral("Kessel 'Ü' \"x\""), v));
    EXPECT_EQ(v, 2);

    // "Save Edited" right after opening, nothing loaded, is "Add As New".
    TModelForm f2(db());
    ListWindowDriver d2(&f2, QStringLiteral("ModelGrid"));
    // Valve already exists at version 1, so with nothing loaded Save Edited asks the add question
    // and stores version 2.
    fill(d2, QStringLiteral("Valve"), QStringLiteral("EUR"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d2.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(stored().last(), QStringLiteral("Valve|2|EUR|"));
}

TEST_F(QuoteModelFormTest, SaveEditedKeepsVersionAndUnknownCurrency)
{
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));
    // The grid is in name order, so ModelID 2 (Pump version 3) is looked up by key rather than by
    // position.
    const int v3 = int(d.model()->rowOfKey(2));
    d.doubleClickRow(v3);
    EXPECT_EQ(currency(d)->currentText(), QStringLiteral("EUR"));
    EXPECT_EQ(d.text(QStringLiteral("ed_description")), QStringLiteral("v3"));
    currency(d)->setCurrentIndex(currency(d)->findText(QStringLiteral("GBP")));
    // No to the overwrite question leaves the row as it was.
    dlg->answers.push_back(QStringLiteral("No"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(stored()[1], QStringLiteral("Pump|3|EUR|v3"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(questionTexts(*dlg.d).last(),
              QStringLiteral("Overwrite: Do you realy want to owerwrite this model name or description?"));
    // The overwrite changes the currency only; the version stays 3.
    EXPECT_EQ(stored()[1], QStringLiteral("Pump|3|GBP|v3"));
    // After a save, Save Edited is disabled until another row is loaded.
    EXPECT_FALSE(d.enabled(QStringLiteral("btn_savedited")));

    // A code the list lacks shows no entry and is kept when only the text changes; a rename
    // onto an existing name is allowed.
    d.doubleClickRow(d.model()->rowOfKey(4));
    EXPECT_EQ(currency(d)->currentIndex(), -1);
    // Renaming onto Valve, an existing name, raises no refusal, and the version stays 1.
    d.type(QStringLiteral("ed_name"), QStringLiteral("Valve"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_savedited"));
    EXPECT_EQ(stored()[3], QStringLiteral("Valve|1|DEM|legacy code"));
}

TEST_F(QuoteModelFormTest, DeleteRefusesModelsWithStructureOrQuotes)
{
    {
        // The setup row makes model 1 in use and the quote row makes model 3 in use; model 2 is
        // free.
        db()->exec(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (1, 1, 1)"));
        db()->exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('q', 3)"));
    }
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));
    // A currency is chosen first so the test can check that the delete leaves it set.
    currency(d)->setCurrentIndex(0);
    QTableView *g = d.grid;
    // The selection is cleared first so the Control-clicks select exactly the three Pump and Valve
    // rows.
    g->clearSelection();
    for (qint64 id : {1, 2, 3})
        d.clickRow(d.model()->rowOfKey(id), Qt::ControlModifier);
    ASSERT_EQ(d.selectedCount(), 3);
    dlg->answers.push_back(QStringLiteral("Yes"));
    // The free row (Pump version 3) is deleted even though the other two are refused, and a single
    // failure message covers both refused rows.
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(questionTexts(*dlg.d), QStringList{QStringLiteral(
        "Delete: Do you realy want to delete the selected calculation center(s)? Data cannot be restored!")});
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral(
        "Delete failure: One or more selected line is used in quote models or model setups and cannot be deleted!")});
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("Pump|1|EUR|v1"), QStringLiteral("Valve|1|USD|one"),
                                     QStringLiteral("Old|1|DEM|legacy code")}));
    EXPECT_EQ(d.rows(), 3);
    EXPECT_EQ(currency(d)->currentIndex(), 0); // the currency choice stays

    // Once its structure is gone the model can be deleted.
    {
        // Once the setup row is removed, nothing refers to model 1 any more.
        db()->exec(QStringLiteral("DELETE FROM QuoteModelSetup"));
    }
    // Only Pump version 1 is left at this point, so selecting by the name picks that single row.
    d.selectRows({QStringLiteral("Pump")});
    dlg->answers.push_back(QStringLiteral("Yes"));
    d.click(QStringLiteral("btn_delete"));
    EXPECT_EQ(stored().size(), 2);
}

TEST_F(QuoteModelFormTest, EnterAndEscapeDoNotClose)
{
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));
    QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Return);
    QTest::keyClick(d.edit(QStringLiteral("ed_name")), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(QuoteModelFormTest, AVersionAnotherCopyAddedWhileTheQuestionWasOpenIsNotAddedTwice)
{
    TModelForm f(db());
    ListWindowDriver d(&f, QStringLiteral("ModelGrid"));
    fill(d, QStringLiteral("Pump"), QStringLiteral("USD"), QStringLiteral("mine"));
    // The callback runs while the add question is open. It stores Pump version 4 through a second
    // connection to the same file, the way another window would.
    dlg->whileAsking = [this](const ScriptedDialogs::Asked &) {
        Sql::Connection other(db()->fileName());
        QuoteModels::insert(other, QStringLiteral("Pump"), QStringLiteral("theirs"), 4, QStringLiteral("EUR"));
    };
    // Yes accepts the version 4 that was offered before the other insert happened.
    dlg->answers = {QStringLiteral("Yes")};
    d.click(QStringLiteral("btn_add"));
    // The callback is reset so the second add below runs undisturbed.
    dlg->whileAsking = nullptr;
    EXPECT_EQ(dlg->messages(),
              QStringList{QStringLiteral(
                  "Error: Version 4 of the quote model \"Pump\" was stored in another window meanwhile, so "
                  "nothing was stored. The models are shown as stored now; add it again to be offered the "
                  "next version number.")});
    // Only the other connection's row holds version 4, so the form did not add a second copy.
    EXPECT_EQ(stored().filter(QStringLiteral("Pump|4|")), QStringList{QStringLiteral("Pump|4|EUR|theirs")});
    // The grid is reread: four seeded rows plus the other window's row make 5.
    EXPECT_EQ(d.rows(), 5);
    // What was typed stays; adding it again offers the next free version.
    EXPECT_EQ(d.text(QStringLiteral("ed_description")), QStringLiteral("mine"));
    dlg->answers = {QStringLiteral("Yes")};
    d.click(QStringLiteral("btn_add"));
    // Pump now has versions 1, 3 and 4, so the offer moves up to 5.
    EXPECT_TRUE(dlg->asked.last().text.endsWith(QStringLiteral("version number: 5 ?")));
    EXPECT_EQ(stored().last(), QStringLiteral("Pump|5|USD|mine"));
}

} // namespace
