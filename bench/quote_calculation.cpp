// Loading, calculating and saving a large quote, and exporting its sheet, on a synthetic database:
// centres of 20 cells each, every cell "[Hours]*[Rate]+[Extra]" with one manual and two rate
// lines per centre (24 lines a centre). Each figure is also given as a ratio to its raw anchor,
// measured in the same run: for loading, the document's loading query read row by row with the
// bare C API on the same open connection, each column fetched as the document takes it; for
// saving, the same values written to the same rows by one prepared UPDATE; for the export, the
// same cells written with bare libxlsxwriter calls.
// "x_anchor" is the anchor's throughput over this path's: 0.5 means this path takes twice as
// long as the anchor.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/quotes/QuoteDocument.h"
#include "core/quotes/QuoteSheet.h"
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "Synthetic.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <sqlite3.h>
#include <xlsxwriter.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture
{
    QTemporaryDir dir;
    QString file;
    qint32 quote = 0;
    Sql::Database db;

    explicit Fixture(int lines)
    {
        const int centres = std::max(1, lines / 24);
        file = dir.filePath(QStringLiteral("bench.db"));
        Schema::createMissingTables(file);
        db = Schema::open(file);
        Sql::Connection &c = *db;
        Sql::Transaction tr(c);
        const qint32 model = addSyntheticModel(c, centres);
        c.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date) VALUES ('Q', :m, '2020-06-01')"),
               {{QStringLiteral("m"), model}});
        quote = qint32(c.lastInsertId());
        // The lines as the generator writes them, with the hours typed.
        Sql::Statement line = c.prepare(QStringLiteral(
            "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
            "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOrder) VALUES (:q, :w, :c, :v, :n, :x, :t, :a, :o)"));
        int order = 0;
        auto add = [&](int w, int ce, int v, const QString &n, const QVariant &x, int t, bool a) {
            line.bind(QStringLiteral("q"), quote).bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), ce)
                .bind(QStringLiteral("v"), v).bind(QStringLiteral("n"), n).bind(QStringLiteral("x"), x)
                .bind(QStringLiteral("t"), t).bind(QStringLiteral("a"), a ? 1 : 0)
                .bind(QStringLiteral("o"), ++order);
            line.run();
        };
        for (int w = 1; w <= centres; ++w) {
            add(w, 1, 1, QStringLiteral("Hours"), 2.5, 1, false);
            add(w, 1, 2, QStringLiteral("Rate"), QVariant(), 0, false);
            add(w, 1, 3, QStringLiteral("Extra"), QVariant(), 0, false);
            for (int ce = 1; ce <= 20; ++ce)
                add(w, ce, -1, QStringLiteral("CE %1").arg(ce), QVariant(), 3, true);
            add(w, -1, -1, QStringLiteral("WC %1 Total").arg(w), QVariant(), 4, false);
        }
        add(-1, -1, -1, QStringLiteral("Price"), QVariant(), 5, false);
        tr.commit();
    }
};

Fixture &fixture(int lines)
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto &f = all[lines];
    if (!f)
        f = std::make_unique<Fixture>(lines);
    return *f;
}

// The best of a few runs, in seconds.
template<class F>
double bestOf(F f, int runs = 5)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// Runs the path once per iteration and reports its time against the anchor's.
template<class F>
void measureAgainst(benchmark::State &state, double anchorSeconds, F path)
{
    double best = 1e30;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        path();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["x_anchor"] = anchorSeconds / best;
    state.counters["us_per_line"] = best * 1e6 / double(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawRead(benchmark::State &state)
{
    const Fixture &fx = fixture(int(state.range(0)));
    for (auto _ : state)
        rawQuoteRead(*fx.db, {fx.quote});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawRead)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the quote needs of the database and of arithmetic: the document loads and calculates.
void BM_LoadAndCalculate(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    const double anchor = bestOf([&] { rawQuoteRead(*fx.db, {fx.quote}); });
    measureAgainst(state, anchor, [&] {
        QuoteDocument doc(*fx.db);
        doc.LoadQuote(0, fx.quote);
        doc.runCalculation();
        benchmark::DoNotOptimize(doc.GetPrice(0));
    });
}
BENCHMARK(BM_LoadAndCalculate)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// What the quote editor shows when it opens: the quote loaded and painted, calculated, its
// results and P&L painted and the columns fitted (widths estimated; the window measures with
// its fonts).
void BM_OpenInEditor(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    const double anchor = bestOf([&] { rawQuoteRead(*fx.db, {fx.quote}); });
    measureAgainst(state, anchor, [&] {
        QuoteSheet view(*fx.db, QuoteSheet::Kind::Quote);
        view.open({fx.quote});
        benchmark::DoNotOptimize(view.sheet().rowCount());
    });
}
BENCHMARK(BM_OpenInEditor)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// A second pass over a loaded quote: "Calculate Quote".
void BM_Recalculate(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    QuoteDocument doc(*fx.db);
    doc.LoadQuote(0, fx.quote);
    const double anchor = bestOf([&] { rawQuoteRead(*fx.db, {fx.quote}); });
    measureAgainst(state, anchor, [&] {
        doc.runCalculation();
        benchmark::DoNotOptimize(doc.GetPrice(0));
    });
}
BENCHMARK(BM_Recalculate)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Storing the values: every line written back by its key in one transaction, after the check
// that the quote is still as it was loaded (another copy of the program may have changed it).
// The anchor writes the same values to the same rows with one prepared UPDATE.
void rawSave(Sql::Connection &c, const QuoteDocument &doc)
{
    sqlite3 *h = c.handle();
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "UPDATE Quote SET QuoteVariableValue=?1 WHERE QuoteID=?2", -1, &st, nullptr);
    for (const TQRecord &line : doc.Quotes[0].QuoteLines) {
        if (line.QuoteID <= 0)
            continue; // a line the document made up, not one of the file's
        if (line.HasValue)
            sqlite3_bind_double(st, 1, line.Value);
        else
            sqlite3_bind_null(st, 1);
        sqlite3_bind_int64(st, 2, line.QuoteID);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_Save(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    QuoteDocument doc(*fx.db);
    doc.LoadQuote(0, fx.quote);
    doc.runCalculation();
    // Stored once first, so that the anchor's writes leave the file as the document last saw it.
    doc.SaveQuote();
    const double anchor = bestOf([&] { rawSave(*fx.db, doc); });
    measureAgainst(state, anchor, [&] { doc.SaveQuote(); });
}
BENCHMARK(BM_Save)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void rawWorkbook(const Sheet &sheet, const QString &file)
{
    lxw_workbook *wb = workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int r = 0; r < sheet.rowCount(); ++r)
        for (int c = 0; c < sheet.columnCount(); ++c)
            if (const SheetCell *cell = sheet.cell(r, c); cell && !cell->text.isEmpty())
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cell->text.toUtf8().constData(), nullptr);
    workbook_close(wb);
}

void BM_Export(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)));
    QuoteSheet view(*fx.db, QuoteSheet::Kind::Quote);
    view.open({fx.quote});
    const Sheet &sheet = view.sheet();
    const QString file = fx.dir.filePath(QStringLiteral("out.xlsx"));
    const QString rawFile = fx.dir.filePath(QStringLiteral("raw.xlsx"));
    const double anchor = bestOf([&] { rawWorkbook(sheet, rawFile); }, 3);
    measureAgainst(state, anchor, [&] { WorkbookWriter::save(sheet, file); });
}
BENCHMARK(BM_Export)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
