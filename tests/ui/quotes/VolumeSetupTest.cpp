/*
 * Drives the volume-scenario setup window and the frame in each of its tabs through clicks, keys
 * and direct handler calls, and checks both the widgets and the database rows after each step. The
 * fixture gives a package three quotes. Helpers read a frame's two lists, its speed-button states
 * and tab captions, and type into a volume cell without ending the edit. FileLock holds a write
 * transaction on a second connection so that the window's writes fail as "database is locked"
 * under a short busy timeout, while refuse() installs triggers that abort one kind of write. The
 * tests cover ordering, failed writes, unstored typed values on leaving, and changes made
 * meanwhile by another connection.
 */
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/quotes/PackageData.h"
#include "core/quotes/VolumeScenarios.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/NumberEdit.h"
#include "ui/quotes/VolumeFrame.h"
#include "ui/quotes/setupvolumes.h"
#include "support/ScenarioFixture.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <optional>

namespace VS = VolumeScenarios;

namespace {

// Package "Family" with quotes A, B, C; tests add the scenarios they need before opening the
// window on the package.
class VolumeSetupTest : public ScenarioFixture
{
protected:
    // quotes holds the ids of A, B and C in that order, so quotes[0] to quotes[2] are A, B and C
    // everywhere below.
    void SetUp() override
    {
        ScenarioFixture::SetUp();
        quotes = addQuotes(package, {"A", "B", "C"});
    }

    // The window is shown before the package is chosen, the way a user reaches it; choosing the
    // package is what builds its tabs.
    std::unique_ptr<TVolumeSetup> open(qint32 pack)
    {
        auto w = std::make_unique<TVolumeSetup>(db());
        w->show();
        choosePackage(*w, pack);
        return w;
    }
    // Chooses by package id through the combo's own choice path, so the window reacts as it would
    // to a user's choice.
    void choosePackage(TVolumeSetup &w, qint32 pack)
    {
        auto *combo = w.findChild<LookupCombo *>(QStringLiteral("PackageSel"));
        for (int i = 0; i < combo->count(); ++i)
            if (combo->keyAt(i) == pack)
                return combo->choose(i);
        // Reached only if no entry carries that id; the test goes on but is marked failed.
        ADD_FAILURE() << "package not offered";
    }

    // A missing child records a failure naming it and returns null.
    template<class T = QWidget>
    static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static bool enabled(QWidget *w, const char *name) { return child(w, name)->isEnabled(); }
    static void click(QWidget *w, const char *name) { child<QAbstractButton>(w, name)->click(); }

