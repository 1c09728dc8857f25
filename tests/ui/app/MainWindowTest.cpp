#include "ui/app/DOptions.h"
#include "ui/app/MainWindow.h"
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "ui/app/about.h"
#include "ui/common/Help.h"
#include "ui/common/LookupCombo.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

class MainWindowTest : public SettingsEnvTest
{
protected:
    // Tests catch the pages opened in a list of their own; none may outlive its test.
    void TearDown() override
    {
        Help::setOpener([](const QUrl &) {});
        SettingsEnvTest::TearDown();
    }
    // Presses a button of the modal window that the next event-loop turn shows.
    static void whenModalShows(const QString &button, std::function<void(QWidget *)> before = {})
    {
        QTimer::singleShot(0, [button, before] {
            QWidget *w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            if (before)
                before(w);
            auto *b = w->findChild<QPushButton *>(button);
            ASSERT_NE(b, nullptr) << button.toStdString();
            b->click();
        });
    }
    // Model "M" with centre "Mill" holding cell "Labour", whose formula is "1".
    QString makeOneCellDatabase(const QString &name)
    {
        const QString file = makeDatabase(name);
        db()->exec("INSERT INTO WC (WC_ID, WC_Name, WC_Description) VALUES (1, 'Mill', '')");
        db()->exec("INSERT INTO CostElement (CostElementID, CostElementOrder, CostElementName) VALUES (1, 1, 'Labour')");
        db()->exec("INSERT INTO QuoteModel (ModelID, ModelName, ModelVersion, ModelCurrency) VALUES (1, 'M', 1, 'EUR')");
        db()->exec("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (1, 1, 1)");
        db()->exec("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
                   "ModelWCOrder, ModelWCisAdder) VALUES (1, 1, 1, '1', 1, 1)");
        return file;
    }
    static QString storedDatabase()
    {
        TGlobals read;
        read.AppConfigDir = Glob.AppConfigDir;
        read.ReadIni();
        return read.DataBaseDir;
    }
    // Another program's database holding a table named like one of ours.
    QString makeShopDatabase(const QString &name)
    {
        const QString file = path(name);
        Sql::Connection db(file, Sql::Connection::Mode::CreateIfMissing);
        db.exec("CREATE TABLE Package (id INTEGER, label TEXT, weight REAL)");
        db.exec("INSERT INTO Package VALUES (1, 'crate', 2.5)");
        return file;
    }
    static QString shopProblem(const QString &file)
    {
        return "The file \"" + QDir::toNativeSeparators(file) + "\" is not a database of this program: its table "
               "Package has the columns id, label, weight, not Pack_ID, Pack_Name, Pack_Description.";
    }
    int tableCount(const QString &file)
    {
        Sql::Connection db(file);
        return db.scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence'").toInt();
    }
    ScriptedDialogsScope dlg;
};

const char *const kQuestion = "File not selected!";

} // namespace

TEST_F(MainWindowTest, FirstRunCancelledSaveAsksAgainThenCreatesDatabase)
{
    const QString file = path("first db ü.sqlite");
    dlg->answers = {"Create New", "", "Create New", file};
    TWMain w;
    w.CheckBaseDirs();
    EXPECT_EQ(dlg->questions(), QStringList({kQuestion, kQuestion}));
    const auto &q = dlg->asked.front();
    EXPECT_EQ(q.text, "Database file is not set yet. Do you want to create or set the database file?");
    EXPECT_EQ(q.buttons, QStringList({"No", "Select", "Create New"}));
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_EQ(q.escapeButton, -1); // closing is no answer at all
    EXPECT_EQ(q.icon, IDialogs::Icon::None);
    EXPECT_EQ(dlg->asked[1].kind, ScriptedDialogs::Asked::SaveFile);
    EXPECT_EQ(dlg->asked[1].caption, "Create New Database");
    EXPECT_FALSE(dlg->asked[1].file.confirmOverwrite);
    EXPECT_TRUE(dlg->asked[1].file.defaultSuffix.isEmpty());
    EXPECT_EQ(tableCount(file), 14);
    EXPECT_EQ(w.windowTitle(), "Quorvane - first db ü.sqlite");
    TGlobals read;
    read.AppConfigDir = Glob.AppConfigDir;
    read.ReadIni();
    EXPECT_EQ(read.DataBaseDir, file);
    EXPECT_FALSE(w.quitRequested());
}

TEST_F(MainWindowTest, DeletedFileShowsPlainCaptionAndClosingTheQuestionRunsOn)
{
    Glob.DataBaseDir = path("gone.db");
    Glob.WriteIni();
    dlg->answers = {"<close>"};
    TWMain w;
    w.setWindowTitle("Quorvane - stale.db");
    w.CheckBaseDirs();
    EXPECT_EQ(w.windowTitle(), "Quorvane");
    EXPECT_EQ(dlg->questions().size(), 1);
    EXPECT_FALSE(w.quitRequested());
    EXPECT_FALSE(QFile::exists(path("gone.db"))); // the check never creates the file
}

TEST_F(MainWindowTest, ExistingFileEndsTheCheckAtOnce)
{
    makeDatabase("mine.db");
    Glob.WriteIni();
    TWMain w;
    w.CheckBaseDirs();
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(w.windowTitle(), "Quorvane - mine.db");
}

