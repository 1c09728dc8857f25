#pragma once
// Writes a sheet as an Office Open XML workbook with one worksheet: every value a text cell,
// with the merges, fonts, alignments, fills and column widths of the sheet.

#include "core/common/Failure.h"

#include <QString>

class Sheet;

class WorkbookError : public Failure
{
public:
    using Failure::Failure;
};

namespace WorkbookWriter {

// Replaces an existing file. Throws WorkbookError with the writer's message on failure.
void save(const Sheet &sheet, const QString &fileName);

// Column width in the file's character units for a width in pixels (Calibri 11 metrics).
double pixelsToCharacters(int pixels);

} // namespace WorkbookWriter
