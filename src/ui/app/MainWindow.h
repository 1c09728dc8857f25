#pragma once

#include "core/app/Sql.h"

#include <QMainWindow>
#include <QCoreApplication>
#include <QPixmap>
#include <functional>

class QAction;
class QMenu;

class TWMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TWMain(QWidget *parent = nullptr);

    // Asks until an existing database file is set, the user quits, or the question is closed.
    void CheckBaseDirs();
    // Lets the user name a new file and creates every table it lacks, all or none. A file that
    // cannot become the database is refused with the file check's words before anything is
    // written; the settings and the caption name the file only once it is complete and the
    // settings are saved. Otherwise both stay, and the error says what happened.
    void CreateBaseTables();
    // "Quorvane", or "Quorvane - " + the file name of an existing database.
    static QString captionFor(const QString &dataBaseDir);

    bool quitRequested() const { return m_quitRequested; }
    // Ends the program; a test replaces it, since a real exit would end every later event loop.
    std::function<void()> terminate = [] { QCoreApplication::exit(0); };
    QAction *action(const QString &objectName) const;

    // The database of the settings' file, for the window a menu command opens. It is opened when
    // first needed and again once the settings name another file ("Open Database", "Create
    // Database") or the open file has been deleted or replaced: opening a missing file then
    // shows its error instead of writing into a file nobody will open again. Windows that are
    // open keep the handle they were given. Throws Sql::Error when the file cannot be opened.
    Sql::Database database();

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenu();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, int tag,
                     void (TWMain::*handler)());
    void setFileCaption(const QString &dataBaseDir);

    // The menu handlers are grouped by subsystem in MainMenuBaseData.cpp, MainMenuModel.cpp and
    // MainMenuQuotes.cpp (in src/ui/app, beside this window).

    void M_CreateQuoteClick();
    void M_EditQuoteClick();
    void M_EditQuotePackageClick();
    void M_CopyQuoteClick();
    void M_PackageClick();
    void M_SetupVolumesClick();
    void M_WC_SetupClick();
    void M_CostElements_Setup();
    void M_VariablesClick();
    void M_RateTableClick();
    void M_Quote_ModelsClick();
    void M_ModelSetupClick();
    void M_CalcDataClick();
    void M_CreateDatabaseClick();
    void M_OpenDatabaseClick();
    void OpenHelpExecute();
    void A_OpenSettingsHelpExecute();
    void A_OpenQuotesHelpExecute();
    void M_AboutClick();

    Sql::Database m_db;
    // The database the last check took (or Create Database made): what stays when a choice is
    // refused. Empty while the check asks for one, or after its question was closed.
    QString m_inUse;
    bool m_checkStarted = false; // the database check of the first showing
    bool m_quitRequested = false;
    QPixmap m_background;
};