    // Captions as the tab widget holds them; a literal '&' is stored doubled so it is not taken as
    // a shortcut mark, as in "First && best".
    static QStringList captions(TVolumeSetup &w)
    {
        QStringList out;
        for (int i = 0; i < w.tabs()->count(); ++i)
            out << w.tabs()->tabText(i);
        return out;
    }
    // The frame's two lists: the left one's names, the right one's "name=volume" rows.
    static QStringList left(TFrmVolume *f)
    {
        QStringList out;
        auto *list = child<QListWidget>(f, "QuoteList");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static QStringList right(TFrmVolume *f)
    {
        QStringList out;
        auto *grid = child<QTableView>(f, "QuoteVolumes");
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            out << cell(grid, i, 0) + QLatin1Char('=') + cell(grid, i, 1);
        return out;
    }
    // Enabled speed buttons: add all, add, remove, remove all, top, up, down, bottom.
    static QString buttons(TFrmVolume *f)
    {
        // One character per button in the listed order, '1' for enabled: "10000000" means only
        // "add all" can be used.
        QString out;
        for (const char *n : {"btn_AddAll", "btn_Add", "btn_Remove", "btn_RemoveAll", "btn_ToTop", "btn_Up",
                              "btn_Down", "btn_ToBottom"})
            out += enabled(f, n) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    static void selectLeft(TFrmVolume *f, int row)
    {
        // ClearAndSelect drops any earlier choice, so exactly one left row is chosen.
        child<QListWidget>(f, "QuoteList")->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    }
    // The text a cell of the scenario's list shows.
    static QString cell(QTableView *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }
    static void selectRight(TFrmVolume *f, int row)
    {
        auto *grid = child<QTableView>(f, "QuoteVolumes");
        // Sets the current row through column 0; the move and remove buttons act on the current
        // row.
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }
    static void openCell(QTableView *grid, int row)
    {
        // Column 1 is the volume column and the only editable one; edit() opens the editor on the
        // current cell.
        grid->setCurrentIndex(grid->model()->index(row, 1));
        grid->edit(grid->currentIndex());
    }
    // Typed numbers use the locale's separator, so that the boxes accept them on any system.
    static QString sep() { return QString(Numbers::decimalSeparator()); }

    // Opens the volume cell of `row` (0-based) and types `text` into it, without ending the edit.
    static NumberEdit *typeIntoCell(TFrmVolume *f, int row, const QString &text)
    {
        auto *grid = child<QTableView>(f, "QuoteVolumes");
        openCell(grid, row);
        // indexWidget returns the editor the view opened for the cell; anything but a NumberEdit
        // counts as no editor.
        auto *editor = qobject_cast<NumberEdit *>(grid->indexWidget(grid->model()->index(row, 1)));
        if (!editor) {
            ADD_FAILURE() << "no cell editor";
            return nullptr;
        }
        // The editor holds the focus, so a later click or tab change that takes the focus ends the
        // edit, as several tests depend on.
        editor->setFocus();
        editor->setText(text);
        return editor;
    }
    // The view ends an edit on a later turn of the event loop, the frame one turn after.
    static void settle()
    {
        // Three turns: one for the view to end the edit and one more for the frame to act on it,
        // with a spare.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Another program's write lock on the file, for as long as it lives.
    struct FileLock
    {
        // other is declared before lock, so the transaction begins on a connection that is already
        // open and ends before that connection closes at destruction.
        explicit FileLock(const QString &file)
            : other(file)
            , lock(other)
        {
        }
        Sql::Connection other;
        Sql::Transaction lock;
    };

    void refuse(const char *event, const char *table)
    {
        // The trigger name joins event and table, so several refusals can exist together; each
        // lives until dropped. The 'disk full' text reaches the window's error box as "Error: disk
        // full".
        db()->exec(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                       .arg(QLatin1String(event), QLatin1String(table)));
    }

    // One scripted-dialog scope for every test: queued answers are used in order and every box
    // asked is recorded.
    ScriptedDialogsScope dlg;
    QVector<qint32> quotes;
};

} // namespace

TEST_F(VolumeSetupTest, OpeningShowsNoPackageAndAPackageShowsItsScenariosInOrder)
{
    // Added out of order ("Second" has order 1, "First & best" order 0) to show that tabs follow
    // VolumeOrder, not insertion.
    addScenario(package, QStringLiteral("Second"), 1, 250);
    addScenario(package, QStringLiteral("First & best"), 0, 1000.5);
    // A scenario of another package, which must not appear.
    addScenario(addPackage(QStringLiteral("Other")), QStringLiteral("Elsewhere"), 0);

    TVolumeSetup w(db());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Setup Volumes"));
    EXPECT_EQ(w.size(), QSize(800, 700));
    EXPECT_EQ(w.tabs()->count(), 0);
    for (const char *b : {"btn_AddVolume", "btn_DeleteVolume", "btn_ViewVolumePnL"})
        EXPECT_FALSE(enabled(&w, b)) << b;
    // "&&" in a button text shows a single '&'.
    EXPECT_EQ(child<QPushButton>(&w, "btn_ViewVolumePnL")->text(), QStringLiteral("Show P&&L Sim For Volume"));

    choosePackage(w, package);
    EXPECT_EQ(captions(w), QStringList({"First && best", "Second"}));
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
    for (const char *b : {"btn_AddVolume", "btn_DeleteVolume", "btn_ViewVolumePnL"})
        EXPECT_TRUE(enabled(&w, b)) << b;
    TFrmVolume *f = w.GetTabFrame(0);
    EXPECT_EQ(child<QLineEdit>(f, "ed_VolumeName")->text(), QStringLiteral("First & best"));
    // The stored 1000.5 shown with the locale's separator.
    EXPECT_EQ(child<QLineEdit>(f, "ed_GenVolume")->text(), QStringLiteral("1000") + sep() + QStringLiteral("5"));
    EXPECT_EQ(left(f), QStringList({"A : d", "B : d", "C : d"}));
    EXPECT_TRUE(right(f).isEmpty());
    // The right list is empty and nothing is chosen on the left, so only "add all" is usable.
    EXPECT_EQ(buttons(f), QStringLiteral("10000000"));
    for (const char *b : {"btn_AddAll", "btn_Add", "btn_Remove", "btn_RemoveAll", "btn_ToTop", "btn_Up", "btn_Down",
                          "btn_ToBottom"}) {
        EXPECT_FALSE(child<QToolButton>(f, b)->icon().isNull()) << b;
        EXPECT_FALSE(child<QToolButton>(f, b)->toolTip().isEmpty()) << b;
    }

    // Closing the list on the same package again rebuilds every tab and shows the first.
    w.tabs()->setCurrentIndex(1);
    // Written straight to the file behind the window: only a rebuild from the database can show
    // it. VolumeOrder=1 is "Second".
    db()->exec(QStringLiteral("UPDATE Volumes SET VolumeName='Renamed elsewhere' WHERE VolumeOrder=1"));
    choosePackage(w, package);
    EXPECT_EQ(captions(w), QStringList({"First && best", "Renamed elsewhere"}));
    EXPECT_EQ(w.tabs()->currentIndex(), 0);
}

TEST_F(VolumeSetupTest, AddingAndDeletingScenariosKeepsTheirOrdersInTabOrder)
{
    auto w = open(package);
    EXPECT_EQ(w->tabs()->count(), 0);
    EXPECT_FALSE(enabled(w.get(), "btn_ViewVolumePnL"));

    // No tab: nothing to delete, and no question.
    click(w.get(), "btn_DeleteVolume");
    EXPECT_TRUE(dlg->asked.isEmpty());

    click(w.get(), "btn_AddVolume");
    // Captions are "New Volume" plus the number of tabs before the add, 0 here.
    EXPECT_EQ(captions(*w), QStringList({"New Volume0"}));
    EXPECT_EQ(db()->rows(QStringLiteral("SELECT VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder FROM Volumes")),
              (QVector<QVariantList>{{QStringLiteral("New Volume0"), package, 0.0, 0}}));
    EXPECT_TRUE(enabled(w.get(), "btn_ViewVolumePnL"));
    EXPECT_EQ(child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName")->text(), QStringLiteral("New Volume0"));
    click(w.get(), "btn_AddVolume");
    click(w.get(), "btn_AddVolume");
    // Each added tab becomes current, the third at index 2.
    EXPECT_EQ(w->tabs()->currentIndex(), 2);
    EXPECT_EQ(scenarios(package), QStringList({"New Volume0@0", "New Volume1@1", "New Volume2@2"}));
    // The name column takes seven tenths of the list, also in a frame made after the window.
    QCoreApplication::processEvents();
    auto *grid = child<QTableView>(w->GetTabFrame(2), "QuoteVolumes");
    EXPECT_GT(grid->viewport()->width(), 300);
    // Integer arithmetic: a viewport 455 pixels wide gives 455 / 10 * 7 = 45 * 7 = 315.
    EXPECT_EQ(grid->columnWidth(0), grid->viewport()->width() / 10 * 7);

    // The middle one goes with its quotes; the others close the gap.
    const qint32 middle = w->GetTabFrame(1)->GetVolID();
    // The middle scenario gets three quotes at 5 and the last three at 7: six VolumeQuotes rows in
    // all.
    VS::addQuotes(*db(), middle, quotes, 5);
    VS::addQuotes(*db(), w->GetTabFrame(2)->GetVolID(), quotes, 7);
    w->tabs()->setCurrentIndex(1);
    // "No", "Cancel" and closing the box all keep the scenario; each click asks again.
    for (const char *answer : {"No", "Cancel", "<close>"}) {
        dlg->answers.push_back(QLatin1String(answer));
        click(w.get(), "btn_DeleteVolume");
        EXPECT_EQ(w->tabs()->count(), 3) << answer;
    }
    const ScriptedDialogs::Asked &q = dlg->asked.last();
    EXPECT_EQ(q.caption, QStringLiteral("Delete Scenario"));
    EXPECT_EQ(q.text, QStringLiteral("Do you really want to delete the scenario? You will loose all scenario data with it!"));
    EXPECT_EQ(q.buttons, QStringList({"Cancel", "No", "Yes"}));
    // Index 0 of the listed buttons, "Cancel", is the default.
    EXPECT_EQ(q.defaultButton, 0);
    EXPECT_EQ(q.icon, IDialogs::Icon::Warning);
    EXPECT_EQ(count("VolumeQuotes"), 6);

    dlg->answers.push_back(QStringLiteral("Yes"));
    click(w.get(), "btn_DeleteVolume");
    // Orders close the gap: "New Volume2" goes from order 2 to order 1.
    EXPECT_EQ(captions(*w), QStringList({"New Volume0", "New Volume2"}));
    EXPECT_EQ(scenarios(package), QStringList({"New Volume0@0", "New Volume2@1"}));
    EXPECT_TRUE(stored(middle).isEmpty());
    // Only the middle scenario's three quote rows go; the quotes themselves stay in QuoteSetup.
    EXPECT_EQ(count("VolumeQuotes"), 3);
    EXPECT_EQ(count("QuoteSetup"), 3);

    // New captions count the tabs, so they may repeat.
    click(w.get(), "btn_AddVolume");
    // Two tabs exist, so the new caption is "New Volume2" again.
    EXPECT_EQ(captions(*w), QStringList({"New Volume0", "New Volume2", "New Volume2"}));
    EXPECT_EQ(scenarios(package), QStringList({"New Volume0@0", "New Volume2@1", "New Volume2@2"}));

    // Three "Yes" answers delete the three remaining scenarios one by one.
    for (int i = 0; i < 3; ++i) {
        dlg->answers.push_back(QStringLiteral("Yes"));
        click(w.get(), "btn_DeleteVolume");
    }
    EXPECT_EQ(w->tabs()->count(), 0);
    EXPECT_FALSE(enabled(w.get(), "btn_ViewVolumePnL"));
    // Delete stays enabled with no tab; clicking it then asks nothing, as checked at the start.
    EXPECT_TRUE(enabled(w.get(), "btn_DeleteVolume"));
    EXPECT_EQ(count("Volumes"), 0);
    EXPECT_EQ(count("VolumeQuotes"), 0);
    EXPECT_TRUE(dlg->messages().isEmpty());
}

TEST_F(VolumeSetupTest, RenamingRetitlesTheTabAtOnce)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 10);
    addScenario(package, QStringLiteral("High"), 1);
    auto w = open(package);
    // Tab 1 is current while tab 0's frame is renamed, so the caption must go to the frame's own
    // tab, not to the current one.
    w->tabs()->setCurrentIndex(1);
    auto *name = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
    for (const QString &typed : {QStringLiteral("Low & slow"), QString()}) {
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        // The expected caption doubles each '&', as the tab text does.
        EXPECT_EQ(w->tabs()->tabBar()->tabText(0), QString(typed).replace(QLatin1Char('&'), QStringLiteral("&&")));
        // An empty name is stored as an empty string, with no default put in its place.
        EXPECT_EQ(db()->scalar(QStringLiteral("SELECT VolumeName FROM Volumes WHERE VolumeID=:v"), {{"v", id}}), typed);
    }
    EXPECT_EQ(captions(*w).last(), QStringLiteral("High"));
    // Renaming leaves the general volume of 10 untouched.
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT VolumeGenVolume FROM Volumes WHERE VolumeID=:v"), {{"v", id}}), 10.0);
}

TEST_F(VolumeSetupTest, TheGeneralVolumeIsNeverNegativeAndEmptyStoresZero)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 0);
    auto w = open(package);
    auto *box = child<NumberEdit>(w->GetTabFrame(0), "ed_GenVolume");
    auto storedVolume = [&] {
        return db()->scalar(QStringLiteral("SELECT VolumeGenVolume FROM Volumes WHERE VolumeID=:v"), {{"v", id}}).toDouble();
    };

    box->clear();
    // A typed '-' is refused outright, so the box stays empty.
    QTest::keyClicks(box, QStringLiteral("-"));
    EXPECT_EQ(box->text(), QString());
    // In "12.5.x-" the second separator, the letter and the minus are refused, leaving 12.5.
    QTest::keyClicks(box, QStringLiteral("12") + sep() + QStringLiteral("5") + sep() + QStringLiteral("x-"));
    EXPECT_EQ(box->text(), QStringLiteral("12") + sep() + QStringLiteral("5"));
    // Return commits the box and stores its number.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(storedVolume(), 12.5);

    // Texts that reach the guard whole (put in by the program; a paste holding "-" or junk is
    // refused before): a negative number or junk puts back the last accepted text; a lone "-"
    // empties.
    for (const char *pasted : {"-5", "abc", "1e"}) {
        box->selectAll();
        box->insert(QLatin1String(pasted));
        EXPECT_EQ(box->text(), QStringLiteral("12") + sep() + QStringLiteral("5")) << pasted;
    }
    // A lone '-' set by the program is the one text that empties the box instead of reverting it.
    box->selectAll();
    box->insert(QStringLiteral("-"));
    EXPECT_EQ(box->text(), QString());

    // Left empty or as a lone separator, it stores 0 and shows "0".
    for (const QString &left : {QString(), sep()}) {
        // Return on an empty box or a lone separator stores 0 and writes "0" back into the box;
        // setting 3 between rounds makes the next 0 a real change.
        box->setText(left);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), QStringLiteral("0"));
        EXPECT_EQ(storedVolume(), 0.0);
        box->setText(QStringLiteral("3"));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(storedVolume(), 3.0);
    }

    // A box not yet left that holds nothing to convert adds its quotes with volume 0.
    box->setText(sep());
    // Add all reads the box's current text, not the stored 3; a lone separator converts to 0, and
    // the quotes take orders 0 to 2.
    click(w->GetTabFrame(0), "btn_AddAll");
    EXPECT_EQ(stored(id), QStringList({"A@0=0", "B@1=0", "C@2=0"}));
}

