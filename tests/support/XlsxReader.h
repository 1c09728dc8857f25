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
