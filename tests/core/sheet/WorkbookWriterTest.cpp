/*
 * Checks WorkbookWriter::save, which writes a Sheet as an .xlsx workbook or throws WorkbookError
 * with a plain-words message. Written files are read back through readXlsx into JSON whose cells
 * are keyed "row,col", so texts, fonts, alignment, fills, merges and column widths can be compared
 * with the sheet. The failure tests fix the message's shape: a cause from failureCause, then the
 * quoted path with "was not changed." or "was not created.". They also check that a refused or
 * failed save leaves an existing file byte for byte and adds nothing to its folder. File-size
 * limits and small mounted disks are set up inside a child process, so the test runner itself is
 * unaffected.
 */
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "support/Child.h"
#include "support/QtPrinters.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A small quote-like sheet: silver title row, a merged two-line title, bold and italic cells,
// a number with the locale's separator as text, a hidden column.
void fillSample(Sheet &s)
{
    s.setFixedRows(1);
    // The spaces around most titles belong to the text; the read-back expects " Line Ok " with
    // them kept.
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
    // The fill reaches column 600, far past the five titled columns, and the read-back checks that
    // it stops exactly there.
    s.addRowFill(0, 600, Sheet::Silver);
    s.merge({1, 0, 4, 4});
    // The two-line title sits in the top-left cell of the merge that is written as A2:E5.
    s.setText(1, 0, QStringLiteral("Quote Ä\r\n2026-01-31"));
    s.setBold(1, 0);
    s.setPointSize(1, 0, 13);
    s.setText(5, 0, QStringLiteral("Hours"));
    s.setHAlign(5, 0, SheetFmt::HAlign::Right);
    // "2,5" and "12" are written as text, and the workbook must store them as strings.
    s.setText(5, 1, QStringLiteral("2,5"));
    s.setText(6, 0, QStringLiteral("Labour"));
    s.setItalic(6, 0);
    s.setText(6, 1, QStringLiteral("12"));
    s.setColumnWidth(0, 120);
    // A width of 0 hides column E.
    s.setColumnWidth(4, 0);
}

// A quote of many lines: a workbook far larger than the few kilobytes a full disk has left.
void fillLarge(Sheet &s, int lines)
{
    // Rows from 5 onward overwrite the sample's Hours and Labour rows and run to row 5+lines-1;
    // column 3 stays empty.
    fillSample(s);
    for (int r = 0; r < lines; ++r) {
        s.setText(5 + r, 0, QStringLiteral("Cost element %1 of the assembly line").arg(r));
        s.setText(5 + r, 1, QString::number(r * 1.37, 'f', 4));
        s.setText(5 + r, 2, QStringLiteral("EUR"));
        s.setText(5 + r, 4, QStringLiteral("Rate %1 not found for the quote date").arg(r * 7));
    }
}