TEST_F(VolumeSetupTest, QuotesAreAddedRemovedAndMovedAtOnce)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 1000);
    const qint32 other = addScenario(package, QStringLiteral("Other"), 1);
    // Quote B also belongs to "Other", with volume 3.
    VS::addQuotes(*db(), other, {quotes[1]}, 3);
    auto w = open(package);
    TFrmVolume *f = w->GetTabFrame(0);
    // The tester checks every change the list model signals during the test and stops at the first
    // inconsistency.
    QAbstractItemModelTester modelCheck(child<QTableView>(f, "QuoteVolumes")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A quote of the other scenario is still offered here.
    EXPECT_EQ(left(f), QStringList({"A : d", "B : d", "C : d"}));

    selectLeft(f, 1);
    // With B chosen on the left, both add buttons are usable.
    EXPECT_EQ(buttons(f), QStringLiteral("11000000"));
    click(f, "btn_Add");
    EXPECT_EQ(left(f), QStringList({"A : d", "C : d"}));
    // B takes the stored general volume, 1000.
    EXPECT_EQ(right(f), QStringList({"B : d=1000"}));
    // A and C are still offered but none is chosen; removal is possible, and a single row has
    // nowhere to move.
    EXPECT_EQ(buttons(f), QStringLiteral("10110000"));

    // Set without Return: the add all that follows uses 20, so it reads the box rather than the
    // stored 1000.
    child<QLineEdit>(f, "ed_GenVolume")->setText(QStringLiteral("20"));
    click(f, "btn_AddAll");
    EXPECT_TRUE(left(f).isEmpty());
    // A and C join after B, taking orders 1 and 2.
    EXPECT_EQ(stored(id), QStringList({"B@0=1000", "A@1=20", "C@2=20"}));
    // After add all the first row is current: top and up are off, down and bottom are on.
    EXPECT_EQ(buttons(f), QStringLiteral("00110011"));

    // Moves keep the moved quote current.
    selectRight(f, 2);
    // Row 2 is the last: top and up are on, down and bottom are off.
    EXPECT_EQ(buttons(f), QStringLiteral("00111100"));
    click(f, "btn_ToTop");
    // C goes to order 0 and the others shift down by one; C stays current at row 0, as the buttons
    // show.
    EXPECT_EQ(stored(id), QStringList({"C@0=20", "B@1=1000", "A@2=20"}));
    EXPECT_EQ(buttons(f), QStringLiteral("00110011"));
    click(f, "btn_Up"); // disabled on the first row
    click(f, "btn_Down");
    // C moved down one place to order 1, and the current row followed it.
    EXPECT_EQ(stored(id), QStringList({"B@0=1000", "C@1=20", "A@2=20"}));
    EXPECT_EQ(child<QTableView>(f, "QuoteVolumes")->currentIndex().row(), 1);
    click(f, "btn_ToBottom");
    click(f, "btn_Down"); // disabled on the last row
    // Bottom sends C to order 2, and the following Down has no effect.
    EXPECT_EQ(stored(id), QStringList({"B@0=1000", "A@1=20", "C@2=20"}));
    click(f, "btn_Up");
    // Up brings C back to order 1.
    EXPECT_EQ(stored(id), QStringList({"B@0=1000", "C@1=20", "A@2=20"}));
    EXPECT_EQ(right(f), QStringList({"B : d=1000", "C : d=20", "A : d=20"}));

    // Removing asks; only "Yes" removes, and the gap closes.
    selectRight(f, 0);
    // Neither "No" nor closing the box removes anything.
    for (const char *answer : {"No", "<close>"}) {
        dlg->answers.push_back(QLatin1String(answer));
        click(f, "btn_Remove");
    }
    EXPECT_EQ(stored(id).size(), 3);
    dlg->answers.push_back(QStringLiteral("Yes"));
    click(f, "btn_Remove");
    // B at order 0 goes, C and A are renumbered 0 and 1, and B is offered on the left again.
    EXPECT_EQ(stored(id), QStringList({"C@0=20", "A@1=20"}));
    EXPECT_EQ(left(f), QStringList({"B : d"}));
    EXPECT_EQ(dlg->asked.last().caption, QStringLiteral("Remove Quote"));
    EXPECT_EQ(dlg->asked.last().text, QStringLiteral("Do you really want to remove the selected quote from the list?"));
    EXPECT_EQ(dlg->asked.last().buttons, QStringList({"No", "Yes"}));

    dlg->answers.push_back(QStringLiteral("No"));
    click(f, "btn_RemoveAll");
    // "No" keeps both remaining quotes.
    EXPECT_EQ(stored(id).size(), 2);
    dlg->answers.push_back(QStringLiteral("Yes"));
    click(f, "btn_RemoveAll");
    EXPECT_EQ(dlg->asked.last().caption, QStringLiteral("Remove All"));
    EXPECT_EQ(dlg->asked.last().text, QStringLiteral("Do you really want to remove all quotes from the list?"));
    EXPECT_TRUE(stored(id).isEmpty());
    // Other's B at volume 3 is untouched: removal acts on one scenario only.
    EXPECT_EQ(stored(other), QStringList({"B@0=3"}));
    EXPECT_TRUE(right(f).isEmpty());
    EXPECT_EQ(buttons(f), QStringLiteral("10000000"));
    EXPECT_TRUE(dlg->messages().isEmpty());
}

TEST_F(VolumeSetupTest, AVolumeCellStoresANumberAndShowsTheStoredVolumeOtherwise)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0);
    VS::addQuotes(*db(), id, quotes, 10);
    auto w = open(package);
    TFrmVolume *f = w->GetTabFrame(0);
    auto *grid = child<QTableView>(f, "QuoteVolumes");
    // The name column cannot be edited.
    EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);
    // The window must be active for focus changes, and with them the ends of edits, to happen.
    QApplication::setActiveWindow(w.get());

    // Opens the cell empty, types the keys, commits with Return and lets the frame act.
    auto edit = [&](int row, const QString &keys) {
        NumberEdit *editor = typeIntoCell(f, row, QString());
        if (!editor)
            return;
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    };
    // The '-' and the 'x' are refused while typing, so 7.5 is stored.
    edit(1, QStringLiteral("-7") + sep() + QStringLiteral("5x"));
    EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=7.5", "C@2=10"}));
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("7") + sep() + QStringLiteral("5"));
    EXPECT_TRUE(dlg->messages().isEmpty());

    // What cannot be typed arrives by other ways (a paste the box lets through, an edit ended
    // by the program): each is reported, nothing is stored, and the cell shows the stored volume.
    // An empty cell is called empty, not a text that is no number.
    const QString empty = QStringLiteral("Error: The volume cell is empty: type a number of 0 or more.");
    const auto notANumber = [](const QString &text) {
        return QStringLiteral("Error: The volume \"%1\" is not a number of 0 or more.").arg(text);
    };
    // An empty cell and a lone separator cannot be avoided by typing, so Return hands them over as
    // they are.
    for (const QString &junk : {QString(), sep()}) {
        edit(2, junk);
        EXPECT_EQ(stored(id).last(), QStringLiteral("C@2=10"));
        EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("10"));
    }
    // One box per attempt: the empty cell first, then the separator named as no number.
    EXPECT_EQ(dlg->messages(), QStringList({empty, notANumber(sep())}));
    const QString junk[] = {QString(), QStringLiteral("."), QStringLiteral(","), QStringLiteral("-"),
                            QStringLiteral("abc"), QStringLiteral("1e"), QStringLiteral("-5"), QStringLiteral(" ")};
    // Calling the handler directly bypasses the editor's key filter; " " trims to empty and counts
    // as empty, while "-5" counts as no number of 0 or more.
    for (const QString &text : junk) {
        dlg->asked.clear();
        guarded([&] { f->QuoteVolumesEditingDone(2, text); });
        EXPECT_EQ(dlg->messages(), QStringList(text.trimmed().isEmpty() ? empty : notANumber(text)))
            << text.toStdString();
        EXPECT_EQ(stored(id).last(), QStringLiteral("C@2=10")) << text.toStdString();
        EXPECT_EQ(cell(grid, 2, 1), QStringLiteral("10")) << text.toStdString();
    }
    dlg->asked.clear();

    // A speed button pressed while a cell is open stores its entry first.
    ASSERT_TRUE(typeIntoCell(f, 2, QStringLiteral("3")));
    click(f, "btn_ToTop");
    settle();
    // C's 3 is stored before the move puts C on top; A and B shift to orders 1 and 2.
    EXPECT_EQ(stored(id), QStringList({"C@0=3", "A@1=10", "B@2=7.5"}));
    // The current row follows C to the top.
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_TRUE(dlg->messages().isEmpty());
}

