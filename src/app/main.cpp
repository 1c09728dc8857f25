#include "app/Globals.h"
#include "app/MainWindow.h"
#include "common/Application.h"

int main(int argc, char **argv)
{
    QuorvaneApplication app(argc, argv);
    Glob.AppConfigDir = defaultAppConfigDir();
    TWMain WMain;
    WMain.show();
    return app.exec();
}
