#pragma once
// Writes a sheet as an Office Open XML workbook with one worksheet: every value a text cell,
// with the merges, fonts, alignments, fills and column widths of the sheet.

#include "core/app/Failure.h"

#include <QString>

class Sheet;

class WorkbookError : public Failure
{
public:
    using Failure::Failure;
};

namespace WorkbookWriter {

// The largest sheet a workbook holds.
int maxRows();
int maxColumns();

// Why `sheet` cannot be written as a workbook sheet (its size against the largest one), or
// nothing when it can. save() refuses such a sheet before touching any file; a window asks
// here before it asks for a file name.
QString sizeRefusal(const Sheet &sheet);

// Writes a temporary file beside `fileName` and renames it over `fileName` only once it is
// complete, so a failed save leaves an existing file as it was and no partial file behind.
// Throws WorkbookError on failure: what happened in plain words ("The disk is full", "The
// folder does not exist", "No permission to write here", ...), then the writer's own text.
void save(const Sheet &sheet, const QString &fileName);

// The plain words for a failed write into `folder`: `err` is the errno of the failure (0 when
// unknown); a missing folder, a full disk and an unwritable folder are also recognised by
// looking at the folder itself.
QString failureCause(int err, const QString &folder);

// Column width in the file's character units for a width in pixels (Calibri 11 metrics).
double pixelsToCharacters(int pixels);

} // namespace WorkbookWriter