QByteArray contents(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty, which never equals a saved workbook's bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString &dir)
{
    // Hidden entries are listed too, so a leftover temporary file next to the target would show
    // up; sorting by name keeps the comparison stable.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Saves and returns the error's text, or an empty text when the save worked.
QString failureOf(const Sheet &s, const QString &file)
{
    try {
        WorkbookWriter::save(s, file);
    } catch (const WorkbookError &e) {
        return e.message();
    }
    return {};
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

    // A false available flag means the reader could not run, and error says why.
    const XlsxReadResult r = readXlsx(file);
    ASSERT_TRUE(r.available) << r.error.toStdString();
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QJsonObject cells = r.sheet.value(QStringLiteral("cells")).toObject();
    auto cell = [&](const char *key) { return cells.value(QLatin1String(key)).toObject(); };

    EXPECT_EQ(r.sheet.value(QStringLiteral("sheets")).toInt(), 1);
    // Every value is text, numbers included.
    EXPECT_EQ(cell("5,1").value(QStringLiteral("value")).toString(), QStringLiteral("2,5"));
    // Type "s" marks a string cell, even for a text that looks like the number 12.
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
    // The fill's last column is 600, inclusive; column 601 has no entry at all.
    EXPECT_FALSE(cells.contains(QStringLiteral("0,601")));
    // Row 5 lies outside the filled row, so its cell carries no fill string.
    EXPECT_FALSE(cells.value(QStringLiteral("5,0")).toObject().value(QStringLiteral("fill")).isString());

    // The line break is kept as "\r\n", and the cell is marked to wrap so both lines show.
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
    // Range {1,0,4,4} becomes A2:E5, because rows are counted from 1 and columns 0 to 4 are A to
    // E.
    EXPECT_EQ(merges.at(0).toString(), QStringLiteral("A2:E5"));

    const QJsonObject cols = r.sheet.value(QStringLiteral("columns")).toObject();
    // The file stores character units with the font's padding; in pixels that is 120 again.
    const double width = cols.value(QStringLiteral("A")).toObject().value(QStringLiteral("width")).toDouble();
    // Adding 0.5 rounds to the nearest pixel, so a stored width a hair under 120/7 still passes.
    EXPECT_EQ(int(width * 7 + 0.5), 120);
    // Column E, set to width 0, is stored as hidden; A keeps its width and stays visible.
    EXPECT_TRUE(cols.value(QStringLiteral("E")).toObject().value(QStringLiteral("hidden")).toBool());
    EXPECT_FALSE(cols.value(QStringLiteral("A")).toObject().value(QStringLiteral("hidden")).toBool());
}

TEST(WorkbookWriterTest, OverwritesAnExistingFileAndReportsAnUnwritableOne)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("twice.xlsx"));
    Sheet s;
    s.setText(0, 0, QStringLiteral("first"));
    // A second save to the same path must replace the contents rather than fail because the file
    // exists.
    WorkbookWriter::save(s, file);
    s.setText(0, 0, QStringLiteral("second"));
    WorkbookWriter::save(s, file);
    const XlsxReadResult r = readXlsx(file);
    EXPECT_TRUE(r.available) << r.error.toStdString();
    EXPECT_EQ(r.sheet.value(QStringLiteral("cells")).toObject().value(QStringLiteral("0,0"))
                  .toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("second"));

    // A path through folders that do not exist makes save throw WorkbookError.
    EXPECT_THROW(WorkbookWriter::save(s, dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))),
                 WorkbookError);
}

TEST(WorkbookWriterTest, AGridWiderOrLongerThanASheetIsRefusedBeforeAnyFileIsTouched)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.xlsx"));
    Sheet kept;
    kept.setText(0, 0, QStringLiteral("kept"));
    // The old file's bytes are kept to show that a refused save leaves it untouched.
    WorkbookWriter::save(kept, old);
    const QByteArray before = contents(old);
    const struct
    {
        int rows, cols;
        const char *size;
    } cases[] = {
        {2, 16385, "The grid has 2 rows and 16385 columns"},
        {1048577, 1, "The grid has 1048577 rows and 1 columns"},
    };
    // Each case writes one cell at the far corner, one past the limit in one direction: 16385
    // columns or 1048577 rows. The message starts by stating that size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        Sheet big;
        big.setText(c.rows - 1, c.cols - 1, QStringLiteral("x"));
        // The save is tried over the existing file and then under a new name; the first message
        // must say the existing path "was not changed.", and the second "was not created.".
        const QString overOld = failureOf(big, old);
        EXPECT_TRUE(overOld.startsWith(QString::fromLatin1(c.size))) << overOld.toStdString();
        EXPECT_TRUE(overOld.contains(QStringLiteral("\"") + old + QStringLiteral("\" was not changed.")));
        EXPECT_TRUE(overOld.endsWith(QStringLiteral("Export a smaller grid.")));
        // The size check is also available as sizeRefusal, and the save's message starts with its
        // text.
        EXPECT_TRUE(overOld.startsWith(WorkbookWriter::sizeRefusal(big)));
        EXPECT_TRUE(failureOf(big, dir.filePath(QStringLiteral("new.xlsx"))).contains(QStringLiteral("was not created.")));
        EXPECT_EQ(contents(old), before);
        // Only old.xlsx remains, so the refused saves created no temporary or partial file.
        EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("old.xlsx")});
    }
    // The largest sheet that fits is still written.
    Sheet widest;
    // Column index 16383 makes 16384 columns, one below the refused 16385, so sizeRefusal is empty
    // and the save succeeds.
    widest.setText(0, 16383, QStringLiteral("last"));
    EXPECT_EQ(WorkbookWriter::sizeRefusal(widest), QString());
    EXPECT_NO_THROW(WorkbookWriter::save(widest, dir.filePath(QStringLiteral("widest.xlsx"))));
}

