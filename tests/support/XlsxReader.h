#pragma once
// Reads an .xlsx file back with an independent client (openpyxl under the Debian Python) and
// returns what it found as JSON. The set-up installs the reader, so a test that finds it missing
// fails: a read-back that cannot run has checked nothing.

#include <QJsonObject>
#include <QString>
#include <optional>

struct XlsxReadResult
{
    bool available = false; // the reader could run at all; `error` says why not
    QString error;          // why the reader could not run, or how it failed
    QJsonObject sheet;      // cells, merges, columns of the first worksheet
};

// cells: {"r,c": {"value", "type", "bold", "italic", "size", "h", "v", "fill", "wrap"}} (0-based),
// merges: ["A2:E5", ...], columns: {"A": {"width", "hidden"}}, sheets: number of worksheets.
XlsxReadResult readXlsx(const QString &fileName);

class Sheet;

// Reads `fileName` back and checks that every non-empty cell of the sheet (columns below
// `columns`, all when negative) stands in it with the same text, as a GoogleTest failure per
// cell; returns what was read (`available` false or `error` set also fail) and how many cells
// were compared.
struct WorkbookCheck
{
    XlsxReadResult read;
    int compared = 0;
    bool ok() const { return read.available && read.error.isEmpty(); }
};
WorkbookCheck expectWorkbookMatchesSheet(const QString &fileName, const Sheet &sheet, int columns = -1);
