// The check of the database file named in the settings, on a file of a million quote lines
// (10,000 quotes of 100 lines, with the lines' index). Start-up reads its structure only: the
// header and what each of the program's table names is; the anchor opens the file with the bare
// SQLite API and asks the same fourteen names. The full check, for a file chosen in "Open
// Database", also reads every page; its anchor is SQLite's own page check on a bare connection.
// Both are taken with the file in the system's cache.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "Synthetic.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kQuotes = 10000;
constexpr int kLinesPerQuote = 100;

struct Fixture
{
    QTemporaryDir dir;
    QString file;
    qint64 bytes = 0;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("million.db"));
        Schema::createMissingTables(file);
        Sql::Database db = Schema::open(file);
        for (qint32 q = 1; q <= kQuotes; ++q)
            rawQuoteInsert(*db, q, kLinesPerQuote);
        bytes = QFile(file).size();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// A bare connection on the file, one statement run to its end, closed.
qint64 rawRun(const QString &file, const char *sql, const QStringList &names = {QString()})
{
    sqlite3 *h = nullptr;
    const QByteArray path = QFile::encodeName(file);
    sqlite3_open_v2(path.constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    qint64 rows = 0;
    for (const QString &name : names) {
        const QByteArray n = name.toUtf8();
        sqlite3_reset(st);
        if (!name.isEmpty())
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

void BM_FileCheck(benchmark::State &state)
{
    Fixture &fx = fixture();
    const auto depth = state.range(0) ? Schema::Depth::Pages : Schema::Depth::Structure;
    PairedRatio figures;
    for (auto _ : state) {
        const double anchor = PairedRatio::seconds([&] {
            if (depth == Schema::Depth::Pages)
                benchmark::DoNotOptimize(rawRun(fx.file, "PRAGMA quick_check(1)"));
            else
                benchmark::DoNotOptimize(rawRun(fx.file,
                                                "SELECT type FROM sqlite_master WHERE name=?1 COLLATE NOCASE",
                                                Schema::tableNames()));
        });
        Schema::FileCheck check;
        const double path = PairedRatio::seconds([&] { check = Schema::checkFile(fx.file, depth); });
        if (check.kind != Schema::FileCheck::Database)
            state.SkipWithError("the file was not taken as a database");
        figures.add(anchor, path);
    }
    state.counters["lines"] = double(kQuotes) * kLinesPerQuote;
    state.counters["MB"] = double(fx.bytes) / 1e6;
    state.counters["check_ms"] = figures.pathSeconds() * 1e3;
    state.counters["x_anchor"] = figures.ratio();
    state.SetLabel(depth == Schema::Depth::Pages ? "structure and pages (Open Database)"
                                                 : "structure (start-up, every opening)");
}
BENCHMARK(BM_FileCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace

BENCHMARK_MAIN();
