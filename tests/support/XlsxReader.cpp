/*
 * Reads a workbook back through a separate Python process running openpyxl and turns its JSON
 * output into an XlsxReadResult, then compares it with a Sheet cell by cell. readXlsx tells a
 * reader that could not run (available false) from one that ran and failed (error set) or
 * succeeded (sheet filled). expectWorkbookMatchesSheet turns both kinds of trouble into test
 * failures before comparing.
 */
#include "support/XlsxReader.h"

#include "core/sheet/Sheet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryFile>

namespace {

// The script takes the workbook path as its first argument and prints one JSON object for the
// first worksheet; a missing openpyxl gives exit code 3 plus a marker line, so the caller can tell
// it from other failures. Cells with neither value nor fill are skipped, and keys are 0-based, so
// cell B3 becomes "2,1".
const char *kScript = R"PY(
import json, sys
try:
    import openpyxl
except ImportError:
    print("NO_OPENPYXL")
    sys.exit(3)
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
out = {"sheets": len(wb.worksheets), "cells": {}, "merges": [], "columns": {}}
for row in ws.iter_rows():
    for c in row:
        if c.value is None and (c.fill is None or c.fill.fgColor is None or c.fill.fill_type is None):
            continue
        fill = None
        if c.fill is not None and c.fill.fill_type == "solid":
            fill = str(c.fill.fgColor.rgb)
        value = c.value
        if isinstance(value, str):
            # The file format escapes a carriage return; Excel reads it back as one.
            value = value.replace("_x000D_", "\r")
        out["cells"]["%d,%d" % (c.row - 1, c.column - 1)] = {
            "value": value, "type": c.data_type,
            "bold": bool(c.font.b), "italic": bool(c.font.i),
            "size": float(c.font.sz) if c.font.sz else None,
            "h": c.alignment.horizontal, "v": c.alignment.vertical,
            "fill": fill, "wrap": bool(c.alignment.wrap_text)}
out["merges"] = sorted(str(m) for m in ws.merged_cells.ranges)
for key, dim in ws.column_dimensions.items():
    out["columns"][key] = {"width": dim.width, "hidden": bool(dim.hidden),
                           "min": dim.min, "max": dim.max}
print(json.dumps(out))
)PY";

} // namespace

XlsxReadResult readXlsx(const QString &fileName)
{
    XlsxReadResult res;
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString missing =
        QStringLiteral("the workbook reader (python3-openpyxl, installed by scripts/setup.sh) ");
    if (!QFile::exists(python)) {
        res.error = missing + QStringLiteral("is missing: no ") + python;
        return res;
    }
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kScript), fileName});
    // Waits at most 60 seconds; an interpreter that hangs or cannot start counts as the reader
    // missing.
    if (!p.waitForFinished(60000)) {
        res.error = missing + QStringLiteral("did not finish: ") + p.errorString();
        return res;
    }
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitCode() == 3 && out.contains("NO_OPENPYXL")) {
        res.error = missing + QStringLiteral("is missing: python3 cannot import openpyxl");
        return res;
    }
    res.available = true;
    // From here the reader ran, so a non-zero exit is a result, such as openpyxl refusing the
    // file, with its message on stderr.
    if (p.exitCode() != 0) {
        res.error = QString::fromUtf8(p.readAllStandardError());
        return res;
    }
    // Output that is not a JSON object gives an empty object and no error.
    res.sheet = QJsonDocument::fromJson(out).object();
    return res;
}

WorkbookCheck expectWorkbookMatchesSheet(const QString &fileName, const Sheet &sheet, int columns)
{
    WorkbookCheck check;
    check.read = readXlsx(fileName);
    // A read-back that cannot run has checked nothing.
    EXPECT_TRUE(check.read.available) << check.read.error.toStdString();
    EXPECT_TRUE(check.read.error.isEmpty()) << check.read.error.toStdString();
    if (!check.ok())
        return check;
    const QJsonObject cells = check.read.sheet.value(QStringLiteral("cells")).toObject();
    // With 5 sheet columns, columns = 3 compares columns 0 to 2, while columns = 9 or -1 compares
    // all 5.
    const int lastColumn = columns < 0 ? sheet.columnCount() : std::min(columns, sheet.columnCount());
    for (int row = 0; row < sheet.rowCount(); ++row)
        for (int col = 0; col < lastColumn; ++col) {
            const QString t = sheet.text(row, col);
            // Empty cells are neither compared nor counted; a cell missing from the read-back
            // reads as an empty value and fails.
            if (t.isEmpty())
                continue;
            ++check.compared;
            EXPECT_EQ(cells.value(QStringLiteral("%1,%2").arg(row).arg(col)).toObject()
                          .value(QStringLiteral("value")).toString(), t) << row << "," << col;
        }
    return check;
}
