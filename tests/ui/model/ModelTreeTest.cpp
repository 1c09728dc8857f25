/*
 * Tests the TModelTree dialog, which builds a check tree from entries pairing a centre with a cost
 * element and an error flag. The fixture feeds five entries across three centres, shows the dialog
 * and finds its CheckTreeWidget by object name. Tests compare node texts and icons against the
 * tick and cross pictures, and double-click at computed viewport points to see which points accept
 * the dialog and set the chosen positions. They also cover cancelling, rebuilding from an empty
 * list, and where the window opens and how large it is.
 */
#include "ui/common/Pictures.h"
#include "ui/model/formulatree.h"
#include "support/QtPrinters.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// In the fixture, entries with IsError true are the ones whose cells the tests expect to show a
// cross.
struct Entry
{
    bool IsError;
    QString WCName;
    qint32 WCID;
    QString CEName;
    qint32 CEID;
};

bool sameIcon(const QIcon &a, const QIcon &b)
{
    // Icons are compared by their rendered 16x16 images. The null check keeps two empty icons from
    // counting as the same.
    return !a.isNull() && a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

class ModelTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Entries are grouped by centre in order of first appearance, giving Mill, Paint and
        // Packing. Packing has only an entry with an empty name and ID 0.
        tree.SetUpTree(QVector<Entry>{{false, "Mill", 4, "Labour", 1},
                                      {false, "Mill", 4, "Energy", 2},
                                      {false, "Paint", 9, "Labour", 1},
                                      {true, "Paint", 9, "Material", 3},
                                      {true, "Packing", 6, "", 0}});
        tree.show();
        view = tree.findChild<CheckTreeWidget *>("ModelTreeView");
        ASSERT_TRUE(view);
    }
    QTreeWidgetItem *cell(int centre, int element)
    {
        // Both indices are zero-based children below the single root item.
        return view->topLevelItem(0)->child(centre)->child(element);
    }
    void dclick(const QPoint &p) { QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p); }

    TModelTree tree;
    CheckTreeWidget *view = nullptr;
};
} // namespace

TEST_F(ModelTreeTest, ShowsCentresAndMarkedCells)
{
    EXPECT_EQ(tree.windowTitle(), "Model Tree");
    ASSERT_EQ(view->topLevelItemCount(), 1);
    QTreeWidgetItem *root = view->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Quote Model Cost Element Formulas Check");
    EXPECT_TRUE(root->icon(0).isNull());
    ASSERT_EQ(root->childCount(), 3);
    const char *centres[] = {"Mill..", "Paint..", "Packing.."};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(root->child(c)->text(0), centres[c]);
        EXPECT_TRUE(root->child(c)->icon(0).isNull());
        EXPECT_TRUE(root->child(c)->isExpanded());
    }
    EXPECT_TRUE(sameIcon(cell(0, 0)->icon(0), Pictures::tick()));
    EXPECT_TRUE(sameIcon(cell(0, 1)->icon(0), Pictures::tick()));
    EXPECT_TRUE(sameIcon(cell(1, 0)->icon(0), Pictures::tick()));
    EXPECT_TRUE(sameIcon(cell(1, 1)->icon(0), Pictures::cross()));
    // A centre without cost elements shows one empty, failed cell.
    ASSERT_EQ(root->child(2)->childCount(), 1);
    EXPECT_EQ(cell(2, 0)->text(0), "");
    EXPECT_TRUE(sameIcon(cell(2, 0)->icon(0), Pictures::cross()));
}

TEST_F(ModelTreeTest, DoubleClickOnACellsTextChoosesItsPositions)
{
    // textRect covers only the item's text, while visualItemRect covers the whole row including
    // the indent and icon.
    const QRect text = view->textRect(cell(1, 1));
    const QRect row = view->visualItemRect(cell(1, 1));
    ASSERT_TRUE(text.isValid());
    struct Case
    {
        const char *what;
        QPoint at;
    };
    // Each point lies on the tree but off a cell's text, so a double-click there must neither
    // accept nor close the dialog.
    const Case misses[] = {
        {"the icon", QPoint(text.left() - 8, text.center().y())},
        {"right of the text", QPoint(row.right() - 2, row.center().y())},
        {"the indent", QPoint(2, row.center().y())},
        {"a centre's text", view->textRect(view->topLevelItem(0)->child(1)).center()},
        {"the root's text", view->textRect(view->topLevelItem(0)).center()},
    };
    for (const Case &c : misses) {
        SCOPED_TRACE(c.what);
        dclick(c.at);
        EXPECT_EQ(tree.result(), QDialog::Rejected);
        EXPECT_TRUE(tree.isVisible());
        // A double-click on an expandable node can collapse it, which would move the points used
        // later; expanding everything keeps the layout fixed.
        view->expandAll();
    }
    dclick(text.center());
    EXPECT_EQ(tree.result(), QDialog::Accepted);
    // cell(1, 1) is the second element under the second centre, so the chosen positions are
    // one-based: 2 and 2.
    EXPECT_EQ(tree.ChosenWCPos, 2);
    EXPECT_EQ(tree.ChosenCEPos, 2);
}

TEST_F(ModelTreeTest, CancelAndEmptyList)
{
    QTest::mouseClick(tree.findChild<QPushButton *>("btn_Cancel"), Qt::LeftButton);
    EXPECT_EQ(tree.result(), QDialog::Rejected);
    EXPECT_FALSE(tree.isVisible());

    // The tree is rebuilt on the same dialog; afterwards only the root remains, with no centres
    // below it.
    tree.SetUpTree(QVector<Entry>{});
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->childCount(), 0);
}

TEST(ModelTreeWindow, OpensCentredOnTheScreenWhereverItsOwnerIs)
{
    QWidget owner(nullptr, Qt::Window);
    owner.setGeometry(0, 0, 300, 200);
    owner.show();
    TModelTree tree(&owner);
    tree.show();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // The tolerance of 10 pixels allows for the window frame.
    EXPECT_LE((tree.geometry().center() - centre).manhattanLength(), 10); // window frame aside
    EXPECT_EQ(tree.size(), QSize(681, 432));
}
