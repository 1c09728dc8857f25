#include "core/sheet/WorkbookWriter.h"

#include "core/sheet/Sheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <xlsxwriter.h>
#include <zlib.h>

namespace WorkbookWriter {

namespace {

// The title row's background reaches this column in the file.
constexpr int kRowFillLimit = 600;

// A failed write whose error the library did not leave standing counts as a full disk when the
// folder's file system has less than this left: the partly written file is still there when
// this is asked, so a full disk shows as (nearly) nothing free, whatever its block size.
constexpr qint64 kFullBelow = 64 * 1024;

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

// What became of the target of a write that did not happen: it is always left as it was.
QString fateOf(const QFileInfo &target)
{
    const QString fate = target.exists() ? QStringLiteral("\"%1\" was not changed.")
                                         : QStringLiteral("\"%1\" was not created.");
    return fate.arg(QDir::toNativeSeparators(target.absoluteFilePath()));
}

// A failed write of the file: the cause in plain words, what became of the target, then the
// detail the library or the system gave.
[[noreturn]] void failWrite(const QFileInfo &target, int err, const QString &detail)
{
    throw WorkbookError(failureCause(err, target.absolutePath()) + QStringLiteral(". ")
                        + fateOf(target) + QStringLiteral("\n") + detail);
}

QString systemText(int err) { return qt_error_string(err); }

// The new workbook's file until it is complete: a name of its own in the target's folder (so
// the final rename stays on one file system and replaces the target in one step), removed
// again unless it was committed.
class TemporaryFile
{
public:
    explicit TemporaryFile(const QFileInfo &target) : m_target(target)
    {
        // Short enough to stay within a file name's limit whatever the target's name is.
        const QString stem = QStringLiteral(".") + target.fileName().left(100);
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_path = target.absolutePath() + QLatin1Char('/') + stem + QLatin1Char('.')
                + QString::number(QRandomGenerator::global()->generate(), 36)
                + QStringLiteral(".tmp");
            // Created as any new file is (0666 less the umask); the library then writes into it.
            const int fd = ::open(QFile::encodeName(m_path).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            if (errno != EEXIST)
                failWrite(m_target, errno, systemText(errno));
        }
        failWrite(m_target, EEXIST, systemText(EEXIST));
    }
    ~TemporaryFile()
    {
        if (!m_committed)
            ::unlink(QFile::encodeName(m_path).constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    QByteArray path() const { return QFile::encodeName(m_path); }

    // Makes the complete file the target: on disk first, with the permissions of the file it
    // replaces, then under the target's name.
    void commit()
    {
        const QByteArray tmp = path();
        const QByteArray target = QFile::encodeName(m_target.absoluteFilePath());
        const int fd = ::open(tmp.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            failWrite(m_target, errno, systemText(errno));
        struct stat old;
        if (::stat(target.constData(), &old) == 0)
            ::fchmod(fd, old.st_mode & 07777);
        if (::fsync(fd) != 0) {
            const int err = errno;
            ::close(fd);
            failWrite(m_target, err, systemText(err));
        }
        ::close(fd);
        if (::rename(tmp.constData(), target.constData()) != 0)
            failWrite(m_target, errno, systemText(errno));
        m_committed = true;
    }

private:
    QFileInfo m_target;
    QString m_path;
    bool m_committed = false;
};

quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// True when an XML part ends with the end of its root element: a part cut short while it was
// assembled stops somewhere in the middle.
bool xmlComplete(const QByteArray &xml)
{
    const QByteArray body = xml.trimmed();
    qsizetype i = -1;
    do { // past the declaration and comments to the root element
        i = body.indexOf('<', i + 1);
        if (i < 0 || i + 1 >= body.size())
            return false;
    } while (body[i + 1] == '?' || body[i + 1] == '!');
    qsizetype end = i + 1;
    auto endsName = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
    };
    while (end < body.size() && !endsName(body[end]))
        ++end;
    const QByteArray root = body.mid(i + 1, end - i - 1);
    if (body.endsWith("</" + root + '>'))
        return true;
    // A root element that closes itself ("<root .../>") and nothing after it.
    const qsizetype close = body.indexOf('>', end);
    return close == body.size() - 1 && body[close - 1] == '/';
}

// The first part of a written workbook that is missing or cut short, or an empty text when the
// file holds every part in full. The library assembles the parts in temporary files whose
// writes it does not check, so on a full disk or past a file-size limit it can report success
// for a file with a part cut short; only reading the file back tells.
QString incompletePart(const QByteArray &zip)
{
    // End of the central directory: 22 bytes, then a comment of at most 64 KB.
    qsizetype eocd = -1;
    for (qsizetype i = zip.size() - 22; i >= 0 && i >= zip.size() - 22 - 0xFFFF; --i)
        if (le(zip, i, 4) == 0x06054b50) {
            eocd = i;
            break;
        }
    if (eocd < 0)
        return QStringLiteral("the end of the file");
    const quint32 count = le(zip, eocd + 10, 2);
    qsizetype at = le(zip, eocd + 16, 4);
    if (count == 0)
        return QStringLiteral("the list of parts");
    for (quint32 n = 0; n < count; ++n) {
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50)
            return QStringLiteral("the list of parts");
        const quint32 method = le(zip, at + 10, 2), crc = le(zip, at + 16, 4);
        const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const quint32 nameLen = le(zip, at + 28, 2);
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        at += 46 + nameLen + le(zip, at + 30, 2) + le(zip, at + 32, 2);
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50)
            return name;
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + qsizetype(packed) > zip.size())
            return name;
        QByteArray content;
        if (method == 0) {
            content = zip.mid(data, packed);
        } else if (method == Z_DEFLATED) {
            content.resize(size);
            z_stream z = {};
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return name;
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(content.data());
            z.avail_out = size;
            const int r = inflate(&z, Z_FINISH);
            const bool ok = r == Z_STREAM_END && z.total_out == size;
            inflateEnd(&z);
            if (!ok)
                return name;
        } else {
            return name;
        }
        if (quint32(content.size()) != size
            || crc32(0L, reinterpret_cast<const Bytef *>(content.constData()), uInt(size)) != crc)
            return name;
        if ((name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))
            && !xmlComplete(content))
            return name;
    }
    return {};
}

} // namespace