TEST_F(MainWindowTest, NoEndsTheProgramAfterTheMessage)
{
    dlg->answers = {"No"};
    TWMain w;
    int terminated = 0;
    w.terminate = [&] { ++terminated; };
    w.CheckBaseDirs();
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(dlg->messages(), QStringList({"No file set: No file set, so must quit!"}));
    EXPECT_EQ(dlg->asked.last().icon, IDialogs::Icon::Information);
    EXPECT_TRUE(w.quitRequested());
}

TEST_F(MainWindowTest, SelectThenCancelChangesAsksAgainWithFileCaption)
{
    Glob.DataBaseDir = path("stale.db");
    Glob.WriteIni();
    dlg->answers = {"Select", "<close>"};
    whenModalShows("CancelChanges");
    TWMain w;
    w.CheckBaseDirs();
    EXPECT_EQ(dlg->questions().size(), 2);
    // After "Select" the caption names whatever the settings hold; the next round resets it.
    EXPECT_EQ(w.windowTitle(), "Quorvane");
}

TEST_F(MainWindowTest, SelectChoosingAFileInTheOpenDialogEndsTheCheck)
{
    const QString file = makeDatabase("chosen.db");
    Glob.DataBaseDir.clear();
    dlg->answers = {"Select", file};
    whenModalShows("CancelChanges", [](QWidget *w) {
        w->findChild<QPushButton *>("btn_file")->click();
    });
    TWMain w;
    w.CheckBaseDirs();
    EXPECT_EQ(w.windowTitle(), "Quorvane - chosen.db");
    TGlobals read;
    read.AppConfigDir = Glob.AppConfigDir;
    read.ReadIni();
    EXPECT_EQ(read.DataBaseDir, file);
}

TEST_F(MainWindowTest, CreateDatabaseRefusesWhatItCannotMakeADatabaseOfBeforeTheSettingsChange)
{
    const QString current = makeDatabase("cur.db");
    Glob.WriteIni();
    const QString text = writeFile("notes.txt", "not a database\n");
    const QString viewed = makeDatabaseWithView("view.db");
    const QString damaged = writeFile("damaged.db", QByteArray("SQLite format 3\0", 16) + QByteArray(4096 - 16, '\xff'));
    const QString folder = path("folder.db");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString shop = makeShopDatabase("shop.sqlite");
    const auto named = [](const QString &file) { return "\"" + QDir::toNativeSeparators(file) + "\""; };
    const struct
    {
        const char *what;
        QString file;
        QString problem;
    } cases[] = {
        {"a text file", text, "The file " + named(text) + " is not a database file."},
        {"a view in place of a table", viewed,
         "The file " + named(viewed) + " is not a database of this program: QuoteSetup is a view, not a table."},
        {"a damaged database", damaged, "The database file " + named(damaged) + " is damaged: file is not a database"},
        {"a folder", folder, named(folder) + " is a folder, not a database file."},
        {"another program's table named like ours", shop, shopProblem(shop)},
    };
    const auto contents = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TWMain w;
    w.CheckBaseDirs();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = contents(c.file);
        // From the menu: the check's reason, and the current database stays, in the settings
        // and in the caption; the chosen file is left as it was.
        dlg->asked.clear();
        dlg->answers = {c.file};
        w.action("M_CreateDatabase")->trigger();
        EXPECT_EQ(dlg->messages(), QStringList{"Error: " + c.problem + "\nIt was not taken as the database. "
                                                                       "The database in use stays " + named(current) + "."});
        EXPECT_EQ(Glob.DataBaseDir, current);
        EXPECT_EQ(storedDatabase(), current);
        EXPECT_EQ(w.windowTitle(), "Quorvane - cur.db");
        EXPECT_EQ(contents(c.file), before);
    }

    // "Create New" in the database question: the refusal, then the question once more.
    Glob.DataBaseDir.clear();
    Glob.WriteIni();
    dlg->asked.clear();
    dlg->answers = {"Create New", text, "<close>"};
    w.CheckBaseDirs();
    EXPECT_EQ(dlg->questions(), QStringList({kQuestion, kQuestion}));
    // No database is open yet, so none "stays": the way to one is said instead.
    EXPECT_EQ(dlg->messages(), QStringList{"Error: " + cases[0].problem + "\nIt was not taken as the database. No "
                                           "database is open yet: choose another file, or create a new database."});
    EXPECT_EQ(storedDatabase(), QString());
}