TEST_F(VolumeSetupTest, AFailedWriteIsReportedAndTheFrameShowsWhatIsStored)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0);
    VS::addQuotes(*db(), id, {quotes[0], quotes[1]}, 10);
    auto w = open(package);
    TFrmVolume *f = w->GetTabFrame(0);

    // Each refusal raises 'disk full' and stays in place, so later steps meet the earlier refusals
    // too.
    refuse("INSERT", "VolumeQuotes");
    click(f, "btn_AddAll");
    refuse("UPDATE", "VolumeQuotes");
    selectRight(f, 1);
    click(f, "btn_ToTop");
    guarded([&] { f->QuoteVolumesEditingDone(0, QStringLiteral("99")); });
    refuse("DELETE", "VolumeQuotes");
    dlg->answers.push_back(QStringLiteral("Yes"));
    click(f, "btn_Remove");
    // Four boxes: the insert of add all, the update of the move, the update of volume 99 and the
    // delete of the removal.
    EXPECT_EQ(dlg->messages(), QStringList(4, QStringLiteral("Error: disk full")));
    // Order A, B as before: the refused move changed nothing.
    EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=10"}));
    // C is still offered, since its insert failed.
    EXPECT_EQ(left(f), QStringList({"C : d"}));
    // The volume that could not be stored stays in its cell for another try.
    EXPECT_EQ(right(f), QStringList({"A : d=99", "B : d=10"}));

    // The name stays as typed for another try.
    refuse("UPDATE", "Volumes");
    auto *name = child<QLineEdit>(f, "ed_VolumeName");
    name->setText(QStringLiteral("Typed"));
    QTest::keyClick(name, Qt::Key_Return);
    // The refused name adds a fifth box.
    EXPECT_EQ(dlg->messages().size(), 5);
    EXPECT_EQ(name->text(), QStringLiteral("Typed"));
    EXPECT_EQ(scenarios(package), QStringList({"Base@0"}));

    // A scenario that cannot be stored gets no tab; one that cannot be deleted keeps its tab.
    refuse("INSERT", "Volumes");
    click(w.get(), "btn_AddVolume");
    EXPECT_EQ(dlg->messages().size(), 6);
    // The add was refused, so the count stays at one tab.
    EXPECT_EQ(w->tabs()->count(), 1);
    refuse("DELETE", "Volumes");
    dlg->answers.push_back(QStringLiteral("Yes"));
    click(w.get(), "btn_DeleteVolume");
    EXPECT_EQ(dlg->messages().size(), 7);
    EXPECT_EQ(w->tabs()->count(), 1);
    // Its two quote rows remain: a refused deletion leaves the scenario whole.
    EXPECT_EQ(count("VolumeQuotes"), 2);
}

TEST_F(VolumeSetupTest, ADragBeginsAfterMoreThanEightPixels)
{
    addScenario(package, QStringLiteral("S0"), 0);
    addScenario(package, QStringLiteral("S1"), 1);
    auto w = open(package);
    // startDrag is replaced by a counter, so that no real drag runs.
    int drags = 0;
    w->startDrag = [&] { ++drags; };
    QTabBar *bar = w->tabs()->tabBar();
    const QPoint onTab = bar->mapTo(w->tabs(), bar->tabRect(1).center());
    const QPoint beside(w->tabs()->width() - 5, bar->geometry().center().y());
    // The point beside the tabs must lie on no tab, or the later presses there would mean nothing.
    ASSERT_LT(bar->tabAt(bar->mapFrom(w->tabs(), beside)), 0) << "the tab row is full";

    // A press with the left button on a tab, and only that, makes a drag pending.
    w->VolTabsMouseDown(Qt::RightButton, onTab);
    EXPECT_FALSE(w->dragPending());
    w->VolTabsMouseDown(Qt::LeftButton, beside);
    EXPECT_FALSE(w->dragPending());
    // A real press on the tab bar reaches the same handler, makes the drag pending and selects tab
    // 1.
    QTest::mousePress(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_TRUE(w->dragPending());
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_FALSE(w->dragPending());

    struct Case
    {
        QPoint by;
        bool handed;
    };
    // Moves of 8 on either axis, or of 8 on both, keep the drag pending; 9 on one axis ends the
    // pending state.
    const Case cases[] = {{{8, 0}, false}, {{0, -8}, false}, {{-8, 8}, false}, {{9, 0}, true}, {{0, -9}, true}};
    for (const Case &c : cases) {
        w->VolTabsMouseDown(Qt::LeftButton, onTab);
        w->VolTabsMouseMove(Qt::NoButton, onTab + c.by * 2); // not held: nothing
        w->VolTabsMouseMove(Qt::LeftButton, onTab + c.by);
        EXPECT_EQ(w->dragPending(), !c.handed) << c.by.x() << "," << c.by.y();
        w->VolTabsMouseUp();
    }
    EXPECT_EQ(drags, 0) << "the desktop's drag distance comes on top";

    // With a desktop distance d, the drag starts only 9 + d pixels to the right: 9 + d - 1 is not
    // enough, and further moves start no second drag.
    const int distance = QApplication::startDragDistance();
    w->VolTabsMouseDown(Qt::LeftButton, onTab);
    w->VolTabsMouseMove(Qt::LeftButton, onTab + QPoint(9, 0));
    w->VolTabsMouseMove(Qt::LeftButton, onTab + QPoint(9 + distance - 1, 0));
    EXPECT_EQ(drags, 0);
    w->VolTabsMouseMove(Qt::LeftButton, onTab + QPoint(9 + distance, 0));
    EXPECT_EQ(drags, 1);
    w->VolTabsMouseMove(Qt::LeftButton, onTab + QPoint(9 + 3 * distance, 0));
    EXPECT_EQ(drags, 1);
}

TEST_F(VolumeSetupTest, ADroppedTabMovesAndEveryScenarioTakesItsTabPosition)
{
    const qint32 s0 = addScenario(package, QStringLiteral("S0"), 0);
    addScenario(package, QStringLiteral("S1"), 1);
    addScenario(package, QStringLiteral("S2"), 2);
    // S0 lists quote C at volume 4, to show that its frame moves with it.
    VS::addQuotes(*db(), s0, {quotes[2]}, 4);
    auto w = open(package);
    QTabBar *bar = w->tabs()->tabBar();
    // A tab's centre in the tab widget's coordinates, where the drop handler takes its point.
    auto tabPoint = [&](int i) { return bar->mapTo(w->tabs(), bar->tabRect(i).center()); };
    const QPoint beside(w->tabs()->width() - 5, bar->geometry().center().y());

    // Only the tab widget itself is accepted as the drag's object; its tab bar or nothing is
    // refused.
    EXPECT_TRUE(w->VolTabsDragOver(w->tabs()));
    EXPECT_FALSE(w->VolTabsDragOver(bar));
    EXPECT_FALSE(w->VolTabsDragOver(nullptr));
    // A drop reported for the tab bar instead of the tab widget moves nothing.
    w->VolTabsDragDrop(bar, beside);
    EXPECT_EQ(captions(*w), QStringList({"S0", "S1", "S2"}));

    // Beside the tabs: to the last place.
    w->tabs()->setCurrentIndex(0);
    // S0 goes to the last place: S1 and S2 take orders 0 and 1, S0 order 2, and it stays current
    // at index 2.
    w->VolTabsDragDrop(w->tabs(), beside);
    EXPECT_EQ(captions(*w), QStringList({"S1", "S2", "S0"}));
    EXPECT_EQ(scenarios(package), QStringList({"S1@0", "S2@1", "S0@2"}));
    EXPECT_EQ(w->tabs()->currentIndex(), 2);
    EXPECT_EQ(right(w->GetTabFrame(2)), QStringList({"C : d=4"}));

    // On a tab: to its place; the moved scenario's frame renames the right tab.
    w->VolTabsDragDrop(w->tabs(), tabPoint(0));
    EXPECT_EQ(scenarios(package), QStringList({"S0@0", "S1@1", "S2@2"}));
    auto *name = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
    name->setText(QStringLiteral("Moved"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(captions(*w), QStringList({"Moved", "S1", "S2"}));

    // A renumbering that fails changes no order; the tabs show the stored ones again.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF VolumeOrder ON Volumes WHEN NEW.VolumeOrder=2 "
                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    w->tabs()->setCurrentIndex(2);
    guarded([&] { w->VolTabsDragDrop(w->tabs(), tabPoint(0)); });
    EXPECT_EQ(dlg->messages(), QStringList({"Error: disk full"}));
    EXPECT_EQ(scenarios(package), QStringList({"Moved@0", "S1@1", "S2@2"}));
    EXPECT_EQ(captions(*w), QStringList({"Moved", "S1", "S2"}));

    // Under another program's lock, with a name typed that could not be stored: the drag that
    // cannot store its order moves no tab, and the typed name stays in its own tab.
    db()->exec(QStringLiteral("DROP TRIGGER refuse"));
    // 50 ms, so that a write meeting the lock fails at once instead of waiting.
    db()->setBusyTimeout(50);
    dlg->asked.clear();
    {
        FileLock lock(db()->fileName());
        auto *first = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
        first->setText(QStringLiteral("Typed"));
        // The refused name gives the first box.
        QTest::keyClick(first, Qt::Key_Return);
        w->tabs()->setCurrentIndex(0);
        // The refused renumbering gives the second box, and no tab moves.
        guarded([&] { w->VolTabsDragDrop(w->tabs(), beside); });
    }
    EXPECT_EQ(dlg->messages(), QStringList({"Error: database is locked", "Error: database is locked"}));
    EXPECT_EQ(scenarios(package), QStringList({"Moved@0", "S1@1", "S2@2"}));
    // The tab keeps the typed name while the file keeps "Moved".
    EXPECT_EQ(captions(*w), QStringList({"Typed", "S1", "S2"}));
    EXPECT_EQ(child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName")->text(), QStringLiteral("Typed"));
}

TEST_F(VolumeSetupTest, TheSimulationOpensForTheActiveTab)
{
    addScenario(package, QStringLiteral("Base"), 0);
    const qint32 high = addScenario(package, QStringLiteral("High"), 1);
    auto w = open(package);
    QVector<QPair<qint32, QString>> opened;
    // The hook stands in for opening the view and records the id and name it is given.
    w->openPnL = [&](qint32 id, const QString &name) { opened.append({id, name}); };
    w->tabs()->setCurrentIndex(1);
    click(w.get(), "btn_ViewVolumePnL");
    EXPECT_EQ(opened, (QVector<QPair<qint32, QString>>{{high, QStringLiteral("High")}}));
}

TEST_F(VolumeSetupTest, WhatIsStillBeingTypedIsStoredWhenTheTabsAreRebuiltOrTheWindowCloses)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0);
    VS::addQuotes(*db(), id, quotes, 10);
    auto w = open(package);
    QApplication::setActiveWindow(w.get());

    ASSERT_TRUE(typeIntoCell(w->GetTabFrame(0), 0, QStringLiteral("4")));
    // Choosing the package again rebuilds the tabs, and the open cell's 4 is stored first.
    choosePackage(*w, package);
    EXPECT_EQ(stored(id).first(), QStringLiteral("A@0=4"));

    ASSERT_TRUE(typeIntoCell(w->GetTabFrame(0), 1, QStringLiteral("5")));
    // reject, like Escape, stores B's 5 before closing.
    w->reject();
    EXPECT_EQ(stored(id), QStringList({"A@0=4", "B@1=5", "C@2=10"}));

    // A name typed and the window closed with Escape.
    w->show();
    QApplication::setActiveWindow(w.get());
    auto *name = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
    name->setFocus();
    name->setText(QStringLiteral("Peak"));
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT VolumeName FROM Volumes WHERE VolumeID=:v"),
                           {{QStringLiteral("v"), id}}).toString(), QStringLiteral("Peak"));
    EXPECT_TRUE(dlg->messages().isEmpty());

    // Another package chosen while the typed name cannot be stored: the tabs stay with the text,
    // and the list goes back to their package.
    w->show();
    const qint32 other = addPackage(QStringLiteral("Other"));
    // "Other" was added after the window filled its package list, so the list is filled again.
    w->findChild<LookupCombo *>(QStringLiteral("PackageSel"))->setRows(Packages::choices(*db()), true);
    name = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
    name->setText(QStringLiteral("Trough"));
    db()->setBusyTimeout(50);
    dlg->answers.push_back(QStringLiteral("Stay"));
    {
        FileLock lock(db()->fileName());
        // Storing "Trough" is refused: one box and then the "Not Stored" question, where "Stay"
        // puts the package choice back.
        choosePackage(*w, other);
    }
    EXPECT_EQ(dlg->messages(), QStringList({"Error: database is locked"}));
    EXPECT_EQ(dlg->questions(), QStringList({"Not Stored"}));
    EXPECT_EQ(w->findChild<LookupCombo *>(QStringLiteral("PackageSel"))->key(), package);
    ASSERT_EQ(w->tabs()->count(), 1);
    EXPECT_EQ(name->text(), QStringLiteral("Trough"));
    // With the lock gone the name is stored, and the other package, which has no scenario, shows
    // no tab.
    choosePackage(*w, other);
    EXPECT_EQ(w->tabs()->count(), 0);
    EXPECT_EQ(scenarios(package), QStringList({"Trough@0"}));
}