QString failureCause(int err, const QString &folder)
{
    const QFileInfo dir(folder);
    if (!dir.isDir())
        return QStringLiteral("The folder does not exist");
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("The disk is full");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("No permission to write here");
    case EFBIG:
        return QStringLiteral("The file is larger than this system allows");
    default:
        break;
    }
    // The library does not always leave the system's error standing; the folder (and the one
    // that holds the library's scratch files) tells.
    for (const QString &place : {folder, QDir::tempPath()}) {
        const QStorageInfo storage(place);
        if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kFullBelow)
            return QStringLiteral("The disk is full");
    }
    if (QStorageInfo(folder).isReadOnly()
        || ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("No permission to write here");
    // A file-size limit (ulimit -f) cuts every file off at its size without a word.
    rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        return QStringLiteral("The file is larger than this system allows");
    return QStringLiteral("The file could not be written");
}

double pixelsToCharacters(int pixels)
{
    // Excel's column width: pixels = trunc(chars * 7 + 5) for widths of one character and more.
    if (pixels <= 0)
        return 0;
    if (pixels < 12)
        return pixels / 12.0;
    return (pixels - 5) / 7.0;
}

int maxRows() { return int(LXW_ROW_MAX); }
int maxColumns() { return int(LXW_COL_MAX); }

QString sizeRefusal(const Sheet &sheet)
{
    if (sheet.columnCount() <= maxColumns() && sheet.rowCount() <= maxRows())
        return {};
    return QStringLiteral("The grid has %1 rows and %2 columns; a workbook sheet holds at most %3 "
                          "rows and %4 columns.")
        .arg(sheet.rowCount())
        .arg(sheet.columnCount())
        .arg(maxRows())
        .arg(maxColumns());
}

void save(const Sheet &sheet, const QString &fileName)
{
    QFileInfo target(fileName);
    // A link keeps pointing at the workbook: the file it names is the one replaced.
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    if (!QFileInfo(target.absolutePath()).isDir())
        failWrite(target, ENOENT, systemText(ENOENT));
    // A grid beyond a workbook sheet is refused before any file is touched, rather than with
    // the library's index error half-way.
    if (const QString refusal = sizeRefusal(sheet); !refusal.isEmpty())
        throw WorkbookError(refusal + QLatin1Char(' ') + fateOf(target)
                            + QStringLiteral("\nExport a smaller grid."));
    TemporaryFile file(target);
    const QByteArray name = file.path();
    // The library's own scratch files go where a failure's cause is then looked for.
    QByteArray scratch = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {};
    options.tmpdir = scratch.data();
    lxw_workbook *wb = workbook_new_opt(name.constData(), &options);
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
        workbook_close(wb); // frees it; the temporary file goes with `file`
        throw;
    }
    errno = 0;
    const lxw_error e = workbook_close(wb);
    const int err = errno; // the system's reason, if the library left it standing
    if (e != LXW_NO_ERROR)
        failWrite(target, err,
                  QStringLiteral("The workbook could not be saved: ")
                      + QString::fromUtf8(lxw_strerror(e)));
    QFile written(QFile::decodeName(name));
    if (!written.open(QIODevice::ReadOnly))
        failWrite(target, EIO, written.errorString());
    const QString part = incompletePart(written.readAll());
    written.close();
    if (!part.isEmpty())
        failWrite(target, 0,
                  QStringLiteral("The workbook could not be saved: the written file is incomplete "
                                 "(%1).")
                      .arg(part));
    file.commit();
}

} // namespace WorkbookWriter
