/*
 * Tests TQMSForm, the quote model setup window, against a temporary database that SetUp fills with
 * five centres, three cost elements and two models. build writes a structure for model 1 through
 * ModelStructure, and open creates the form, finds its widgets by object name and picks a model in
 * the combo. Helpers read back the tree as text, the selection as WCPos/CEPos pairs, and the
 * enabled state of five controls as a string of 0s and 1s. ScriptedDialogsScope answers
 * confirmation prompts from a scripted list and records each question and message, so tests check
 * both what the user is asked and what they are told.
 */
#include "core/app/Sql.h"
#include "ui/common/LookupCombo.h"
#include "core/model/ModelStructure.h"
#include "ui/model/QMSetup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class QMSFormTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        // Later tests refer to these rows by ID and name, for example WC_ID=5 for W5 and the list
        // text "W5 : centre 5".
        for (int i = 1; i <= 5; ++i)
            db()->exec("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, :d)",
                       {{"n", QString("W%1").arg(i)}, {"d", QString("centre %1").arg(i)}});
        for (int i = 1; i <= 3; ++i)
            db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)",
                       {{"o", i}, {"n", QString("E%1").arg(i)}});
        // With the combo's empty first entry, the two models make three entries. Alpha is model 1,
        // which build writes to.
        db()->exec("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
                   "VALUES ('Alpha', '', 1, 'EUR'), ('beta', '', 2, 'EUR')", {});
    }
    // Model 1 (Alpha, combo index 1): each centre w of `cells` holds cells[w-1] cells E1, E2, ...
    void build(const QList<int> &cells)
    {
        for (int w = 1; w <= cells.size(); ++w) {
            // Centre w is given the zero-based slot w - 1 and the ID w, and each of its cells
            // likewise. For example, build({2, 3, 0}) gives W1 with E1 E2, W2 with E1 E2 E3, and
            // W3 with no cells.
            ModelStructure::insertCentre(*db(), 1, w - 1, w);
            for (int e = 1; e <= cells[w - 1]; ++e)
                ModelStructure::insertCell(*db(), 1, w, e - 1, e);
        }
    }
    void open(int modelIndex = 1)
    {
        form = std::make_unique<TQMSForm>(db());
        form->show();
        combo = form->findChild<LookupCombo *>("ModelCombo");
        tree = form->findChild<QTreeWidget *>("ModTree");
        wclist = form->findChild<QListWidget *>("wclist");
        celist = form->findChild<QListWidget *>("celist");
        up = form->findChild<QToolButton *>("btn_up");
        down = form->findChild<QToolButton *>("btn_down");
        del = form->findChild<QToolButton *>("btn_delete");
        ASSERT_TRUE(combo && tree && wclist && celist && up && down && del);
        // A negative index leaves the combo untouched, so a test can see the form before any model
        // is chosen.
        if (modelIndex >= 0)
            combo->choose(modelIndex);
    }
    QTreeWidgetItem *node(int w = 0, int q = 0)
    {
        QTreeWidgetItem *n = tree->topLevelItem(0);
        // Both arguments are one-based, and 0 stops at that level. node() is the root, node(2) is
        // the second centre, and node(2, 3) is that centre's third cell.
        if (w > 0)
            n = n->child(w - 1);
        if (q > 0)
            n = n->child(q - 1);
        return n;
    }
    void select(QTreeWidgetItem *item)
    {
        tree->setFocus();
        tree->setCurrentItem(item);
    }
    void doubleClick(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << qPrintable(text);
        const QRect r = list->visualItemRect(found.first());
        // The single click first makes the row current, so the double-click acts on that item.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString controls()
    {
        QString s;
        // Characters are in the order wclist, celist, delete, up, down; "10000" means only the
        // centre list is enabled.
        for (QWidget *w : {static_cast<QWidget *>(wclist), static_cast<QWidget *>(celist),
                           static_cast<QWidget *>(del), static_cast<QWidget *>(up),
                           static_cast<QWidget *>(down)})
            s += w->isEnabled() ? '1' : '0';
        return s;
    }
    // The tree as text: centres and their cells, and which node is selected.
    QStringList shown()
    {
        QStringList out;
        QTreeWidgetItem *root = tree->topLevelItem(0);
        if (!root)
            return out;
        for (int c = 0; c < root->childCount(); ++c) {
            QString line = root->child(c)->text(0);
            for (int e = 0; e < root->child(c)->childCount(); ++e)
                line += " " + root->child(c)->child(e)->text(0);
            out << line;
        }
        return out;
    }
    QStringList selection()
    {
        QStringList out;
        for (QTreeWidgetItem *i : tree->selectedItems()) {
            // "1/0" means the first centre with no cell; "2/3" means the third cell of the second
            // centre.
            const nodeData n = form->nodeOf(i);
            out << QString("%1/%2").arg(n.WCPos).arg(n.CEPos);
        }
        return out;
    }
    int count(const char *sql) { return db()->scalar(sql).toInt(); }
    QStringList listTexts(QListWidget *l)
    {
        QStringList out;
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i)->text();
        return out;
    }

    ScriptedDialogsScope dlg;
    std::unique_ptr<TQMSForm> form;
    LookupCombo *combo = nullptr;
    QTreeWidget *tree = nullptr;
    QListWidget *wclist = nullptr;
    QListWidget *celist = nullptr;
    QToolButton *up = nullptr;
    QToolButton *down = nullptr;
    QToolButton *del = nullptr;
};

} // namespace