TEST_F(MainWindowTest, CreateDatabaseTakesANewNameAnEmptyFileOrADatabaseAndTheCaptionFollowsAtOnce)
{
    const QString first = makeDatabase("first.db");
    Glob.WriteIni();
    const QString older = path("older.db"); // made before the volume tables
    Schema::createMissingTables(older);
    {
        Sql::Connection db(older);
        db.exec("DROP TABLE Volumes");
        db.exec("DROP TABLE VolumeQuotes");
        db.exec("INSERT INTO WC (WC_Name) VALUES ('kept')");
    }
    const QString empty = writeFile("empty", {});
    const QString fresh = path("new");
    TWMain w;
    w.CheckBaseDirs();
    ASSERT_EQ(w.windowTitle(), "Quorvane - first.db");
    for (const QString &file : {older, empty, fresh}) {
        SCOPED_TRACE(file.toStdString());
        dlg->asked.clear();
        dlg->answers = {file};
        w.action("M_CreateDatabase")->trigger();
        EXPECT_TRUE(dlg->messages().isEmpty());
        EXPECT_EQ(Glob.DataBaseDir, file);
        EXPECT_EQ(storedDatabase(), file);
        EXPECT_EQ(tableCount(file), 14);
        EXPECT_EQ(w.windowTitle(), "Quorvane - " + QFileInfo(file).fileName());
    }
    EXPECT_EQ(Sql::Connection(older).scalar("SELECT WC_Name FROM WC").toString(), "kept");

    // A new name that cannot be made: nothing was made, so the settings, the current database
    // and the caption stay with the file the program works on.
    const QString nowhere = path("no/such/folder/x.db");
    dlg->asked.clear();
    dlg->answers = {nowhere};
    w.action("M_CreateDatabase")->trigger();
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages()[0].startsWith("Error: The database could not be made in \"" + QDir::toNativeSeparators(nowhere)
                                              + "\": unable to open database file"))
        << dlg->messages()[0].toStdString();
    EXPECT_TRUE(dlg->messages()[0].endsWith("\nNothing was changed. The database in use stays \"" + QDir::toNativeSeparators(fresh) + "\"."))
        << dlg->messages()[0].toStdString();
    EXPECT_EQ(Glob.DataBaseDir, fresh);
    EXPECT_EQ(storedDatabase(), fresh);
    EXPECT_EQ(w.windowTitle(), "Quorvane - new");
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(MainWindowTest, SettingsMenuCommands)
{
    const QString first = makeDatabase("first.db");
    Glob.WriteIni();
    TWMain w;
    w.CheckBaseDirs();
    ASSERT_EQ(w.windowTitle(), "Quorvane - first.db");

    // "Create Database": the new file is current and in the settings at once, and the caption
    // names it.
    const QString second = path("second");
    dlg->answers = {second};
    w.action("M_CreateDatabase")->trigger();
    EXPECT_EQ(Glob.DataBaseDir, second);
    EXPECT_EQ(tableCount(second), 14);
    EXPECT_EQ(w.windowTitle(), "Quorvane - second");

    // "Open Database" naming a valid file: the check that follows shows it in the caption.
    whenModalShows("SaveChanges", [&](QWidget *o) {
        o->findChild<QLineEdit *>("ed_FileName")->setText(first);
    });
    w.action("M_OpenDatabase")->trigger();
    EXPECT_EQ(w.windowTitle(), "Quorvane - first.db");
    EXPECT_EQ(Glob.DataBaseDir, first);
    EXPECT_EQ(dlg->questions().size(), 0);
}

TEST_F(MainWindowTest, EachQuoteCalculationOpensAFurtherModelessEditor)
{
    makeDatabase();
    TWMain w;
    const auto editors = [] {
        QWidgetList out;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "FormulaWindow" && t->isVisible())
                out << t;
        return out;
    };
    for (int i = 0; i < 3; ++i)
        w.action("M_CalcData")->trigger();
    const QWidgetList opened = editors();
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget *e : opened)
        e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editors().isEmpty());
}

TEST_F(MainWindowTest, MenuCommandsGetTheSettingsFileOpenedOnceAndAgainWhenItChanged)
{
    const QString first = makeDatabase("first.db");
    const QString second = makeDatabase("second.db");
    Glob.DataBaseDir = first;
    TWMain w;
    const Sql::Database onFirst = w.database();
    EXPECT_EQ(onFirst->fileName(), first);
    EXPECT_EQ(w.database(), onFirst); // one handle while the file stays the same

    // "Open Database" or "Create Database" named another file: the next command gets it.
    Glob.DataBaseDir = second;
    EXPECT_EQ(w.database()->fileName(), second);

    // The file was deleted meanwhile: the command shows the open error and opens no window,
    // rather than working on a file that is gone; no empty file is made in its place.
    w.database();
    ASSERT_TRUE(QFile::remove(second));
    bool windowShown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            windowShown = true;
            m->close();
        }
    });
    w.action("M_WC_Setup")->trigger();
    QCoreApplication::processEvents(); // the check above runs here when no window was shown
    EXPECT_FALSE(windowShown);
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_EQ(dlg->messages()[0], "Error: The file \"" + QDir::toNativeSeparators(second)
                                      + "\" does not exist.\nChoose the database with \"Open Database\" in the Settings menu.");
    EXPECT_FALSE(QFile::exists(second));
}

TEST_F(MainWindowTest, AFormulaEditorKeepsWritingToTheFileItWasOpenedOn)
{
    // File A: model "M" with centre "Mill" holding cell "Labour"; file B: no model at all.
    const QString a = makeOneCellDatabase("a.db");
    const QString b = path("b.db");
    Schema::createMissingTables(b);
    Glob.DataBaseDir = a;

    TWMain w;
    const auto editors = [] {
        QVector<QWidget *> out;
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == "FormulaWindow" && t->isVisible())
                out << t;
        return out;
    };
    w.action("M_CalcData")->trigger();
    ASSERT_EQ(editors().size(), 1);
    std::unique_ptr<QWidget> onA(editors()[0]);

    // The main window switches to B while the editor stays open.
    Glob.DataBaseDir = b;
    w.action("M_CalcData")->trigger();
    ASSERT_EQ(editors().size(), 2);
    std::unique_ptr<QWidget> onB(editors()[0] == onA.get() ? editors()[1] : editors()[0]);
    EXPECT_EQ(onB->findChild<LookupCombo *>("Models")->rowCount(), 0); // B has no model

    // The editor opened on A lists A's model and writes the cell's formula into A.
    auto *models = onA->findChild<LookupCombo *>("Models");
    ASSERT_EQ(models->rowCount(), 1);
    models->choose(1);
    onA->findChild<LookupCombo *>("CBWorkCenter")->choose(1);
    auto *elements = onA->findChild<LookupCombo *>("DBCostElement");
    elements->choose(1);
    onA->findChild<QPlainTextEdit *>("CalcString")->setPlainText("2*3");
    elements->choose(1); // the next close-up writes the pending change
    EXPECT_TRUE(dlg->asked.isEmpty());
    EXPECT_EQ(Sql::Connection(a).scalar("SELECT ModelWCFormula FROM ModelWC").toString(), "2*3");
    EXPECT_EQ(Sql::Connection(b).scalar("SELECT COUNT(*) FROM ModelWC").toInt(), 0);
}

