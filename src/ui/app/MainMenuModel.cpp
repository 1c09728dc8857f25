// Main-menu handlers of the model-building windows.
#include "ui/app/MainWindow.h"

#include "ui/model/QMSetup.h"
#include "ui/model/Wformulas.h"
#include "ui/model/ratetables.h"

void TWMain::M_RateTableClick()
{
    TRateForm form(database());
    form.exec();
}

void TWMain::M_ModelSetupClick()
{
    TQMSForm form(database());
    form.exec();
}

// The formula editor is modeless: every use opens a further window, and closing one ends it.
void TWMain::M_CalcDataClick()
{
    auto *w = new TFormulaWindow(database());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}
