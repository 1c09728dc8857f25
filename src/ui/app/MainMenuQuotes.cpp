// Main-menu handlers of the quote windows.
#include "ui/app/MainWindow.h"
#include "ui/common/ErrorGuard.h"
#include "ui/quotes/copyquote.h"
#include "ui/quotes/editquote.h"
#include "ui/quotes/makequote.h"
#include "ui/quotes/packselect.h"
#include "ui/quotes/selectquote.h"
#include "ui/quotes/setupvolumes.h"

void TWMain::M_CreateQuoteClick()
{
    // Each handler runs its work inside guarded, so a failure from opening the database or the
    // window goes there instead of out of the menu action.
    guarded([this] {
        TNewQuoteForm f(database());
        f.exec();
    });
}

void TWMain::M_EditQuoteClick()
{
    guarded([this] {
        // One handle serves both windows, so the editor works on the same connection the selection
        // used.
        const Sql::Database db = database();
        int result = 0;
        qint32 id = 0;
        {
            TQuoteSelect select(db);
            result = select.exec();
            id = select.SelectedQuoteID;
        }
        // The selection's own result after it sent the user to the header window opens nothing.
        if (id <= 0 || result != QDialog::Accepted)
            return;
        TEditQuoteForm editor(db);
        editor.Init(id);
        editor.exec();
    });
}

void TWMain::M_EditQuotePackageClick()
{
    guarded([this] {
        Tselectpack f(database());
        f.exec();
    });
}

void TWMain::M_CopyQuoteClick()
{
    guarded([this] {
        TQuoteCopy f(database());
        f.exec();
    });
}

void TWMain::M_SetupVolumesClick()
{
    guarded([this] {
        TVolumeSetup f(database());
        f.exec();
    });
}
