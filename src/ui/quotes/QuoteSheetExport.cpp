/*
 * Exports a quote grid as a workbook. A non-empty refusal from the grid is shown and ends the
 * export. Otherwise a save dialog asks for an xlsx file, the sheet is written and a confirmation
 * follows.
 */
#include "ui/quotes/QuoteSheetExport.h"

#include "core/quotes/QuoteSheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"

void exportQuoteSheet(QWidget *parent, const QuoteSheet &grid, bool confirmOverwrite)
{
    if (const QString refusal = grid.exportRefusal(); !refusal.isEmpty()) {
        showErrorBox(refusal);
        return;
    }
    IDialogs::FileDialog d;
    d.filter = QStringLiteral("Excel (*.xlsx);;All types (*)");
    d.defaultSuffix = QStringLiteral("xlsx");
    d.confirmOverwrite = confirmOverwrite;
    const QString file = dialogs().saveFile(parent, d);
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    WorkbookWriter::save(grid.sheet(), file);
    dialogs().message(QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                      IDialogs::Icon::Information);
}