TEST_F(MainWindowTest, ClosingTheMainWindowFirstWritesWhatIsTypedInTheFormulaEditors)
{
    const QString file = makeOneCellDatabase("a.db");
    Glob.WriteIni();
    TWMain w;
    w.show();
    w.action("M_CalcData")->trigger();
    QWidget *editor = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->objectName() == "FormulaWindow" && t->isVisible())
            editor = t;
    ASSERT_NE(editor, nullptr);
    editor->findChild<LookupCombo *>("Models")->choose(1);
    editor->findChild<LookupCombo *>("CBWorkCenter")->choose(1);
    editor->findChild<LookupCombo *>("DBCostElement")->choose(1);
    editor->findChild<QPlainTextEdit *>("CalcString")->setPlainText("2*3");
    const auto stored = [&] { return Sql::Connection(file).scalar("SELECT ModelWCFormula FROM ModelWC").toString(); };

    // The file is locked: the editor reports it and stays, and so does the main window.
    w.database()->setBusyTimeout(50); // the handle the editor was opened with
    {
        Sql::Connection other(file);
        Sql::Transaction lock(other);
        other.exec("UPDATE WC SET WC_Description='busy'", {});
        EXPECT_FALSE(w.close());
    }
    EXPECT_EQ(dlg->messages(), QStringList{"Error: database is locked"});
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(stored(), "1");

    EXPECT_TRUE(w.close());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(stored(), "2*3");
    EXPECT_EQ(dlg->messages().size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainWindowTest, CaptionRule)
{
    const QString file = makeDatabase("x y.db");
    struct Case { QString path; QString caption; };
    const Case cases[] = {
        {file, "Quorvane - x y.db"},
        {path("missing.db"), "Quorvane"},
        {m_dir.path(), "Quorvane"}, // a folder is not a database file
    };
    for (const Case &c : cases)
        EXPECT_EQ(TWMain::captionFor(c.path), c.caption) << c.path.toStdString();
}

TEST_F(MainWindowTest, MenuCaptionsTagsAndHelpItems)
{
    TWMain w;
    struct Item { const char *name; const char *caption; int tag; };
    const Item items[] = {
        {"M_Quote", "&Quote", 2000}, {"M_CreateQuote", "Create Quote", 1000},
        {"M_EditQuote", "Edit Quote or Header", 1000}, {"M_EditQuotePackage", "Edit Quote Package", 0},
        {"M_CopyQuote", "Copy Quote", 1000}, {"M_Package", "Manage Packages", 0},
        {"M_SetupVolumes", "Volumes && P&&L Simulation", 0}, {"Base_Data", "&Base data", 2001},
        {"M_WC_Setup", "Calculation Centers", 1000}, {"M_WC_Calcs", "Cost Elements", 1000},
        {"M_Variables", "Variables", 1000}, {"M_RateTable", "Rate Table Data", 1000},
        {"M_Quote_Models", "Quote Models", 1000}, {"M_ModelSetup", "Quote Model Structure", 1000},
        {"M_CalcData", "Quote Calculation", 1000}, {"MMainFile", "&Settings", 2002},
        {"M_CreateDatabase", "Create Database", 1000}, {"M_OpenDatabase", "Open Database", 1000},
        {"MenuItem2", "&Help", 2003}, {"M_OpenHelp", "Open Help", 1002},
        {"M_OpenMenuHelp", "Open Settings Help", 1002}, {"M_OpenQuotesHelp", "Open Quotes Help", 1002},
        {"M_About", "About", 1002},
    };
    for (const Item &i : items) {
        QAction *a = w.action(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), i.caption) << i.name;
        EXPECT_EQ(a->property("tag").toInt(), i.tag) << i.name;
    }

    QStringList opened;
    Help::setOpener([&](const QUrl &u) { opened << u.fileName(); });
    w.action("M_OpenHelp")->trigger();
    w.action("M_OpenMenuHelp")->trigger();
    w.action("M_OpenQuotesHelp")->trigger();
    EXPECT_EQ(opened, QStringList({"MainPage.html", "Options.html", "CreateQuote.html"}));
}

