#include "ui/quotes/QuoteSheetExport.h"

#include "core/sheet/WorkbookWriter.h"
#include "ui/common/Dialogs.h"

void exportQuoteSheet(QWidget *parent, const Sheet &sheet, bool confirmOverwrite)
{
    IDialogs::FileDialog d;
    d.filter = QStringLiteral("Excel (*.xlsx);;All types (*)");
    d.defaultSuffix = QStringLiteral("xlsx");
    d.confirmOverwrite = confirmOverwrite;
    const QString file = dialogs().saveFile(parent, d);
    if (file.isEmpty())
        return;
    WorkbookWriter::save(sheet, file);
    dialogs().message(QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                      IDialogs::Icon::Information);
}
