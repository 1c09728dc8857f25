/*
 * Triggers each Base data menu item of the main window in turn. Each item's window opens modally,
 * so a zero-delay timer, queued before the trigger, runs inside its event loop; it records the
 * window's object name and title, checks its help keyword and presses btn_close so trigger()
 * returns. The scripted dialogs must record no message box at all.
 */
#include "ui/app/MainWindow.h"
#include "ui/common/Help.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

namespace {

class BaseDataMenuTest : public SettingsEnvTest
{
protected:
    ScriptedDialogsScope dlg;
};

TEST_F(BaseDataMenuTest, EachItemOpensItsWindowModally)
{
    makeDatabase();
    TWMain w;
    struct Case
    {
        const char *action, *window, *caption, *help;
    } cases[] = {
        {"M_WC_Setup", "WorkCenterForm", "Calculation Centers", "html/CalculationCenters.html"},
        {"M_WC_Calcs", "CostElements", "Cost Elements", "html/CostElements.html"},
        {"M_Variables", "VarsList", "Variables", "html/Variables.html"},
        {"M_Quote_Models", "ModelForm", "Quote Models", "html/QuoteModels.html"},
        {"M_Package", "PackageForm", "Packages", "html/ManagePackages.html"},
    };
    for (const Case &c : cases) {
        QAction *a = w.action(QString::fromLatin1(c.action));
        ASSERT_NE(a, nullptr) << c.action;
        EXPECT_TRUE(a->isEnabled()) << c.action;
        QString seen;
        // A failed ASSERT here leaves only the lambda, so `seen` stays empty and the check after
        // the trigger fails too.
        QTimer::singleShot(0, [&] {
            QWidget *m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr) << c.action;
            seen = m->objectName() + QLatin1Char('|') + m->windowTitle();
            EXPECT_EQ(Help::keyword(m), QString::fromLatin1(c.help));
            m->findChild<QPushButton *>(QStringLiteral("btn_close"))->click();
        });
        a->trigger();
        EXPECT_EQ(seen, QString::fromLatin1(c.window) + QLatin1Char('|') + QString::fromLatin1(c.caption));
    }
    EXPECT_TRUE(dlg->asked.isEmpty());
}

} // namespace