TEST_F(MainWindowTest, F1ShowsThePageOfTheFocusedControlOrItsNearestAncestor)
{
    EXPECT_EQ(Help::urlFor("html/Page.html#part").toLocalFile(),
              QCoreApplication::applicationDirPath() + "/Help/Page.html");
    EXPECT_EQ(Help::urlFor("html/Page.html#part").fragment(), "part");

    QWidget window;
    Help::setKeyword(&window, "html/Window.html");
    auto *group = new QWidget(&window);
    Help::setKeyword(group, "html/Group.html#g");
    auto *inGroup = new QLineEdit(group);
    auto *plain = new QLineEdit(&window);
    EXPECT_EQ(Help::resolve(inGroup), "html/Group.html#g");
    EXPECT_EQ(Help::resolve(plain), "html/Window.html");
    EXPECT_EQ(Help::resolve(nullptr), QString());

    QList<QUrl> opened;
    Help::setOpener([&](const QUrl &u) { opened << u; });
    window.show();
    QApplication::setActiveWindow(&window);
    inGroup->setFocus();
    QTest::keyClick(inGroup, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].fileName(), "Group.html");
    EXPECT_EQ(opened[0].fragment(), "g");

    // The main window, with nothing in it that takes the focus, shows its own page.
    makeDatabase();
    Glob.WriteIni();
    TWMain w;
    w.show();
    QApplication::setActiveWindow(&w);
    QTest::keyClick(&w, Qt::Key_F1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].fileName(), "MainPage.html");
    EXPECT_TRUE(opened[1].fragment().isEmpty());
}

TEST_F(MainWindowTest, HelpForAMissingPageSaysWhichPageAndWhereItWasLookedFor)
{
    ScriptedDialogsScope dlg;
    Help::setOpener(nullptr); // the desktop's own opener; the page is not there, so no browser
    QWidget window;
    Help::setKeyword(&window, "html/NoSuchPage.html#part");
    auto *edit = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    const QString where =
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/Help/NoSuchPage.html");
    ASSERT_FALSE(QFile::exists(where));
    EXPECT_EQ(dlg->messages(),
              QStringList{"Help: The help page \"NoSuchPage.html\" is missing.\nIt was looked for at: "
                          + where});
    ASSERT_EQ(dlg->asked.size(), 1);
    EXPECT_EQ(dlg->asked[0].icon, IDialogs::Icon::Warning);
}

TEST_F(MainWindowTest, AboutShowsTheBuildVersion)
{
    TAboutForm about;
    const QString v = TAboutForm::GetAppVersion();
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(v).hasMatch()) << v.toStdString();
    EXPECT_EQ(about.findChild<QLabel *>("lbl_version")->text(), "Version: " + v);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.width(), 550);
}