TEST(WorkbookWriterTest, TheCauseOfAFailedWriteInPlainWords)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("gone"));
    const struct
    {
        int err;
        QString folder;
        const char *cause;
    } cases[] = {
        {ENOSPC, dir.path(), "The disk is full"},
        {EDQUOT, dir.path(), "The disk is full"},
        {EACCES, dir.path(), "No permission to write here"},
        {EPERM, dir.path(), "No permission to write here"},
        {EROFS, dir.path(), "No permission to write here"},
        {ENOENT, missing, "The folder does not exist"},
        {ENOSPC, missing, "The folder does not exist"},
        {EFBIG, dir.path(), "The file is larger than this system allows"},
        // No reason left standing: the folder, with room and writable, tells nothing more.
        {EIO, dir.path(), "The file could not be written"},
        {0, dir.path(), "The file could not be written"},
    };
    // failureCause turns an errno and the target folder into a sentence. A missing folder takes
    // priority over the errno, as ENOSPC with the missing folder shows, and codes without their
    // own text get the general one.
    for (const auto &c : cases)
        EXPECT_EQ(WorkbookWriter::failureCause(c.err, c.folder), QString::fromLatin1(c.cause))
            << c.err << " " << c.folder.toStdString();
}

TEST(WorkbookWriterTest, AFailedWriteLeavesTheExistingFileAndNothingElse)
{
    // A file-size limit stops the write part-way, as a full disk would; it needs no rights, so
    // this runs everywhere (the application ignores SIGXFSZ, so the write fails and is told).
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old.xlsx"));
    Sheet small;
    fillSample(small);
    WorkbookWriter::save(small, old);
    const QByteArray before = contents(old);
    Sheet large;
    fillLarge(large, 7893);

    const ChildResult r = runInChild([&](QByteArray &report) {
        // 64 KiB is both the soft and the hard limit on file size, set only in the child, so the
        // parent's later reads are unaffected.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        // Both messages travel back in one report, joined by a NUL byte and split again in the
        // parent.
        report = (failureOf(large, old) + QLatin1Char('\0')
                  + failureOf(large, dir.filePath(QStringLiteral("new.xlsx"))))
                     .toUtf8();
        return 0;
    });
    // A child ended by a signal fails the test here instead of leaving a report to be parsed.
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    ASSERT_EQ(r.exitCode, 0);
    const QList<QByteArray> messages = r.report.split('\0');
    ASSERT_EQ(messages.size(), 2);
    const QString overOld = QString::fromUtf8(messages[0]), asNew = QString::fromUtf8(messages[1]);
    // The cause comes first, then the quoted path and the outcome, then a newline before any
    // further text.
    const QString cause = QStringLiteral("The file is larger than this system allows. \"");
    EXPECT_TRUE(overOld.startsWith(cause + old + QStringLiteral("\" was not changed.\n")))
        << overOld.toStdString();
    EXPECT_TRUE(asNew.startsWith(cause) && asNew.contains(QStringLiteral("\" was not created.\n")))
        << asNew.toStdString();
    // After both failed saves, old.xlsx still holds the sample byte for byte and reads as a valid
    // workbook, and neither new.xlsx nor a temporary file is left.
    EXPECT_EQ(contents(old), before);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("old.xlsx")});
    const XlsxReadResult read = readXlsx(old);
    ASSERT_TRUE(read.available) << read.error.toStdString();
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();

    // A missing folder is named as such, and nothing is created.
    EXPECT_TRUE(failureOf(small, dir.filePath(QStringLiteral("no/such/x.xlsx")))
                    .startsWith(QStringLiteral("The folder does not exist. ")));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("old.xlsx")});
}

