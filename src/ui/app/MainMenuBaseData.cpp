// Main-menu handlers of the base-data editors and the packages editor.
#include "app/MainWindow.h"
#include "model/CostElementSetup.h"
#include "model/QuoteModelForm.h"
#include "model/WorkCenters.h"
#include "model/variablelist.h"
#include "quotes/Packages.h"

QStringList TWMain::unbuiltBaseDataItems()
{
    return {};
}

void TWMain::M_WC_SetupClick()
{
    TWorkCenterForm f;
    f.exec();
}

void TWMain::M_CostElements_Setup()
{
    TCostElements f;
    f.exec();
}
void TWMain::M_VariablesClick()
{
    TVarsList f;
    f.exec();
}
void TWMain::M_Quote_ModelsClick()
{
    TModelForm f;
    f.exec();
}
void TWMain::M_PackageClick()
{
    TPackageForm f;
    f.exec();
}