TEST_F(MainWindowTest, OpenDatabaseWindow)
{
    const QString file = makeDatabase("cur.db");
    {
        TOptions o(file);
        EXPECT_EQ(o.windowTitle(), "Open database");
        EXPECT_EQ(o.ed_FileName->text(), file);
        // Typed by hand: stored exactly as typed, checked later by the main window.
        const QString typed = "  /some where/\"odd\" 'name'.db";
        o.ed_FileName->setText(typed);
        o.SaveChanges->click();
        TGlobals read;
        read.AppConfigDir = Glob.AppConfigDir;
        read.ReadIni();
        EXPECT_EQ(read.DataBaseDir, typed);
    }
    {
        Glob.DataBaseDir = path("missing.db");
        TOptions o({});
        EXPECT_EQ(o.ed_FileName->text(), QDir::homePath() + "/");
        dlg->answers = {""}; // the file dialog cancelled: nothing changes
        o.btn_file->click();
        EXPECT_EQ(Glob.DataBaseDir, path("missing.db"));
    }
    {
        // A settings folder that cannot be made: the choice was not saved, and the window says
        // so, and what stays in use, instead of blaming the file dialog.
        QFile blocker(path("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Glob.AppConfigDir = path("blocker/cfg/");
        Glob.DataBaseDir = path("missing.db");
        TOptions o(path("in use.db"));
        dlg->answers = {file};
        o.btn_file->click();
        EXPECT_EQ(dlg->messages().last(), "Error: The choice of \"" + QDir::toNativeSeparators(file)
                                              + "\" as the database was not saved: Could not create directory \""
                                              + path("blocker/cfg") + "\"\nThe database in use stays \""
                                              + QDir::toNativeSeparators(path("in use.db")) + "\".");
        EXPECT_EQ(Glob.DataBaseDir, path("missing.db"));
        EXPECT_EQ(o.ed_FileName->text(), file); // kept for "Save Changes" once it can be saved
    }
}

TEST_F(MainWindowTest, OpenDatabaseRefusesAFileThatIsNoDatabaseAndKeepsTheCurrentOne)
{
    const QString current = makeDatabase("cur.db");
    Glob.WriteIni();
    const auto stored = [] {
        TGlobals read;
        read.AppConfigDir = Glob.AppConfigDir;
        read.ReadIni();
        return read.DataBaseDir;
    };
    const QString files[] = {writeFile("notes.txt", "not a database\n"), writeFile("empty.db", {}),
                             makeDatabaseWithView("view.db"), makeShopDatabase("shop.sqlite")};
    for (const QString &bad : files) {
        SCOPED_TRACE(bad.toStdString());
        const QString refusal = "Error: " + Schema::chosenDatabaseRefusal(bad) + "\nIt was not taken as the database. "
                                "The database in use stays \"" + QDir::toNativeSeparators(current) + "\".";
        // Chosen in the file dialog or typed: refused with a box naming the file; the settings
        // keep the current file, the window stays open, and a typed name stays in the box.
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(typed ? "typed" : "chosen");
            TOptions o(current);
            o.show();
            if (typed) {
                o.ed_FileName->setText(bad);
                o.SaveChanges->click();
            } else {
                dlg->answers = {bad};
                o.btn_file->click();
            }
            EXPECT_EQ(dlg->messages(), QStringList{refusal});
            EXPECT_TRUE(o.isVisible());
            EXPECT_EQ(o.ed_FileName->text(), typed ? bad : current);
            EXPECT_EQ(Glob.DataBaseDir, current);
            EXPECT_EQ(stored(), current);
            dlg->asked.clear();
        }
    }

    // "Open Database" from the menu: after the refusal and "Cancel Changes" the current file
    // is still the database, and the check asks nothing.
    TWMain w;
    w.CheckBaseDirs();
    dlg->answers = {files[0]};
    whenModalShows("CancelChanges", [](QWidget *o) { o->findChild<QPushButton *>("btn_file")->click(); });
    w.action("M_OpenDatabase")->trigger();
    EXPECT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(w.windowTitle(), "Quorvane - cur.db");
    EXPECT_EQ(stored(), current);

    // "Select" in the database question: refused, so the question comes again.
    Glob.DataBaseDir.clear();
    Glob.WriteIni();
    dlg->asked.clear();
    dlg->answers = {"Select", files[0], "<close>"};
    whenModalShows("CancelChanges", [](QWidget *o) { o->findChild<QPushButton *>("btn_file")->click(); });
    w.CheckBaseDirs();
    EXPECT_EQ(dlg->questions(), QStringList({kQuestion, kQuestion}));
    EXPECT_EQ(dlg->messages().size(), 1);
    EXPECT_EQ(stored(), QString());
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonOfTheOpenDatabaseWindowPressesIt)
{
    makeDatabase("cur.db");
    const auto pressEnterOn = [](TOptions &o, QPushButton *b) {
        o.show();
        QApplication::setActiveWindow(&o);
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
    };
    {
        TOptions o({});
        dlg->answers = {""};
        pressEnterOn(o, o.btn_file);
        ASSERT_EQ(dlg->asked.size(), 1);
        EXPECT_EQ(dlg->asked[0].kind, ScriptedDialogs::Asked::OpenFile);
        EXPECT_TRUE(o.isVisible());
    }
    {
        TOptions o({});
        o.ed_FileName->setText(path("typed.db"));
        pressEnterOn(o, o.SaveChanges);
        EXPECT_EQ(o.result(), QDialog::Accepted);
        TGlobals read;
        read.AppConfigDir = Glob.AppConfigDir;
        read.ReadIni();
        EXPECT_EQ(read.DataBaseDir, path("typed.db"));
    }
    {
        TOptions o({});
        o.ed_FileName->setText(path("not saved.db"));
        pressEnterOn(o, o.CancelChanges);
        EXPECT_FALSE(o.isVisible());
        EXPECT_EQ(o.result(), QDialog::Rejected);
        EXPECT_EQ(Glob.DataBaseDir, path("typed.db"));
    }
}

TEST_F(MainWindowTest, FirstActivationRunsTheCheckOnce)
{
    dlg->answers = {"<close>"};
    TWMain w;
    w.show();
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitFor([&] { return !dlg->questions().isEmpty(); }, 2000);
    EXPECT_EQ(dlg->questions().size(), 1);
    // A later activation does not ask again.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    QTest::qWait(20);
    EXPECT_EQ(dlg->questions().size(), 1);
}

TEST_F(MainWindowTest, TheCheckRunsOnceWhenTheWindowIsFirstShownAndBringsItToTheFront)
{
    // A desktop that does not activate new windows: the main window never hears of an
    // activation, and another window was active before it came up.
    struct NoActivation : QObject
    {
        QWidget *window = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            return o == window && e->type() == QEvent::WindowActivate;
        }
    } desktop;
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    dlg->answers = {"<close>"};
    TWMain w;
    desktop.window = &w;
    qApp->installEventFilter(&desktop);
    w.setAttribute(Qt::WA_ShowWithoutActivating);
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg->questions().isEmpty(); }, 2000));
    EXPECT_EQ(dlg->questions().size(), 1);
    // Offscreen every shown window becomes active; on a desktop without a window manager only
    // the window's own request makes it so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 2000));
    qApp->removeEventFilter(&desktop);

    // Shown again: no further question.
    w.hide();
    w.show();
    QTest::qWait(20);
    EXPECT_EQ(dlg->questions().size(), 1);
}