TEST_F(VolumeSetupTest, EndingAVolumeCellLeavesTheListsAndTheUsersChoiceAsTheyAre)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 4);
    VS::addQuotes(*db(), id, {quotes[0], quotes[1]}, 10);
    auto w = open(package);
    QApplication::setActiveWindow(w.get());
    TFrmVolume *f = w->GetTabFrame(0);
    auto *list = child<QListWidget>(f, "QuoteList");
    auto *grid = child<QTableView>(f, "QuoteVolumes");

    // The click on the package's quotes that ends the edit chooses the quote it was aimed at.
    typeIntoCell(f, 1, QStringLiteral("25"));
    // The left list holds only C, since A and B are in the scenario; this click both ends the edit
    // and chooses C.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    settle();
    EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=25"}));
    EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("25"));
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_TRUE(enabled(f, "btn_Add"));

    // "Add" pressed with a cell open stores the volume and adds the chosen quote.
    typeIntoCell(f, 0, QStringLiteral("7"));
    // "Add" first stores A's 7 and then adds C with the general volume 4 at order 2.
    click(f, "btn_Add");
    settle();
    EXPECT_EQ(stored(id), QStringList({"A@0=7", "B@1=25", "C@2=4"}));
    EXPECT_EQ(right(f), QStringList({"A : d=7", "B : d=25", "C : d=4"}));
    EXPECT_TRUE(dlg->messages().isEmpty());

    // A volume that cannot be stored is reported, and the lists show what the file holds, also
    // what changed there meanwhile; the typed volume stays in its cell, to be tried again.
    db()->exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteVolume=30 WHERE VQ_QuoteOrder=1"));
    db()->setBusyTimeout(50);
    {
        FileLock lock(db()->fileName());
        NumberEdit *editor = typeIntoCell(f, 0, QStringLiteral("99"));
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    }
    EXPECT_EQ(dlg->messages(), QStringList({"Error: database is locked"}));
    // A's 99 is refused, while B's 30 comes from the file.
    EXPECT_EQ(stored(id), QStringList({"A@0=7", "B@1=30", "C@2=4"}));
    // The lists were read again, so B shows 30 while A keeps its typed 99.
    EXPECT_EQ(right(f), QStringList({"A : d=99", "B : d=30", "C : d=4"}));

    // A click on "Close" with a cell open: the button takes the focus, which closes the editor
    // before the click arrives; its entry is stored before the window goes, and so is the
    // volume kept from before.
    typeIntoCell(f, 2, QStringLiteral("42"));
    QTest::mouseClick(child<QAbstractButton>(w.get(), "btn_Close"), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    // Both the new 42 and the kept 99 are written on closing with no new box, so the count stays
    // at one.
    EXPECT_EQ(stored(id), QStringList({"A@0=99", "B@1=30", "C@2=42"}));
    EXPECT_EQ(dlg->messages().size(), 1);
}

