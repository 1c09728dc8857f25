// Main-menu handlers of the base-data editors and the packages editor.
#include "ui/app/MainWindow.h"
#include "ui/model/CostElementSetup.h"
#include "ui/model/QuoteModelForm.h"
#include "ui/model/WorkCenters.h"
#include "ui/model/variablelist.h"
#include "ui/quotes/Packages.h"

// Each handler opens its editor as a modal dialog on database(), which reopens the file when the
// settings name another or it was moved; exec() returns only once the editor closes.
void TWMain::M_WC_SetupClick()
{
    TWorkCenterForm f(database());
    f.exec();
}

void TWMain::M_CostElements_Setup()
{
    TCostElements f(database());
    f.exec();
}
void TWMain::M_VariablesClick()
{
    TVarsList f(database());
    f.exec();
}
void TWMain::M_Quote_ModelsClick()
{
    TModelForm f(database());
    f.exec();
}
void TWMain::M_PackageClick()
{
    TPackageForm f(database());
    f.exec();
}
