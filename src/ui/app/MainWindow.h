#pragma once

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
    // Lets the user name a new file and creates every table it lacks.
    void CreateBaseTables();
    // "Quorvane", or "Quorvane - " + the file name of an existing database.
    static QString captionFor(const QString &dataBaseDir);

    bool quitRequested() const { return m_quitRequested; }
    // Ends the program; a test replaces it, since a real exit would end every later event loop.
    std::function<void()> terminate = [] { QCoreApplication::exit(0); };
    QAction *action(const QString &objectName) const;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildMenu();
    QAction *addItem(QMenu *menu, const QString &name, const QString &caption, int tag,
                     void (TWMain::*handler)());
    void setFileCaption(const QString &dataBaseDir);

    // The menu handlers of each subsystem's windows live beside that subsystem
    // (MainMenuBaseData.cpp, MainMenuModel.cpp, MainMenuQuotes.cpp), each with the list of its
    // items whose windows are not built yet.
    static QStringList unbuiltBaseDataItems();
    static QStringList unbuiltModelItems();
    static QStringList unbuiltQuoteItems();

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

    bool m_firstActivationDone = false;
    bool m_quitRequested = false;
    QPixmap m_background;
};