TEST_F(VolumeSetupTest, EveryWayOfLeavingStoresWhatIsTypedInEveryTabOrAsksWhetherToGoWithoutIt)
{
    const qint32 base = addScenario(package, QStringLiteral("Base"), 0, 10);
    const qint32 high = addScenario(package, QStringLiteral("High"), 1, 20);
    const qint32 other = addPackage(QStringLiteral("Other"));
    db()->setBusyTimeout(50);
    const auto name = [&](qint32 id) {
        return db()->scalar(QStringLiteral("SELECT VolumeName FROM Volumes WHERE VolumeID=:v"), {{"v", id}}).toString();
    };
    const auto volume = [&](qint32 id) {
        return db()->scalar(QStringLiteral("SELECT VolumeGenVolume FROM Volumes WHERE VolumeID=:v"), {{"v", id}})
            .toDouble();
    };
    const auto shownPackage = [](TVolumeSetup &w) {
        return w.findChild<LookupCombo *>(QStringLiteral("PackageSel"))->key();
    };

    // A way to leave the window, with the last sentence and the go button its question must carry.
    struct Way
    {
        const char *name;
        std::function<void(TVolumeSetup &, QWidget *focus)> leave;
        const char *question; // the question's last sentence
        const char *goButton;
    };
    const Way ways[] = {
        {"Close", [](TVolumeSetup &w, QWidget *) { click(&w, "btn_Close"); }, "Close without them?",
         "Close without storing"},
        {"Escape", [](TVolumeSetup &, QWidget *focus) { QTest::keyClick(focus, Qt::Key_Escape); },
         "Close without them?", "Close without storing"},
        {"title bar", [](TVolumeSetup &w, QWidget *) { w.close(); }, "Close without them?", "Close without storing"},
        {"another package", [&](TVolumeSetup &w, QWidget *) { choosePackage(w, other); },
         "Change the package without them?", "Change without storing"},
    };
    // Still open on the same package with both tabs.
    const auto stayed = [&](TVolumeSetup &w) {
        return w.isVisible() && shownPackage(w) == package && w.tabs()->count() == 2;
    };
    // Either closed, or switched to the other package, which has no scenario.
    const auto gone = [&](TVolumeSetup &w) {
        return !w.isVisible() || (shownPackage(w) == other && w.tabs()->count() == 0);
    };

    int n = 0;
    for (const Way &way : ways) {
        ++n;
        // Round n gives name "Peak n" and volume n plus one half, e.g. "Peak 2" and 2.5.
        const QString typedName = QStringLiteral("Peak ") + QString::number(n);
        const QString typedVolume = QString::number(n) + sep() + QStringLiteral("5");
        for (const bool letGo : {false, true}) {
            SCOPED_TRACE(std::string(way.name) + (letGo ? ", let go" : ", stored later"));
            dlg->asked.clear();
            auto w = open(package);
            QApplication::setActiveWindow(w.get());
            auto *nameBox = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
            auto *volumeBox = child<QLineEdit>(w->GetTabFrame(1), "ed_GenVolume");
            nameBox->setFocus();
            {
                FileLock lock(db()->fileName());
                // The name was left once already and could not be stored; the volume of the
                // other tab was typed and not left yet.
                nameBox->setText(typedName);
                // Return under the lock: the name is refused, which gives the first box.
                QTest::keyClick(nameBox, Qt::Key_Return);
                // Set without leaving the box: no store has been tried yet.
                volumeBox->setText(typedVolume);
                // Staying, by the button or by closing the box, keeps all that is typed.
                for (const char *answer : {"Stay", "<close>"}) {
                    dlg->answers.push_back(QLatin1String(answer));
                    way.leave(*w, nameBox);
                    EXPECT_TRUE(stayed(*w)) << answer;
                    EXPECT_EQ(nameBox->text(), typedName);
                    EXPECT_EQ(volumeBox->text(), typedVolume);
                }
                EXPECT_EQ(dlg->messages(), QStringList(3, QStringLiteral("Error: database is locked")));
                EXPECT_EQ(w->tabs()->currentIndex(), 0);
                const ScriptedDialogs::Asked &q = dlg->asked.last();
                EXPECT_EQ(q.kind, ScriptedDialogs::Asked::Question);
                EXPECT_EQ(q.caption, QStringLiteral("Not Stored"));
                // The question names the refused name and the other tab's volume with its tab
                // number, counted from 1.
                EXPECT_EQ(q.text, QStringLiteral("The name \"%1\" of this scenario could not be stored. The general "
                                                 "volume %2 of the scenario \"High\" (tab 2) is not stored either. %3")
                                      .arg(typedName, typedVolume, QLatin1String(way.question)));
                EXPECT_EQ(q.buttons, QStringList({QStringLiteral("Stay"), QLatin1String(way.goButton)}));
                EXPECT_EQ(q.defaultButton, 0);
                // Escape is the "Stay" button, so closing the box stays.
                EXPECT_EQ(q.escapeButton, 0);
                EXPECT_EQ(q.icon, IDialogs::Icon::Warning);
                if (letGo) {
                    dlg->answers.push_back(QLatin1String(way.goButton));
                    // The go answer leaves without storing; the refused store tried before the
                    // question adds a fourth box.
                    way.leave(*w, nameBox);
                    EXPECT_TRUE(gone(*w));
                }
            }
            // Lock or not, the stored names and orders are unchanged at this point.
            EXPECT_EQ(scenarios(package), QStringList({"Base@0", "High@1"}));
            if (letGo) {
                // Nothing more is written, also once the lock has gone; the next opening shows
                // what is stored.
                QCoreApplication::processEvents();
                EXPECT_EQ(volume(high), 20.0);
                EXPECT_EQ(dlg->messages().size(), 4);
                auto again = open(package);
                EXPECT_EQ(child<QLineEdit>(again->GetTabFrame(0), "ed_VolumeName")->text(), QStringLiteral("Base"));
                EXPECT_EQ(child<QLineEdit>(again->GetTabFrame(1), "ed_GenVolume")->text(), QStringLiteral("20"));
                again->reject();
                EXPECT_EQ(dlg->messages().size(), 4);
                continue;
            }
            // With the lock gone, leaving stores both values and asks nothing, so there are still
            // three boxes.
            way.leave(*w, nameBox);
            EXPECT_TRUE(gone(*w));
            EXPECT_EQ(name(base), typedName);
            EXPECT_EQ(volume(high), n + 0.5);
            EXPECT_EQ(dlg->messages().size(), 3);
            // The next round starts from the stored scenarios again.
            db()->exec(QStringLiteral("UPDATE Volumes SET VolumeName='Base' WHERE VolumeID=:v"), {{"v", base}});
            db()->exec(QStringLiteral("UPDATE Volumes SET VolumeGenVolume=20 WHERE VolumeID=:v"), {{"v", high}});
        }
    }
}

TEST_F(VolumeSetupTest, AVolumeThatCannotBeStoredOnClosingStaysInItsCellAndTheQuestionNamesIt)
{
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 4);
    VS::addQuotes(*db(), id, {quotes[0], quotes[1]}, 10);
    db()->setBusyTimeout(50);

    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go" : "stored later");
        dlg->asked.clear();
        auto w = open(package);
        QApplication::setActiveWindow(w.get());
        TFrmVolume *f = w->GetTabFrame(0);
        auto *grid = child<QTableView>(f, "QuoteVolumes");
        auto *nameBox = child<QLineEdit>(f, "ed_VolumeName");
        {
            FileLock lock(db()->fileName());
            // The click on "Close" takes the focus, which hands the cell's entry over.
            typeIntoCell(f, 1, QStringLiteral("42"));
            // "Stay" answers the question that the refused 42 brings.
            dlg->answers.push_back(QStringLiteral("Stay"));
            QTest::mouseClick(child<QAbstractButton>(w.get(), "btn_Close"), Qt::LeftButton);
            EXPECT_TRUE(w->isVisible());
            // The question names the volume together with its quote's list text.
            EXPECT_EQ(dlg->asked.last().text,
                      QStringLiteral("The volume 42 for the quote \"B : d\" of this scenario could not be stored. "
                                     "Close without it?"));
            EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("42"));

            // Tried again at the next closing, with a name typed meanwhile.
            nameBox->setText(QStringLiteral("Peak"));
            dlg->answers.push_back(letGo ? QStringLiteral("Close without storing") : QStringLiteral("Stay"));
            w->close();
            // Both are retried and refused: one more box, and the question names both.
            EXPECT_EQ(dlg->asked.last().text,
                      QStringLiteral("The name \"Peak\" and the volume 42 for the quote \"B : d\" of this scenario "
                                     "could not be stored. Close without them?"));
            EXPECT_EQ(w->isVisible(), !letGo);
            EXPECT_EQ(dlg->messages(), QStringList(2, QStringLiteral("Error: database is locked")));
        }
        EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=10"}));
        // Without the lock, closing stores both values; they are then put back for the next round.
        if (!letGo) {
            EXPECT_EQ(cell(grid, 1, 1), QStringLiteral("42"));
            w->close();
            EXPECT_FALSE(w->isVisible());
            EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=42"}));
            EXPECT_EQ(scenarios(package), QStringList({"Peak@0"}));
            VS::setQuoteVolume(*db(), id, quotes[1], 10);
            VS::updateScenario(*db(), id, QStringLiteral("Base"), 4);
        } else {
            // After letting go nothing is written later: a new window shows B at 10 again.
            QCoreApplication::processEvents();
            EXPECT_EQ(scenarios(package), QStringList({"Base@0"}));
            auto again = open(package);
            EXPECT_EQ(right(again->GetTabFrame(0)), QStringList({"A : d=10", "B : d=10"}));
        }
        EXPECT_EQ(dlg->messages().size(), 2);
    }
}

