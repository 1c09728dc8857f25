#include "core/sheet/WorkbookWriter.h"

#include "core/sheet/Sheet.h"

#include <QFile>
#include <map>
#include <tuple>
#include <xlsxwriter.h>

namespace WorkbookWriter {

namespace {

// The title row's background reaches this column in the file.
constexpr int kRowFillLimit = 600;

struct FormatKey
{
    CellFormat f;
    bool wrap;
    bool operator<(const FormatKey &o) const
    {
        auto t = [](const FormatKey &k) {
            return std::make_tuple(k.f.bold, k.f.italic, k.f.pointSize, int(k.f.hAlign),
                                   int(k.f.vAlign), k.f.background.has_value(),
                                   k.f.background.value_or(0), k.wrap);
        };
        return t(*this) < t(o);
    }
};

class Formats
{
public:
    explicit Formats(lxw_workbook *wb) : m_wb(wb) {}

    lxw_format *get(const CellFormat &f, bool wrap)
    {
        const FormatKey key{f, wrap};
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return it->second;
        lxw_format *x = workbook_add_format(m_wb);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.pointSize > 0)
            format_set_font_size(x, f.pointSize);
        switch (f.hAlign) {
        case SheetFmt::HAlign::Left: format_set_align(x, LXW_ALIGN_LEFT); break;
        case SheetFmt::HAlign::Center: format_set_align(x, LXW_ALIGN_CENTER); break;
        case SheetFmt::HAlign::Right: format_set_align(x, LXW_ALIGN_RIGHT); break;
        case SheetFmt::HAlign::Default: break;
        }
        switch (f.vAlign) {
        case SheetFmt::VAlign::Top: format_set_align(x, LXW_ALIGN_VERTICAL_TOP); break;
        case SheetFmt::VAlign::Center: format_set_align(x, LXW_ALIGN_VERTICAL_CENTER); break;
        case SheetFmt::VAlign::Bottom: format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case SheetFmt::VAlign::Default: break;
        }
        if (f.background) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, lxw_color_t(*f.background));
        }
        if (wrap)
            format_set_text_wrap(x);
        m_cache.emplace(key, x);
        return x;
    }

private:
    lxw_workbook *m_wb;
    std::map<FormatKey, lxw_format *> m_cache;
};

[[noreturn]] void fail(const char *what, lxw_error e)
{
    throw WorkbookError(QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(lxw_strerror(e)));
}

void check(lxw_error e, const char *what)
{
    if (e != LXW_NO_ERROR)
        fail(what, e);
}

} // namespace

double pixelsToCharacters(int pixels)
{
    // Excel's column width: pixels = trunc(chars * 7 + 5) for widths of one character and more.
    if (pixels <= 0)
        return 0;
    if (pixels < 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

void save(const Sheet &sheet, const QString &fileName)
{
    const QByteArray name = QFile::encodeName(fileName);
    lxw_workbook *wb = workbook_new(name.constData());
    if (!wb)
        throw WorkbookError(QStringLiteral("The workbook could not be created"));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    Formats formats(wb);

    try {
        if (!ws)
            throw WorkbookError(QStringLiteral("The worksheet could not be created"));
        worksheet_set_default_row(ws, Sheet::DefaultRowHeight * 0.75, LXW_FALSE);

        // Column widths first: a hidden column keeps its width flag in the file.
        for (int c = 0; c < sheet.columnCount(); ++c) {
            const int w = sheet.columnWidth(c);
            if (w == 0) {
                lxw_row_col_options hidden = {};
                hidden.hidden = LXW_TRUE;
                check(worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c),
                                               pixelsToCharacters(Sheet::DefaultColumnWidth),
                                               nullptr, &hidden),
                      "Column");
            } else {
                check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), pixelsToCharacters(w),
                                           nullptr),
                      "Column");
            }
        }

        // Row fills go first so that a cell written later keeps its own format.
        for (const RowFill &fill : sheet.rowFills()) {
            CellFormat f;
            f.background = fill.color;
            lxw_format *x = formats.get(f, false);
            const int last = std::min(fill.lastCol, kRowFillLimit);
            for (int c = 0; c <= last; ++c)
                check(worksheet_write_blank(ws, lxw_row_t(fill.row), lxw_col_t(c), x), "Cell");
        }

        for (int r = 0; r < sheet.rowCount(); ++r) {
            for (int c = 0; c < sheet.columnCount(); ++c) {
                const SheetCell *cell = sheet.cell(r, c);
                if (!cell)
                    continue;
                if (auto m = sheet.mergeAt(r, c); m && (m->row1 != r || m->col1 != c))
                    continue; // the merge writes the covered cells
                CellFormat f = cell->format;
                if (!f.background)
                    f.background = sheet.effectiveBackground(r, c);
                const bool wrap = cell->text.contains(QLatin1Char('\n'));
                lxw_format *x = formats.get(f, wrap);
                if (auto m = sheet.mergeAt(r, c)) {
                    check(worksheet_merge_range(ws, lxw_row_t(m->row1), lxw_col_t(m->col1),
                                                lxw_row_t(m->row2), lxw_col_t(m->col2),
                                                cell->text.toUtf8().constData(), x),
                          "Merge");
                } else if (cell->text.isEmpty()) {
                    if (!(f == CellFormat()))
                        check(worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), x), "Cell");
                } else {
                    check(worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                                 cell->text.toUtf8().constData(), x),
                          "Cell");
                }
            }
        }
        // Merges whose first cell was never written still appear merged.
        for (const CellRange &m : sheet.merges()) {
            if (sheet.cell(m.row1, m.col1))
                continue;
            check(worksheet_merge_range(ws, lxw_row_t(m.row1), lxw_col_t(m.col1),
                                        lxw_row_t(m.row2), lxw_col_t(m.col2), "", nullptr),
                  "Merge");
        }
    } catch (...) {
        workbook_close(wb); // frees it; the half-written file is of no use either way
        throw;
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        fail("The workbook could not be saved", e);
}

} // namespace WorkbookWriter