TEST_F(MainWindowTest, TheQuestionNamesTheFileOfTheSettingsThatIsNotThereOrIsNoDatabase)
{
    struct Case
    {
        const char *what;
        QString setting;
        QString reason; // what is wrong with the file that is set
        bool asked = true;
    };
    const QString gone = path("gone.db");
    const QString viewed = makeDatabaseWithView("view.db");
    const QString text = writeFile("notes.txt", "not a database\n");
    const QString empty = writeFile("empty.db", {});
    const QString pipe = path("pipe.db");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString shop = makeShopDatabase("shop.sqlite");
    const QString sound = makeDatabase("sound.db");
    const auto named = [](const QString &file) { return "The file \"" + QDir::toNativeSeparators(file) + "\""; };
    const QString folder = QDir::homePath() + "/";
    const Case cases[] = {
        {"not set", QString(), QString()},
        {"a deleted file", gone, "No database file was found at:\n" + QDir::toNativeSeparators(gone)},
        {"a folder", folder, "\"" + QDir::toNativeSeparators(folder) + "\" is a folder, not a database file."},
        // What "Open Database" refuses, the settings cannot bring in either.
        {"a view in place of a table", viewed,
         named(viewed) + " is not a database of this program: QuoteSetup is a view, not a table."},
        {"a text file", text, named(text) + " is not a database file."},
        {"an empty file", empty, named(empty) + " is empty. \"Create Database\" makes the tables in it."},
        {"a pipe, which no reading may wait on", pipe, named(pipe) + " is not a database file."},
        {"another program's table named like ours", shop, shopProblem(shop)},
        {"a sound file", sound, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Glob.DataBaseDir = c.setting;
        Glob.WriteIni();
        dlg->asked.clear();
        dlg->answers = {"<close>"};
        TWMain w;
        w.CheckBaseDirs();
        if (!c.asked) {
            EXPECT_TRUE(dlg->asked.isEmpty());
            EXPECT_EQ(w.windowTitle(), "Quorvane - sound.db");
            continue;
        }
        ASSERT_EQ(dlg->questions(), QStringList{kQuestion});
        // Only when no file is set does the question say so; a file that is set is named and
        // another one asked for.
        EXPECT_EQ(dlg->asked[0].text,
                  c.setting.isEmpty() ? "Database file is not set yet. Do you want to create or set the database file?"
                                      : c.reason + "\n\nDo you want to select another database file or create a new one?");
        EXPECT_EQ(dlg->asked[0].buttons, QStringList({"No", "Select", "Create New"}));
        EXPECT_EQ(w.windowTitle(), "Quorvane");
    }
}

TEST_F(MainWindowTest, AFileInUseByAnotherProgramIsSaidSoAndSelectTriesItOnceMore)
{
    const QString file = makeDatabase("busy.db");
    Glob.WriteIni();
    // Another program writes it for longer than the busy time, and lets it go while the user is
    // in the open-database window.
    auto other = std::make_unique<Sql::Connection>(file);
    other->exec("BEGIN EXCLUSIVE");
    const QString text = writeFile("notes.txt", "not a database\n");
    dlg->answers = {"Select", text};
    whenModalShows("SaveChanges", [&](QWidget *o) {
        EXPECT_EQ(o->findChild<QLineEdit *>("ed_FileName")->text(), file);
        // A file refused meanwhile: no database is open yet, so none "stays".
        o->findChild<QPushButton *>("btn_file")->click();
        other.reset();
    });
    TWMain w;
    w.CheckBaseDirs();
    ASSERT_EQ(dlg->questions(), QStringList{kQuestion});
    EXPECT_EQ(dlg->asked[0].text, "The database file \"" + QDir::toNativeSeparators(file)
                                      + "\" is in use by another program, which keeps it locked.\n\n"
                                        "To try it again once that program has let it go, choose \"Select\" and the "
                                        "same file. Do you want to select another database file or create a new one?");
    EXPECT_EQ(dlg->messages(), QStringList{"Error: The file \"" + QDir::toNativeSeparators(text)
                                           + "\" is not a database file.\nIt was not taken as the database. No "
                                             "database is open yet: choose another file, or create a new database."});
    EXPECT_EQ(w.windowTitle(), "Quorvane - busy.db");
    EXPECT_EQ(storedDatabase(), file);
}

TEST_F(MainWindowTest, AWindowThatMeetsDamagedPagesNamesTheFileAndTheWayOut)
{
    // The damage is in the pages of one table: the start-up check, which reads the structure
    // only, takes the file; the window that reads the table is the first to meet it.
    const struct
    {
        const char *item;
        const char *table;
    } cases[] = {{"M_WC_Setup", "WC"}, {"M_EditQuote", "QuoteSetup"}, {"M_Variables", "Variables"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        const QString file = makeDatabase(QString::fromLatin1(c.item) + ".db");
        db()->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QString::fromLatin1(c.table)));
        Glob.WriteIni();
        damageTable(file, c.table);
        dlg->asked.clear();
        TWMain w;
        w.CheckBaseDirs();
        ASSERT_TRUE(dlg->asked.isEmpty());
        // A window that opens in spite of it is closed again.
        QTimer::singleShot(0, [] {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
        });
        w.action(c.item)->trigger();
        QCoreApplication::processEvents();
        const QString damaged = "The database file \"" + QDir::toNativeSeparators(file) + "\" is damaged: ";
        ASSERT_FALSE(dlg->messages().isEmpty());
        EXPECT_EQ(dlg->messages()[0], "Error: " + damaged + "database disk image is malformed\n"
                                       "Choose another database file, or a sound copy of this one, with "
                                       "\"Open Database\" in the Settings menu.");
        // Open Database names the same file in the same words.
        EXPECT_TRUE(Schema::chosenDatabaseRefusal(file).startsWith(damaged)) << Schema::chosenDatabaseRefusal(file).toStdString();
    }
}