TEST_F(VolumeSetupTest, AVolumeThatCannotBeStoredStaysInItsCellThroughWhatFailsAfterIt)
{
    addScenario(package, QStringLiteral("First"), 0, 4);
    const qint32 id = addScenario(package, QStringLiteral("Second"), 1, 4);
    VS::addQuotes(*db(), id, {quotes[0], quotes[1], quotes[2]}, 10);
    db()->setBusyTimeout(50);
    auto w = open(package);
    QApplication::setActiveWindow(w.get());
    // The second tab is current, so that the cells typed below belong to its frame.
    w->tabs()->setCurrentIndex(1);
    TFrmVolume *f = w->GetTabFrame(1);
    {
        FileLock lock(db()->fileName());
        // A speed button stores the open cell first: refused, the volume stays in its cell.
        typeIntoCell(f, 1, QStringLiteral("946"));
        // Up stores the open cell first; its refusal stops the move.
        click(f, "btn_Up");
        settle();
        EXPECT_EQ(dlg->messages().size(), 1);
        // Up did nothing: B stays at row 1 with its 946.
        EXPECT_EQ(right(f), QStringList({"A : d=10", "B : d=946", "C : d=10"}));
        // Another cell's store fails too, and reads the lists again: both volumes stay.
        NumberEdit *editor = typeIntoCell(f, 0, QStringLiteral("5"));
        ASSERT_TRUE(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
        EXPECT_EQ(dlg->messages().size(), 2);
        EXPECT_EQ(right(f), QStringList({"A : d=5", "B : d=946", "C : d=10"}));

        // Close with a name of the first tab refused and a cell of this one open: the question
        // names the cell, and after "Stay" the cell still holds it; nothing more is tried, not
        // even the entry the closing editor handed over, until the user acts again.
        w->tabs()->setCurrentIndex(0);
        auto *name = child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName");
        // Typed on tab 0 and not committed.
        name->setText(QStringLiteral("Peak"));
        // The tab change takes the focus from the name box: its store is refused, which gives the
        // third box.
        w->tabs()->setCurrentIndex(1);
        typeIntoCell(f, 2, QStringLiteral("42"));
        dlg->answers.push_back(QStringLiteral("Stay"));
        // Closing retries the name, which gives the fourth box, and then asks about what remains
        // unstored.
        QTest::mouseClick(child<QAbstractButton>(w.get(), "btn_Close"), Qt::LeftButton);
        settle();
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(dlg->questions(), QStringList({"Not Stored"}));
        // The text of the last question asked.
        QString question;
        for (const ScriptedDialogs::Asked &a : dlg->asked)
            if (a.kind == ScriptedDialogs::Asked::Question)
                question = a.text;
        EXPECT_TRUE(question.contains(QLatin1String("the volume 42 for the quote \"C : d\""), Qt::CaseInsensitive))
            << question.toStdString();
        // One box for each refused write: the two volumes, and the name as its box lost the
        // focus to the tab change and again on closing.
        EXPECT_EQ(dlg->messages(), QStringList(4, QStringLiteral("Error: database is locked")));
        EXPECT_EQ(dlg->asked.last().kind, ScriptedDialogs::Asked::Question);
        w->tabs()->setCurrentIndex(1);
        EXPECT_EQ(right(f), QStringList({"A : d=5", "B : d=946", "C : d=42"}));
    }
    // Nothing reached the file while the lock lasted.
    EXPECT_EQ(stored(id), QStringList({"A@0=10", "B@1=10", "C@2=10"}));
    // The lock is gone: closing stores every one of them.
    w->close();
    EXPECT_FALSE(w->isVisible());
    // Closing stored the three volumes without changing their order.
    EXPECT_EQ(stored(id), QStringList({"A@0=5", "B@1=946", "C@2=42"}));
    EXPECT_EQ(scenarios(package), QStringList({"Peak@0", "Second@1"}));
}

TEST_F(VolumeSetupTest, NumbersShownRoundedAreNotTakenForTypedOnes)
{
    // Shown with 15 significant digits, these do not read back as the numbers stored.
    const double stored = 0.1 + 0.2;
    // 0.1 + 0.2 is slightly above 0.3 in double precision.
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, stored);
    VS::addQuotes(*db(), id, {quotes[0]}, stored);
    db()->setBusyTimeout(50);
    auto w = open(package);
    // The box shows 0.3, which parsed back differs from the stored value.
    ASSERT_EQ(child<QLineEdit>(w->GetTabFrame(0), "ed_GenVolume")->text(), QStringLiteral("0") + sep() + QStringLiteral("3"));
    // The frame counts nothing as typed and unstored.
    EXPECT_TRUE(w->GetTabFrame(0)->unstored().isEmpty());
    {
        FileLock lock(db()->fileName());
        // Closing under the lock: any write would fail with a box, so the absence of boxes shows
        // that none was tried.
        w->close();
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT VolumeGenVolume FROM Volumes")).toDouble(), stored);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT VQ_QuoteVolume FROM VolumeQuotes")).toDouble(), stored);
}

TEST_F(VolumeSetupTest, AVolumeCellEndedWithoutAChangeWritesNothing)
{
    // Shown with 15 significant digits, these do not read back as the numbers stored.
    const double volumes[] = {1000.0 / 3, 0.1 + 0.2};
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, 4);
    // Two quotes at the two volumes, ordered 0 and 1, which match the loop's row index.
    VS::addQuotes(*db(), id, {quotes[0]}, volumes[0]);
    VS::addQuotes(*db(), id, {quotes[1]}, volumes[1]);
    const auto storedVolumes = [&] {
        QVector<double> out;
        for (const QVariantList &row : db()->rows(QStringLiteral("SELECT VQ_QuoteVolume FROM VolumeQuotes "
                                                                 "ORDER BY VQ_QuoteOrder")))
            out << row[0].toDouble();
        return out;
    };
    db()->setBusyTimeout(50);
    auto w = open(package);
    QApplication::setActiveWindow(w.get());
    TFrmVolume *f = w->GetTabFrame(0);
    auto *grid = child<QTableView>(f, "QuoteVolumes");

    const struct
    {
        const char *what;
        std::function<void(NumberEdit *)> end;
    } ways[] = {
        {"Enter", [](NumberEdit *e) { QTest::keyClick(e, Qt::Key_Return); }},
        {"a refused paste, then Enter",
         [](NumberEdit *e) {
             QApplication::clipboard()->setText(QStringLiteral("abc"));
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
             QTest::keyClick(e, Qt::Key_Return);
         }},
        {"a digit typed and taken back, then Tab",
         [](NumberEdit *e) {
             e->end(false);
             QTest::keyClick(e, Qt::Key_9);
             QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClick(e, Qt::Key_Tab);
         }},
    };
    // Without the lock a write would replace the stored number; under it, it would show a box.
    for (const bool locked : {false, true}) {
        std::optional<FileLock> lock;
        if (locked)
            lock.emplace(db()->fileName());
        for (const auto &way : ways) {
            for (int row = 0; row < 2; ++row) {
                SCOPED_TRACE(std::string(way.what) + (locked ? ", locked, row " : ", row ") + std::to_string(row));
                openCell(grid, row);
                auto *editor = qobject_cast<NumberEdit *>(grid->indexWidget(grid->model()->index(row, 1)));
                ASSERT_TRUE(editor);
                editor->setFocus();
                // The editor opens on the general-format text of the stored volume.
                ASSERT_EQ(editor->text(), Numbers::general(volumes[row]));
                way.end(editor);
                settle();
                // The cell still shows the stored value's text.
                EXPECT_EQ(cell(grid, row, 1), Numbers::general(volumes[row]));
                EXPECT_TRUE(dlg->asked.isEmpty());
            }
        }
        // Both stored volumes are unchanged, bit for bit.
        EXPECT_EQ(storedVolumes(), QVector<double>(std::begin(volumes), std::end(volumes)));
        EXPECT_TRUE(f->unstored().isEmpty());
    }
    {
        FileLock lock(db()->fileName());
        w->close();
    }
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(storedVolumes(), QVector<double>(std::begin(volumes), std::end(volumes)));
}

TEST_F(VolumeSetupTest, QuotesAddedTakeTheStoredGeneralVolumeTheBoxShowsRounded)
{
    // Stored as 1000/3 but shown rounded in the box.
    const double general = 1000.0 / 3;
    const qint32 id = addScenario(package, QStringLiteral("Base"), 0, general);
    auto w = open(package);
    TFrmVolume *f = w->GetTabFrame(0);
    ASSERT_EQ(child<QLineEdit>(f, "ed_GenVolume")->text(), Numbers::general(general));
    selectLeft(f, 0);
    // Add and add all take the stored double, not the rounded text: all three rows equal 1000/3
    // exactly.
    click(f, "btn_Add");
    click(f, "btn_AddAll");
    ASSERT_EQ(count("VolumeQuotes"), 3);
    for (const QVariantList &row : db()->rows(QStringLiteral("SELECT VQ_QuoteVolume FROM VolumeQuotes WHERE VQ_VolumeID=:v"),
                                              {{QStringLiteral("v"), id}}))
        EXPECT_EQ(row[0].toDouble(), general);
    EXPECT_TRUE(dlg->asked.isEmpty());
}

namespace {

// The expected words of the refusal once "Base" was deleted by another connection.
const char *const BaseGone = "The scenario \"Base\" no longer exists (it was deleted in another window), so what was "
                             "typed or chosen for it was not stored. The package's scenarios are shown as stored now.";
// The expected words once the package's scenarios were added, deleted or moved by another
// connection.
const char *const ScenariosChanged = "The package's scenarios were changed in another window (one was added, deleted "
                                     "or moved), so nothing was changed here. The scenarios are shown as stored now; "
                                     "try again.";

// One case of a change made through another connection before the user acts in this window.
struct OtherCopyCase
{
    const char *what;
    // What the other copy of the program did meanwhile, on its own connection.
    std::function<void(Sql::Connection &, qint32 base, const QVector<qint32> &quotes)> meanwhile;
    // What the user then does in this window's "Base" tab.
    std::function<void(TVolumeSetup &, TFrmVolume *base)> act;
    const char *message; // the error box's words; none: stored without a word
    QStringList stored;  // Base's quotes afterwards
    QStringList captions;
};

} // namespace

