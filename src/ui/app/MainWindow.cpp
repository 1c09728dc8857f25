#include "ui/app/MainWindow.h"

#include "ui/app/DOptions.h"
#include "ui/app/DatabaseChoice.h"
#include "core/app/Globals.h"
#include "core/app/Schema.h"
#include "ui/app/about.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Pictures.h"
#include "ui/model/Wformulas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
const QString kTitle = QStringLiteral("Quorvane");
}

TWMain::TWMain(QWidget *parent)
    : QMainWindow(parent)
    , m_background(Pictures::background())
{
    setObjectName(QStringLiteral("WMain"));
    setWindowTitle(kTitle);
    setWindowIcon(Pictures::appIcon(48));
    setMinimumSize(800, 500);
    resize(1000, 640);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setCentralWidget(new QWidget(this));
    centralWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    Help::setKeyword(this, QStringLiteral("html/MainPage.html"));
    buildMenu();
    if (const QScreen *s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

QAction *TWMain::addItem(QMenu *menu, const QString &name, const QString &caption, int tag,
                         void (TWMain::*handler)())
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    a->setProperty("tag", tag);
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
    return a;
}

void TWMain::buildMenu()
{
    auto top = [this](const QString &name, const QString &caption, int tag) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        m->menuAction()->setProperty("tag", tag);
        return m;
    };
    QMenu *quote = top(QStringLiteral("M_Quote"), QStringLiteral("&Quote"), 2000);
    addItem(quote, QStringLiteral("M_CreateQuote"), QStringLiteral("Create Quote"), 1000, &TWMain::M_CreateQuoteClick);
    addItem(quote, QStringLiteral("M_EditQuote"), QStringLiteral("Edit Quote or Header"), 1000, &TWMain::M_EditQuoteClick);
    addItem(quote, QStringLiteral("M_EditQuotePackage"), QStringLiteral("Edit Quote Package"), 0, &TWMain::M_EditQuotePackageClick);
    addItem(quote, QStringLiteral("M_CopyQuote"), QStringLiteral("Copy Quote"), 1000, &TWMain::M_CopyQuoteClick);
    quote->addSeparator();
    addItem(quote, QStringLiteral("M_Package"), QStringLiteral("Manage Packages"), 0, &TWMain::M_PackageClick);
    quote->addSeparator();
    addItem(quote, QStringLiteral("M_SetupVolumes"), QStringLiteral("Volumes && P&&L Simulation"), 0, &TWMain::M_SetupVolumesClick);

    QMenu *base = top(QStringLiteral("Base_Data"), QStringLiteral("&Base data"), 2001);
    addItem(base, QStringLiteral("M_WC_Setup"), QStringLiteral("Calculation Centers"), 1000, &TWMain::M_WC_SetupClick);
    addItem(base, QStringLiteral("M_WC_Calcs"), QStringLiteral("Cost Elements"), 1000, &TWMain::M_CostElements_Setup);
    addItem(base, QStringLiteral("M_Variables"), QStringLiteral("Variables"), 1000, &TWMain::M_VariablesClick);
    addItem(base, QStringLiteral("M_RateTable"), QStringLiteral("Rate Table Data"), 1000, &TWMain::M_RateTableClick);
    base->addSeparator();
    addItem(base, QStringLiteral("M_Quote_Models"), QStringLiteral("Quote Models"), 1000, &TWMain::M_Quote_ModelsClick);
    addItem(base, QStringLiteral("M_ModelSetup"), QStringLiteral("Quote Model Structure"), 1000, &TWMain::M_ModelSetupClick);
    addItem(base, QStringLiteral("M_CalcData"), QStringLiteral("Quote Calculation"), 1000, &TWMain::M_CalcDataClick);

    QMenu *settings = top(QStringLiteral("MMainFile"), QStringLiteral("&Settings"), 2002);
    addItem(settings, QStringLiteral("M_CreateDatabase"), QStringLiteral("Create Database"), 1000, &TWMain::M_CreateDatabaseClick);
    addItem(settings, QStringLiteral("M_OpenDatabase"), QStringLiteral("Open Database"), 1000, &TWMain::M_OpenDatabaseClick);

    QMenu *help = top(QStringLiteral("MenuItem2"), QStringLiteral("&Help"), 2003);
    QAction *h1 = addItem(help, QStringLiteral("M_OpenHelp"), QStringLiteral("Open Help"), 1002, &TWMain::OpenHelpExecute);
    QAction *h2 = addItem(help, QStringLiteral("M_OpenMenuHelp"), QStringLiteral("Open Settings Help"), 1002, &TWMain::A_OpenSettingsHelpExecute);
    QAction *h3 = addItem(help, QStringLiteral("M_OpenQuotesHelp"), QStringLiteral("Open Quotes Help"), 1002, &TWMain::A_OpenQuotesHelpExecute);
    h1->setProperty("actionName", QStringLiteral("A_OpenHelp"));
    h2->setProperty("actionName", QStringLiteral("A_OpenSettingsHelp"));
    h3->setProperty("actionName", QStringLiteral("A_OpenQuotesHelp"));
    help->addSeparator();
    addItem(help, QStringLiteral("M_About"), QStringLiteral("About"), 1002, &TWMain::M_AboutClick);
}

QAction *TWMain::action(const QString &objectName) const
{
    return findChild<QAction *>(objectName);
}

void TWMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_checkStarted)
        return;
    m_checkStarted = true;
    // On the first showing, not the first activation: without a window manager, or on a
    // desktop that does not activate new windows, that activation comes only when the user
    // clicks the window. After the show has finished, so the question comes up over a painted
    // window that is in front.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
        guarded([this] { CheckBaseDirs(); });
        // Nor does anything give the activation back when the question's boxes close there.
        if (!m_quitRequested)
            activateWindow();
    });
}