TEST_F(QMSFormTest, ModelListAndAnEmptyModel)
{
    open(-1);
    EXPECT_EQ(form->windowTitle(), "Quote Model Setup");
    // The count of three is the empty entry plus the two models.
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "Alpha Rev: 1");
    EXPECT_EQ(combo->itemText(2), "beta Rev: 2");
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(controls(), "00000");

    combo->choose(1);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(node()->text(0), "Quote Model Structure");
    EXPECT_EQ(node()->childCount(), 0);
    EXPECT_EQ(controls(), "00000");
    select(node());
    // With the root selected, only a centre can be added: there is nothing to delete or move.
    EXPECT_EQ(controls(), "10000");

    doubleClick(wclist, "W2 : centre 2");
    EXPECT_EQ(shown(), QStringList{"W2.."});
    EXPECT_EQ(selection(), QStringList{"1/0"});
    EXPECT_FALSE(listTexts(wclist).contains("W2 : centre 2"));
    // A centre placed in the model leaves the list, so five centres become four.
    EXPECT_EQ(listTexts(wclist).size(), 4);
    EXPECT_EQ(controls(), "11100");
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(QMSFormTest, ControlsFollowTheSelectedNode)
{
    build({2, 3, 0});
    open();
    struct Case
    {
        const char *what;
        int w, q;
        const char *expected; // wclist celist delete up down
    };
    // Up is off for the first item at a level and down is off for the last. A selected cell
    // disables the centre list but keeps the element list on.
    const Case cases[] = {
        {"root", 0, 0, "10000"},
        {"first centre", 1, 0, "11101"},
        {"middle centre", 2, 0, "11111"},
        {"last centre", 3, 0, "11110"},
        {"first cell", 2, 1, "01101"},
        {"middle cell", 2, 2, "01111"},
        {"last cell", 2, 3, "01110"},
        {"only two cells, the last", 1, 2, "01110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        select(node(c.w, c.q));
        EXPECT_EQ(controls(), c.expected);
    }
    tree->clearSelection();
    EXPECT_EQ(controls(), "00000");
}

TEST_F(QMSFormTest, InsertsGoAfterTheSelectionAndSelectTheNewItem)
{
    build({1, 3, 1, 1});
    open();
    select(node(2));
    // The new centre goes right after the selected second centre, ending up third.
    doubleClick(wclist, "W5 : centre 5");
    EXPECT_EQ(shown(), (QStringList{"W1.. E1", "W2.. E1 E2 E3", "W5..", "W3.. E1", "W4.. E1"}));
    EXPECT_EQ(selection(), QStringList{"3/0"});
    // All five centres are now in the model, so none is left to offer.
    EXPECT_TRUE(listTexts(wclist).isEmpty());

    doubleClick(celist, "E3"); // the new centre selected: the cell goes first
    EXPECT_EQ(shown()[2], "W5.. E3");
    EXPECT_EQ(selection(), QStringList{"3/1"});

    select(node(2, 2));
    // Unlike centres, elements stay in their list, so the same element can appear twice under one
    // centre.
    doubleClick(celist, "E2"); // the same element twice under one centre
    EXPECT_EQ(shown()[1], "W2.. E1 E2 E2 E3");
    EXPECT_EQ(selection(), QStringList{"2/3"});
}

TEST_F(QMSFormTest, MovesSwapAndLeaveNothingSelected)
{
    build({1, 2, 3});
    open();
    select(node(3));
    // Moving a centre swaps it with its neighbour and drops the selection, which switches every
    // control off.
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"W1.. E1", "W3.. E1 E2 E3", "W2.. E1 E2"}));
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(controls(), "00000");

    select(node(2, 1));
    // Moving the first cell down swaps it with the second cell of that centre.
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(shown()[1], "W3.. E2 E1 E3");
}