TEST_F(VolumeSetupTest, AWriteAfterAnotherCopyChangedTheScenarioGoesToTheRightQuoteOrIsRefusedInPlainWords)
{
    // Deletes "Base" through the other connection.
    const auto deleteBase = [](Sql::Connection &o, qint32 base, const QVector<qint32> &) {
        VS::deleteScenario(o, base);
    };
    // Sets a box's text and commits it with Return.
    const auto enter = [](QLineEdit *box, const QString &text) {
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Return);
    };
    // A speed button of the tab pressed with a list row chosen first (-1: none), and "Yes" to its
    // question if it asks one.
    const auto press = [this](const char *button, int left, int right) {
        return [this, button, left, right](TVolumeSetup &, TFrmVolume *f) {
            if (left >= 0)
                selectLeft(f, left);
            if (right >= 0)
                selectRight(f, right);
            dlg->answers.push_back(QStringLiteral("Yes"));
            click(f, button);
        };
    };
    // Base's quotes as each round loads them.
    const QStringList asLoaded{"A@0=111", "B@1=222"};
    const QStringList both{"Base", "High"};
    const QStringList highOnly{"High"};
    // First case: the other copy moves B to the top, so the file holds B@0, A@1; 777 typed into
    // row 0, which still shows A, goes to A by its id and gives A@1=777. Second case: C is added
    // elsewhere at volume 5, so the left row 0 (C) is refused as already present.
    const OtherCopyCase cases[] = {
        {"volume typed after the other copy moved the quote",
         [](Sql::Connection &o, qint32 base, const QVector<qint32> &q) { VS::moveQuote(o, base, q[1], 1, VS::Move::ToTop); },
         [](TVolumeSetup &, TFrmVolume *f) { QTest::keyClick(typeIntoCell(f, 0, QStringLiteral("777")), Qt::Key_Return); },
         nullptr, {"B@0=222", "A@1=777"}, both},
        {"quote added after the other copy added it",
         [](Sql::Connection &o, qint32 base, const QVector<qint32> &q) { VS::addQuotes(o, base, {q[2]}, 5); },
         press("btn_Add", 0, -1),
         "The quote \"C : d\" is already in this scenario (it was added in another window), so nothing was added. "
         "The scenario's quotes are shown as stored now.",
         {"A@0=111", "B@1=222", "C@2=5"}, both},
        {"volume typed after the other copy deleted the scenario", deleteBase,
         [](TVolumeSetup &, TFrmVolume *f) { QTest::keyClick(typeIntoCell(f, 0, QStringLiteral("777")), Qt::Key_Return); },
         BaseGone, {}, highOnly},
        {"tab renamed after the other copy deleted the scenario", deleteBase,
         [&](TVolumeSetup &, TFrmVolume *f) { enter(child<QLineEdit>(f, "ed_VolumeName"), QStringLiteral("Peak")); },
         BaseGone, {}, highOnly},
        {"general volume after the other copy deleted the scenario", deleteBase,
         [&](TVolumeSetup &, TFrmVolume *f) { enter(child<QLineEdit>(f, "ed_GenVolume"), QStringLiteral("5")); },
         BaseGone, {}, highOnly},
        {"quote added after the other copy deleted the scenario", deleteBase,
         press("btn_Add", 0, -1),
         BaseGone, {}, highOnly},
        {"quote removed after the other copy deleted the scenario", deleteBase,
         press("btn_Remove", -1, 0),
         BaseGone, {}, highOnly},
        {"all removed after the other copy deleted the scenario", deleteBase,
         press("btn_RemoveAll", -1, -1),
         BaseGone, {}, highOnly},
        {"quote moved after the other copy deleted the scenario", deleteBase,
         press("btn_Up", -1, 1),
         BaseGone, {}, highOnly},
        {"tabs reordered after the other copy deleted a scenario", deleteBase,
         [](TVolumeSetup &w, TFrmVolume *) {
             QTabBar *bar = w.tabs()->tabBar();
             w.VolTabsDragDrop(w.tabs(), bar->mapTo(w.tabs(), bar->tabRect(1).center()));
         },
         ScenariosChanged, {}, highOnly},
        {"scenario deleted after the other copy deleted it", deleteBase,
         [this](TVolumeSetup &w, TFrmVolume *) {
             dlg->answers.push_back(QStringLiteral("Yes"));
             click(&w, "btn_DeleteVolume");
         },
         BaseGone, {}, highOnly},
        {"scenario added after the other copy added one",
         [this](Sql::Connection &o, qint32, const QVector<qint32> &) {
             VS::createScenario(o, QStringLiteral("Theirs"), package, 0, 2);
         },
         [](TVolumeSetup &w, TFrmVolume *) { click(&w, "btn_AddVolume"); }, ScenariosChanged, asLoaded,
         {"Base", "High", "Theirs"}},
        // Nothing changed meanwhile: the write happens, without a word.
        {"control", [](Sql::Connection &, qint32, const QVector<qint32> &) {},
         [](TVolumeSetup &, TFrmVolume *f) { QTest::keyClick(typeIntoCell(f, 1, QStringLiteral("777")), Qt::Key_Return); },
         nullptr, {"A@0=111", "B@1=777"}, both},
    };
    // One other connection serves every case, standing for a second copy of the program.
    Sql::Connection other(db()->fileName());
    for (const OtherCopyCase &c : cases) {
        SCOPED_TRACE(c.what);
        dlg->asked.clear();
        dlg->answers.clear();
        // Each round starts from Base (A=111, B=222) and High at orders 0 and 1.
        db()->exec(QStringLiteral("DELETE FROM VolumeQuotes"));
        db()->exec(QStringLiteral("DELETE FROM Volumes"));
        const qint32 base = addScenario(package, QStringLiteral("Base"), 0, 4);
        addScenario(package, QStringLiteral("High"), 1, 20);
        VS::addQuotes(*db(), base, {quotes[0]}, 111);
        VS::addQuotes(*db(), base, {quotes[1]}, 222);
        auto w = open(package);
        QApplication::setActiveWindow(w.get());
        // Typed in the other tab and not stored yet: it stays through whatever this tab meets.
        auto *highVolume = child<QLineEdit>(w->GetTabFrame(1), "ed_GenVolume");
        // High's general volume typed and not stored; whatever the case does, it must stay.
        highVolume->setText(QStringLiteral("42"));

        c.meanwhile(other, base, quotes);
        c.act(*w, w->GetTabFrame(0));
        settle();

        EXPECT_EQ(dlg->messages(), c.message ? QStringList{QStringLiteral("Error: ") + QString::fromUtf8(c.message)}
                                             : QStringList());
        EXPECT_EQ(stored(base), c.stored);
        EXPECT_EQ(captions(*w), c.captions);
        QStringList orders;
        for (const QString &s : scenarios(package))
            orders << s.section(QLatin1Char('@'), 1);
        // Orders must run 0 up to count - 1: "0 1 2".left(2n - 1) gives "0" for n = 1 and "0 1"
        // for n = 2.
        EXPECT_EQ(orders.join(QLatin1Char(' ')), QStringLiteral("0 1 2").left(2 * c.captions.size() - 1));
        EXPECT_EQ(highVolume->text(), QStringLiteral("42"));
        // No quote row may be left behind by a deleted scenario.
        EXPECT_EQ(db()->scalar(QStringLiteral("SELECT COUNT(*) FROM VolumeQuotes WHERE VQ_VolumeID NOT IN "
                                              "(SELECT VolumeID FROM Volumes)"))
                      .toInt(),
                  0);
        // The tabs show the stored scenarios, each with its stored quotes.
        for (int i = 0; i < w->tabs()->count(); ++i) {
            TFrmVolume *f = w->GetTabFrame(i);
            QStringList shown;
            for (const VS::TQuotesData &q : VS::quotesInScenario(*db(), f->GetVolID()))
                shown << q.QuoteName + QLatin1Char('=') + Numbers::general(q.Volume);
            // After a silent write, Base's list keeps its loaded order while the file may hold
            // another (A first, B first), so both sides are sorted.
            if (f->GetVolID() == base && !c.message)
                std::sort(shown.begin(), shown.end()); // a stored volume does not reorder the list
            QStringList listed = right(f);
            if (f->GetVolID() == base && !c.message)
                std::sort(listed.begin(), listed.end());
            EXPECT_EQ(listed, shown) << i;
        }
        w->GetTabFrame(w->tabs()->count() - 1)->letGo();
        // High's box goes back to its stored 20 before the window is dropped at the end of the
        // round.
        highVolume->setText(QStringLiteral("20"));
    }
}

TEST_F(VolumeSetupTest, ClosingAfterAnotherCopyDeletedTheScenarioSaysWhatWasNotStoredAndShowsTheRest)
{
    const qint32 base = addScenario(package, QStringLiteral("Base"), 0, 4);
    const qint32 high = addScenario(package, QStringLiteral("High"), 1, 20);
    auto w = open(package);
    // Both names are typed and not committed.
    child<QLineEdit>(w->GetTabFrame(0), "ed_VolumeName")->setText(QStringLiteral("Peak"));
    child<QLineEdit>(w->GetTabFrame(1), "ed_VolumeName")->setText(QStringLiteral("Higher"));
    {
        Sql::Connection other(db()->fileName());
        // The connection closes at the end of this block, after the deletion is done.
        VS::deleteScenario(other, base);
    }
    // The refusal is said and the window stays to show the scenarios as stored, the other
    // tab's typed name still in it; closing again stores that and closes, with no question.
    w->close();
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: ") + QString::fromUtf8(BaseGone)});
    EXPECT_TRUE(dlg->questions().isEmpty());
    // Only High's tab remains, still with the typed "Higher".
    EXPECT_EQ(captions(*w), QStringList({"Higher"}));
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(scenarios(package), QStringList({"Higher@0"}));
    EXPECT_EQ(dlg->messages().size(), 1);
    // The one frame left is High's.
    EXPECT_EQ(w->findChild<TFrmVolume *>()->GetVolID(), high);
}
