/*
 * Sets the settings folder before building the main window, then runs the event loop.
 */
#include "core/app/Globals.h"
#include "ui/app/MainWindow.h"
#include "ui/common/Application.h"

int main(int argc, char **argv)
{
    QuorvaneApplication app(argc, argv);
    Glob.AppConfigDir = defaultAppConfigDir();
    TWMain WMain;
    WMain.show();
    return app.exec();
}