TEST_F(QMSFormTest, DeleteAsksAndClosesTheGap)
{
    build({1, 2, 1});
    open();
    select(node(2));
    // Answering No leaves all three centres in place.
    dlg->answers = {"No"};
    QTest::mouseClick(del, Qt::LeftButton);
    ASSERT_EQ(dlg->asked.size(), 1);
    EXPECT_EQ(dlg->asked[0].caption, "Warning!");
    EXPECT_EQ(dlg->asked[0].text, "Are you sure to delete this structure item? This is not a reversible action!");
    EXPECT_EQ(dlg->asked[0].buttons, (QStringList{"No", "Yes"}));
    EXPECT_EQ(dlg->asked[0].defaultButton, 0);
    EXPECT_EQ(shown().size(), 3);

    dlg->answers = {"Yes"};
    // After the delete, the centre that took the deleted one's place is selected, W2 returns to
    // the centre list, and its ModelWC rows are gone.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"W1.. E1", "W3.. E1"}));
    EXPECT_EQ(selection(), QStringList{"2/0"}); // the centre that moved up
    EXPECT_EQ(listTexts(wclist), (QStringList{"W2 : centre 2", "W4 : centre 4", "W5 : centre 5"}));
    EXPECT_EQ(db()->scalar("SELECT COUNT(*) FROM ModelWC WHERE ModelWCWCID=2").toInt(), 0);

    select(node(2, 1));
    dlg->answers = {"Yes"};
    // Deleting a centre's only cell leaves the centre empty and nothing selected.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"W1.. E1", "W3.."}));
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_EQ(controls(), "00000");
}

TEST_F(QMSFormTest, AModelWithQuoteLinesIsViewOnly)
{
    build({1});
    {
        // A QuoteSetup row for the model without any Quote line must not count as use.
        db()->exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('no lines yet', 1)", {});
    }
    open();
    EXPECT_FALSE(form->modelUsed()); // a header without lines does not block
    select(node(1));
    EXPECT_EQ(controls(), "11100");

    {
        // Once a Quote line refers to the model's setup, choosing the model again warns and locks
        // every node.
        db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)", {});
    }
    combo->choose(1);
    EXPECT_EQ(dlg->messages(), QStringList{"Model used: This model is already used in a quote, so model structure cannot be edited!"});
    EXPECT_EQ(shown(), QStringList{"W1.. E1"});
    for (QTreeWidgetItem *n : {node(), node(1), node(1, 1)}) {
        select(n);
        EXPECT_EQ(controls(), "00000");
    }
}

TEST_F(QMSFormTest, TheEmptyEntryEmptiesTheTree)
{
    build({1});
    open();
    EXPECT_EQ(listTexts(wclist).size(), 4);
    // The empty entry gives model ID -1, clears the tree and offers all five centres again.
    combo->choose(0);
    EXPECT_EQ(form->modelID(), -1);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(listTexts(wclist).size(), 5);
    EXPECT_EQ(controls(), "00000");
}

TEST_F(QMSFormTest, AFailedOperationIsShownAndTheTreeReloaded)
{
    build({1, 1, 1});
    open();
    {
        // Moving W2 up also updates W1's row, which is at order 0, so the trigger aborts that
        // update. The form shows the database error and reloads the unchanged tree with nothing
        // selected.
        db()->exec("CREATE TRIGGER refuse BEFORE UPDATE ON QuoteModelSetup WHEN OLD.ModelSWCOrder=0 "
                   "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");
    }
    select(node(2));
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(dlg->messages(), QStringList{"Error: database is locked"});
    EXPECT_EQ(shown(), (QStringList{"W1.. E1", "W2.. E1", "W3.. E1"}));
    EXPECT_EQ(controls(), "00000");
}

