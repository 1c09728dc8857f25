// Main-menu handlers of the model-building windows.
#include "app/MainWindow.h"

#include "model/ratetables.h"

QStringList TWMain::unbuiltModelItems()
{
    return {QStringLiteral("M_ModelSetup"), QStringLiteral("M_CalcData")};
}

void TWMain::M_RateTableClick()
{
    TRateForm form;
    form.exec();
}

void TWMain::M_ModelSetupClick() {}
void TWMain::M_CalcDataClick() {}
