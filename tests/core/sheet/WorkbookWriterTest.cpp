#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "support/QtPrinters.h"
#include "support/XlsxReader.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A small quote-like sheet: silver title row, a merged two-line title, bold and italic cells,
// a number with the locale's separator as text, a hidden column.
void fillSample(Sheet &s)
{
    s.setFixedRows(1);
    const QStringList titles = {QStringLiteral(" Data title "), QStringLiteral(" Value "),
                                QStringLiteral("Currency"), QStringLiteral(" Line Ok "),
                                QStringLiteral(" Error description ")};
    for (int c = 0; c < titles.size(); ++c) {
        s.setText(0, c, titles[c]);
        s.setBold(0, c);
        s.setPointSize(0, c, 12);
        s.setHAlign(0, c, SheetFmt::HAlign::Center);
        s.setVAlign(0, c, SheetFmt::VAlign::Center);
    }
    s.addRowFill(0, 600, Sheet::Silver);
    s.merge({1, 0, 4, 4});
    s.setText(1, 0, QStringLiteral("Quote Ä\r\n2026-01-31"));
    s.setBold(1, 0);
    s.setPointSize(1, 0, 13);
    s.setText(5, 0, QStringLiteral("Hours"));
    s.setHAlign(5, 0, SheetFmt::HAlign::Right);
    s.setText(5, 1, QStringLiteral("2,5"));
    s.setText(6, 0, QStringLiteral("Labour"));
    s.setItalic(6, 0);
    s.setText(6, 1, QStringLiteral("12"));
    s.setColumnWidth(0, 120);
    s.setColumnWidth(4, 0);
}

} // namespace

TEST(WorkbookWriterTest, ReadBackMatchesTextsMergesFontsFillsAndWidths)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quote.xlsx"));
    Sheet s;
    fillSample(s);
    WorkbookWriter::save(s, file);
    ASSERT_TRUE(QFile::exists(file));

    const XlsxReadResult r = readXlsx(file);
    ASSERT_TRUE(r.available) << r.error.toStdString();
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QJsonObject cells = r.sheet.value(QStringLiteral("cells")).toObject();
    auto cell = [&](const char *key) { return cells.value(QLatin1String(key)).toObject(); };

    EXPECT_EQ(r.sheet.value(QStringLiteral("sheets")).toInt(), 1);
    // Every value is text, numbers included.
    EXPECT_EQ(cell("5,1").value(QStringLiteral("value")).toString(), QStringLiteral("2,5"));
    EXPECT_EQ(cell("6,1").value(QStringLiteral("type")).toString(), QStringLiteral("s"));
    EXPECT_EQ(cell("6,1").value(QStringLiteral("value")).toString(), QStringLiteral("12"));
    EXPECT_EQ(cell("0,3").value(QStringLiteral("value")).toString(), QStringLiteral(" Line Ok "));
    EXPECT_TRUE(cell("0,3").value(QStringLiteral("bold")).toBool());
    EXPECT_EQ(cell("0,3").value(QStringLiteral("size")).toDouble(), 12.0);
    EXPECT_EQ(cell("0,3").value(QStringLiteral("h")).toString(), QStringLiteral("center"));
    EXPECT_EQ(cell("0,3").value(QStringLiteral("v")).toString(), QStringLiteral("center"));
    // The title row's fill reaches beyond the sheet's columns, in the file only.
    EXPECT_TRUE(cell("0,0").value(QStringLiteral("fill")).toString().endsWith(QLatin1String("C0C0C0")));
    EXPECT_TRUE(cell("0,600").value(QStringLiteral("fill")).toString().endsWith(QLatin1String("C0C0C0")));
    EXPECT_FALSE(cells.contains(QStringLiteral("0,601")));
    EXPECT_FALSE(cells.value(QStringLiteral("5,0")).toObject().value(QStringLiteral("fill")).isString());

    const QString title = cell("1,0").value(QStringLiteral("value")).toString();
    EXPECT_EQ(title, QStringLiteral("Quote Ä\r\n2026-01-31"));
    EXPECT_TRUE(title.endsWith(QStringLiteral("\n2026-01-31")));
    EXPECT_TRUE(cell("1,0").value(QStringLiteral("wrap")).toBool());
    EXPECT_EQ(cell("1,0").value(QStringLiteral("size")).toDouble(), 13.0);
    EXPECT_EQ(cell("5,0").value(QStringLiteral("h")).toString(), QStringLiteral("right"));
    EXPECT_TRUE(cell("6,0").value(QStringLiteral("italic")).toBool());
    EXPECT_FALSE(cell("6,0").value(QStringLiteral("bold")).toBool());

    const QJsonArray merges = r.sheet.value(QStringLiteral("merges")).toArray();
    ASSERT_EQ(merges.size(), 1);
    EXPECT_EQ(merges.at(0).toString(), QStringLiteral("A2:E5"));

    const QJsonObject cols = r.sheet.value(QStringLiteral("columns")).toObject();
    // The file stores character units with the font's padding; in pixels that is 120 again.
    const double width = cols.value(QStringLiteral("A")).toObject().value(QStringLiteral("width")).toDouble();
    EXPECT_EQ(int(width * 7 + 0.5), 120);
    EXPECT_TRUE(cols.value(QStringLiteral("E")).toObject().value(QStringLiteral("hidden")).toBool());
    EXPECT_FALSE(cols.value(QStringLiteral("A")).toObject().value(QStringLiteral("hidden")).toBool());
}

TEST(WorkbookWriterTest, OverwritesAnExistingFileAndReportsAnUnwritableOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twice.xlsx"));
    Sheet s;
    s.setText(0, 0, QStringLiteral("first"));
    WorkbookWriter::save(s, file);
    s.setText(0, 0, QStringLiteral("second"));
    WorkbookWriter::save(s, file);
    const XlsxReadResult r = readXlsx(file);
    EXPECT_TRUE(r.available) << r.error.toStdString();
    EXPECT_EQ(r.sheet.value(QStringLiteral("cells")).toObject().value(QStringLiteral("0,0"))
                  .toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("second"));

    EXPECT_THROW(WorkbookWriter::save(s, dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))),
                 WorkbookError);
}