void TWMain::paintEvent(QPaintEvent *e)
{
    QMainWindow::paintEvent(e);
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect area = centralWidget() ? centralWidget()->geometry() : rect();
    QSize sz = m_background.size();
    sz.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(area.center() - QPoint(sz.width() / 2, sz.height() / 2), sz);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target, m_background);
}

void TWMain::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F1) {
        Help::show(Help::keyword(this));
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TWMain::closeEvent(QCloseEvent *e)
{
    // Formula editors are top-level windows of their own; closing the main window ends it all,
    // once each has written its typed formula. One that cannot keeps the program open.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFormulaWindow *>(w) && w->isVisible() && !w->close()) {
            e->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(e);
    if (e->isAccepted())
        QCoreApplication::quit();
}

Sql::Database TWMain::database()
{
    const QString file = Glob.DataBaseDir;
    if (!m_db || m_db->fileName() != file || m_db->fileMoved()) {
        // Let go of the old file first, so that a failed open leaves no stale handle behind.
        m_db.reset();
        m_db = Schema::open(file);
    }
    return m_db;
}

QString TWMain::captionFor(const QString &dataBaseDir)
{
    if (!dataBaseDir.isEmpty() && QFileInfo(dataBaseDir).exists()
        && QFileInfo(dataBaseDir).isFile())
        return kTitle + QStringLiteral(" - ") + QFileInfo(dataBaseDir).fileName();
    return kTitle;
}

void TWMain::setFileCaption(const QString &dataBaseDir)
{
    setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(dataBaseDir).fileName());
}

void TWMain::CheckBaseDirs()
{
    Glob.ReadIni();
    for (;;) {
        m_inUse.clear();
        const QString path = Glob.DataBaseDir;
        QString text = QStringLiteral("Database file is not set yet. Do you want to create or "
                                      "set the database file?");
        if (!path.isEmpty()) {
            // A file that "Open Database" would refuse is no database to work on, whoever named
            // it: the windows would fail on it or, on a view in place of a table, never end.
            // A database of this program that lacks tables (a creation cut off in an earlier
            // version) has them made here, or is refused with the reason.
            const Schema::FileCheck check = Schema::checkForUse(path);
            if (check.kind == Schema::FileCheck::Database) {
                m_inUse = path;
                setWindowTitle(captionFor(path));
                return;
            }
            setWindowTitle(kTitle);
            // A file is set: say which, and what is wrong with it, and ask for another one
            // rather than claim that none is set.
            const QString why = check.kind == Schema::FileCheck::Missing
                                    ? QStringLiteral("No database file was found at:\n") + QDir::toNativeSeparators(path)
                                    : check.problem;
            const QString ask = QStringLiteral("Do you want to select another database file or create a new one?");
            text = why + QStringLiteral("\n\n")
                   + (check.kind == Schema::FileCheck::InUse
                          ? QStringLiteral("To try it again once that program has let it go, choose "
                                           "\"Select\" and the same file. ") + ask
                          : ask);
        }
        const int answer = dialogs().question(
            QStringLiteral("File not selected!"), text, IDialogs::Icon::None,
            {QStringLiteral("No"), QStringLiteral("Select"), QStringLiteral("Create New")}, 2, -1);
        switch (answer) {
        case 2:
            // A file that cannot be made a database is said in the error box, and the question
            // comes again, as after a cancelled choice.
            guarded([this] { CreateBaseTables(); });
            break;
        case 1: {
            TOptions options(m_inUse);
            options.exec();
            setFileCaption(Glob.DataBaseDir);
            break;
        }
        case 0:
            dialogs().message(QStringLiteral("No file set"),
                              QStringLiteral("No file set, so must quit!"),
                              IDialogs::Icon::Information);
            m_quitRequested = true;
            terminate();
            return;
        default:
            return; // closed without an answer: the program runs on without a database
        }
    }
}

void TWMain::CreateBaseTables()
{
    IDialogs::FileDialog d;
    d.title = QStringLiteral("Create New Database");
    const QString file = dialogs().saveFile(this, d);
    if (file.isEmpty())
        return;
    // A file that cannot become a database (text, a folder, a damaged or another program's
    // file) is refused before anything is written: the current database and the caption stay.
    if (const QString refusal = Schema::newDatabaseRefusal(file); !refusal.isEmpty()) {
        showErrorBox(DatabaseChoice::refused(refusal, m_inUse));
        return;
    }
    try {
        Schema::createMissingTables(file);
    } catch (const Failure &e) {
        // The tables are made all or none, and a file made here goes again: nothing changed.
        throw Failure(QStringLiteral("The database could not be made in %1: ").arg(Sql::shownFileName(file))
                      + e.message() + QStringLiteral("\nNothing was changed. ")
                      + DatabaseChoice::whatStays(m_inUse));
    }
    // Only a complete database is named in the settings, and then in the caption.
    DatabaseChoice::store(file, m_inUse);
    m_inUse = file;
    setWindowTitle(captionFor(file));
}

void TWMain::M_CreateDatabaseClick() { CreateBaseTables(); }

void TWMain::M_OpenDatabaseClick()
{
    {
        TOptions options(m_inUse);
        options.exec();
    }
    CheckBaseDirs();
}

void TWMain::OpenHelpExecute() { Help::show(QStringLiteral("html/MainPage.html")); }
void TWMain::A_OpenSettingsHelpExecute() { Help::show(QStringLiteral("html/Options.html")); }
void TWMain::A_OpenQuotesHelpExecute() { Help::show(QStringLiteral("html/CreateQuote.html")); }

void TWMain::M_AboutClick()
{
    TAboutForm about;
    about.exec();
}