TEST_F(QMSFormTest, AChangeThroughAStaleTreeIsRefusedAndTheStoredStructureShown)
{
    // Another window changes the model after this one read it; this one then acts on what it
    // read. Nothing of its change is written; its tree shows the stored structure, so the user
    // can choose again.
    build({1, 2, 1});
    open();
    auto act = [&](QTreeWidgetItem *item, QWidget *button) {
        select(item);
        dlg->answers = {"Yes"};
        QTest::mouseClick(button, Qt::LeftButton);
    };
    struct Case
    {
        const char *what;
        std::function<void()> meanwhile;
        std::function<void()> stale;
        QStringList shownAfter;
    };
    // The cases run in order on one database, so each case's meanwhile change stays in place for
    // the next. Choosing the model again at the start of each loop reloads the stored structure,
    // which the meanwhile step then makes stale.
    const Case cases[] = {
        {"delete of a centre that moved", [&] { ModelStructure::moveItem(*db(), 1, 1, 0, +1, 1, 0); },
         [&] { act(node(1), del); }, {"W2.. E1 E2", "W1.. E1", "W3.. E1"}},
        {"delete of a cell that moved", [&] { ModelStructure::moveItem(*db(), 1, 1, 1, +1, 2, 1); },
         [&] { act(node(1, 1), del); }, {"W2.. E2 E1", "W1.. E1", "W3.. E1"}},
        {"a centre added there already", [&] { ModelStructure::insertCentre(*db(), 1, 3, 4); },
         [&] {
             select(node(3));
             doubleClick(wclist, "W4 : centre 4");
         },
         {"W2.. E2 E1", "W1.. E1", "W3.. E1", "W4.."}},
        // Deleted from the other copy's own list: a row for it would name nothing.
        {"a centre deleted meanwhile", [&] { db()->exec("DELETE FROM WC WHERE WC_ID=5", {}); },
         [&] {
             select(node(4));
             doubleClick(wclist, "W5 : centre 5");
         },
         {"W2.. E2 E1", "W1.. E1", "W3.. E1", "W4.."}},
        {"a cost element deleted meanwhile",
         [&] {
             db()->exec("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (4, 'E4')", {});
             // The element is added to the form's list with its ID, as if the list had been read
             // before the row was deleted in another window.
             form->findChild<QListWidget *>("celist")->addItem("E4"); // as a list read before
             celist->item(celist->count() - 1)->setData(Qt::UserRole, 4);
             db()->exec("DELETE FROM CostElement WHERE CostElementID=4", {});
         },
         [&] {
             select(node(4));
             doubleClick(celist, "E4");
         },
         {"W2.. E2 E1", "W1.. E1", "W3.. E1", "W4.."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        combo->choose(1);
        dlg->asked.clear();
        c.meanwhile();
        c.stale();
        ASSERT_EQ(dlg->messages().size(), 1);
        EXPECT_TRUE(dlg->messages().first().startsWith("Error: ")) << qPrintable(dlg->messages().first());
        EXPECT_EQ(shown(), c.shownAfter);
    }
    // Since asked is cleared on each pass, only the message from the last case remains.
    EXPECT_EQ(dlg->messages(), QStringList{"Error: The cost element \"E4\" no longer exists (it was deleted "
                                           "in another window), so nothing was changed. What is stored is "
                                           "shown now."});
    EXPECT_FALSE(listTexts(wclist).contains("W4 : centre 4"));
    EXPECT_FALSE(listTexts(wclist).contains("W5 : centre 5"));
    EXPECT_FALSE(listTexts(celist).contains("E4"));
    // No row naming W5 or E4 was written by any of the refused changes.
    EXPECT_EQ(count("SELECT COUNT(*) FROM QuoteModelSetup WHERE ModelSWCID=5")
                  + count("SELECT COUNT(*) FROM ModelWC WHERE ModelWCCostElement=4"),
              0);

    // A quote made from the model meanwhile: the change is refused and the window is view-only.
    combo->choose(1);
    // The quote is made after the reload, so the form still believes the model is editable when
    // the move is tried.
    db()->exec("INSERT INTO QuoteSetup (QS_Name, QS_Model) VALUES ('now used', 1)", {});
    db()->exec("INSERT INTO Quote (QuoteSetupID, QuoteVarType) VALUES (1, 5)", {});
    dlg->asked.clear();
    act(node(2), up);
    EXPECT_EQ(dlg->messages(), QStringList{"Error: This model is now used in a quote, so its structure "
                                           "cannot be edited any more; nothing was changed. The "
                                           "structure is shown as stored."});
    EXPECT_EQ(shown(), (QStringList{"W2.. E2 E1", "W1.. E1", "W3.. E1", "W4.."}));
    select(node(2));
    EXPECT_EQ(controls(), "00000");
}
