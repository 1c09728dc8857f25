// Main-menu handlers of the model-building windows.
#include "app/MainWindow.h"

QStringList TWMain::unbuiltModelItems()
{
    return {QStringLiteral("M_RateTable"), QStringLiteral("M_ModelSetup"),
            QStringLiteral("M_CalcData")};
}

void TWMain::M_RateTableClick() {}
void TWMain::M_ModelSetupClick() {}
void TWMain::M_CalcDataClick() {}