TEST_F(MainWindowTest, AFileThatIsNoDatabaseIsNeverOpenedByAWindowEvenWhenTheQuestionWasClosed)
{
    const QString viewed = makeDatabaseWithView("view.db");
    Glob.DataBaseDir = viewed;
    Glob.WriteIni();
    dlg->answers = {"<close>"};
    TWMain w;
    w.CheckBaseDirs();
    ASSERT_EQ(dlg->questions(), QStringList{kQuestion});
    // The program runs on without a database: a window asked for says why it cannot open, at
    // once, instead of reading the view that never ends.
    const QString refusal = "Error: The file \"" + QDir::toNativeSeparators(viewed)
                            + "\" is not a database of this program: QuoteSetup is a view, not a table.\n"
                              "Choose the database with \"Open Database\" in the Settings menu.";
    for (const char *item : {"M_EditQuote", "M_CreateQuote", "M_SetupVolumes"}) {
        SCOPED_TRACE(item);
        dlg->asked.clear();
        w.action(item)->trigger();
        EXPECT_EQ(dlg->messages(), QStringList{refusal});
    }
}

TEST_F(MainWindowTest, VolumesAndSimulationOpensTheScenarioWindow)
{
    Glob.DataBaseDir = makeDatabase("scenarios.db");
    TWMain w;
    QAction *a = w.action("M_SetupVolumes");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    QString title;
    whenModalShows("btn_Close", [&](QWidget *m) { title = m->windowTitle(); });
    a->trigger();
    EXPECT_EQ(title, "Setup Volumes");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, ADatabaseChoiceThatCannotBeSavedKeepsTheDatabaseInUse)
{
    // The settings cannot be written (a file-size limit below the settings' size; a full disk
    // takes the same way). Whichever command chose the file, the window says that the choice
    // was not saved and what stays in use; the settings object, the settings file and the
    // caption stay, and the check that follows asks nothing.
    const QString current = makeDatabase("cur.db");
    Glob.WriteIni();
    const QString other = makeDatabase("other.db"); // complete: choosing it writes no table
    Glob.DataBaseDir = current;
    const struct
    {
        const char *what;
        std::function<QString(TWMain &)> choose; // returns the name the window keeps, if any
    } cases[] = {
        {"Create Database", [&](TWMain &w) {
             dlg->answers = {other};
             w.action("M_CreateDatabase")->trigger();
             return other;
         }},
        {"Select in Open Database", [&](TWMain &w) {
             QString kept;
             dlg->answers = {other};
             whenModalShows("CancelChanges", [&](QWidget *o) {
                 o->findChild<QPushButton *>("btn_file")->click();
                 kept = o->findChild<QLineEdit *>("ed_FileName")->text(); // for "Save Changes"
             });
             w.action("M_OpenDatabase")->trigger();
             return kept;
         }},
        {"Save Changes in Open Database", [&](TWMain &w) {
             QString kept;
             whenModalShows("CancelChanges", [&](QWidget *o) {
                 o->findChild<QLineEdit *>("ed_FileName")->setText(other);
                 o->findChild<QPushButton *>("SaveChanges")->click();
                 kept = o->findChild<QLineEdit *>("ed_FileName")->text(); // still open, the name kept
             });
             w.action("M_OpenDatabase")->trigger();
             return kept;
         }},
    };
    const auto settings = [] {
        QFile f(Glob.iniFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = settings();
    TWMain w;
    w.CheckBaseDirs();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dlg->asked.clear();
        QString kept;
        {
            const FileSizeLimit limit(16);
            ASSERT_TRUE(limit.active());
            kept = c.choose(w);
        }
        EXPECT_EQ(dlg->messages(), QStringList{"Error: The choice of \"" + QDir::toNativeSeparators(other)
                                               + "\" as the database was not saved: Unable to write to \""
                                               + Glob.iniFileName() + "\": File too large\nThe database in use "
                                               "stays \"" + QDir::toNativeSeparators(current) + "\"."});
        EXPECT_EQ(Glob.DataBaseDir, current);
        EXPECT_EQ(w.windowTitle(), "Quorvane - cur.db");
        EXPECT_TRUE(dlg->questions().isEmpty());
        EXPECT_EQ(kept, other);
        EXPECT_EQ(settings(), before);
    }
}

TEST_F(MainWindowTest, CreateDatabaseThatFailsPartWayChangesNothing)
{
    // The tables are made all or none, and the settings and the caption name the file only once
    // it is complete. A write that fails part way (a file-size limit, as on a full disk) changes
    // nothing, and the message says so and what stays.
    const QString current = makeDatabase("cur.db");
    Glob.WriteIni();
    const QString fresh = path("new.db");
    const QString empty = writeFile("empty.db", {});
    TWMain w;
    w.CheckBaseDirs();
    for (const QString &file : {fresh, empty}) {
        SCOPED_TRACE(file.toStdString());
        dlg->asked.clear();
        dlg->answers = {file};
        {
            const FileSizeLimit limit(8192);
            ASSERT_TRUE(limit.active());
            w.action("M_CreateDatabase")->trigger();
        }
        ASSERT_EQ(dlg->messages().size(), 1);
        const QString said = dlg->messages()[0];
        EXPECT_TRUE(said.startsWith("Error: The database could not be made in \"" + QDir::toNativeSeparators(file) + "\": "))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith("\nNothing was changed. The database in use stays \"" + QDir::toNativeSeparators(current) + "\"."))
            << said.toStdString();
        EXPECT_EQ(Glob.DataBaseDir, current);
        EXPECT_EQ(storedDatabase(), current);
        EXPECT_EQ(w.windowTitle(), "Quorvane - cur.db");
    }
    EXPECT_FALSE(QFile::exists(fresh)); // a new file is not left behind
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}
