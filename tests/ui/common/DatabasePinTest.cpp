/*
 * Checks that a window pinned to a database file reads that file as Glob.DataBaseDir while its own
 * events run, even after the global changed, and gets it back afterwards. Unpinned widgets keep
 * seeing the current global. The formula editor pins itself to the file that is current when it is
 * built.
 */
#include "ui/common/DatabasePin.h"
#include "ui/model/Wformulas.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {
class DatabasePinTest : public TempEnvTest
{
};
} // namespace

TEST_F(DatabasePinTest, EventsOfAPinnedWindowSeeItsOwnFile)
{
    Glob.DataBaseDir = "first.db";
    auto *window = new QWidget;
    auto *button = new QPushButton("Go", window);
    new QVBoxLayout(window);
    window->layout()->addWidget(button);
    QString seen;
    QObject::connect(button, &QPushButton::clicked, [&] { seen = Glob.DataBaseDir; });
    // The pin takes the name "first.db" as it is now, so the later reassignment does not reach
    // this window.
    DatabasePin::pin(window, Glob.DataBaseDir);
    window->show();

    Glob.DataBaseDir = "second.db"; // another database opened meanwhile
    QTest::mouseClick(button, Qt::LeftButton);
    // The slot ran during the pinned window's click and read the pinned name; once the event is
    // over, the global holds the newer file again.
    EXPECT_EQ(seen, "first.db");
    EXPECT_EQ(Glob.DataBaseDir, "second.db");

    // An unpinned window works on the current file.
    QPushButton other("Other");
    QObject::connect(&other, &QPushButton::clicked, [&] { seen = Glob.DataBaseDir; });
    other.show();
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(seen, "second.db");

    delete window;
    // A widget that was never pinned gets nullptr from fileFor.
    EXPECT_EQ(DatabasePin::fileFor(&other), nullptr);
}

TEST_F(DatabasePinTest, TheFormulaEditorKeepsTheFileItWasOpenedOn)
{
    const QString first = makeDatabase("first.db");
    ScriptedDialogsScope dlg;
    auto *editor = new TFormulaWindow;
    Glob.DataBaseDir = path("second.db");
    // The global now names another file, yet the editor still reports the one that was current at
    // its construction.
    const QString *pinned = DatabasePin::fileFor(editor);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(*pinned, first);
    delete editor;
}