TEST(WorkbookWriterTest, AFullOrReadOnlyDiskLeavesTheExistingWorkbook)
{
    // A real full disk: a 200 KB file system of its own with 4 KB left, mounted in a private
    // mount namespace of a child (skipped where the test may not mount).
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    const QString readOnly = dir.filePath(QStringLiteral("ro"));
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(disk) && QDir().mkpath(readOnly) && QDir().mkpath(out));
    Sheet small, large;
    fillSample(small);
    fillLarge(large, 7893);
    // The child exits with 77 when the private mounts cannot be set up, which becomes a skip, with
    // 3 when the disk cannot be filled, and with 0 after writing its report.
    const ChildResult r = runInChild([&](QByteArray &report) {
        if (!enterPrivateMounts() || !mountTmpfs(disk, "200k") || !mountTmpfs(readOnly, "64k", true))
            return 77;
        const QString old = disk + QStringLiteral("/old.xlsx");
        // The small workbook is saved before the disk is filled, so it fits.
        WorkbookWriter::save(small, old);
        const QByteArray before = contents(old);
        // Filling leaves about the 4 KB that the existing comment names, too little for the large
        // workbook.
        if (!fillDisk(disk, 4096))
            return 3;
        QStringList said;
        // Three saves that must fail: the large workbook over old.xlsx, the large one as a new
        // file on the full disk, and the small one on the read-only mount.
        said << failureOf(large, old) << failureOf(large, disk + QStringLiteral("/new.xlsx"))
             << failureOf(small, readOnly + QStringLiteral("/x.xlsx"));
        said << (contents(old) == before ? QStringLiteral("unchanged") : QStringLiteral("changed"));
        // The folder listings show what stayed behind: only the filler and old.xlsx on the full
        // disk, and nothing on the read-only mount.
        said << entries(disk).join(QLatin1Char(' ')) << entries(readOnly).join(QLatin1Char(' '));
        // The file system goes with the child: the old workbook is kept for the reader.
        QFile::copy(old, out + QStringLiteral("/old.xlsx"));
        report = said.join(QLatin1Char('\0')).toUtf8();
        return 0;
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    if (r.exitCode == 77)
        GTEST_SKIP() << "no right to mount a file system here";
    ASSERT_EQ(r.exitCode, 0) << r.report.constData();
    const QStringList said = QString::fromUtf8(r.report).split(QLatin1Char('\0'));
    // Six fields come back: three messages, the unchanged check, and two folder listings.
    ASSERT_EQ(said.size(), 6);
    const QString full = QStringLiteral("The disk is full. \"");
    EXPECT_TRUE(said[0].startsWith(full) && said[0].contains(QStringLiteral("\" was not changed.\n")))
        << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(full) && said[1].contains(QStringLiteral("\" was not created.\n")))
        << said[1].toStdString();
    EXPECT_TRUE(said[2].startsWith(QStringLiteral("No permission to write here. \"")))
        << said[2].toStdString();
    EXPECT_EQ(said[3], QStringLiteral("unchanged"));
    EXPECT_EQ(said[4], QStringLiteral("filler old.xlsx"));
    EXPECT_EQ(said[5], QString());
    // The copy taken out of the child must still read as a valid workbook, proving the failed
    // saves did not damage it.
    const XlsxReadResult read = readXlsx(out + QStringLiteral("/old.xlsx"));
    ASSERT_TRUE(read.available) << read.error.toStdString();
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
}
