// Opening a package in the bulk edit, the whole path: every quote of the package regenerated
// from its model, all quotes loaded into one document, calculated twice (the first activation
// does), the common P&L figured and painted. On synthetic packages of Q quotes of L lines each
// on one model (Synthetic.h). The anchor is the raw
// read of the same rows: each quote's loading query stepped with the bare C API on the same
// open connection.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/quotes/PackageData.h"
#include "core/quotes/QuoteDocument.h"
#include "core/quotes/QuoteSheet.h"
#include "core/sheet/Sheet.h"
#include "Synthetic.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <sqlite3.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture
{
    QTemporaryDir dir;
    Sql::Database db;
    qint32 package = 0;
    TIntArray quotes;

    Fixture(int quoteCount, int linesPerQuote)
    {
        const QString file = dir.filePath(QStringLiteral("package.db"));
        Schema::createMissingTables(file);
        db = Schema::open(file);
        Sql::Connection &c = *db;
        Sql::Transaction tr(c);
        const qint32 model = addSyntheticModel(c, std::max(1, linesPerQuote / 24));
        c.exec(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES ('P', '')"), {});
        package = qint32(c.lastInsertId());
        for (int q = 0; q < quoteCount; ++q) {
            c.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date, QS_Package) "
                                  "VALUES (:n, :m, '2020-06-01', :p)"),
                   {{QStringLiteral("n"), QStringLiteral("Q%1").arg(q)}, {QStringLiteral("m"), model},
                    {QStringLiteral("p"), package}});
            quotes.append(qint32(c.lastInsertId()));
        }
        tr.commit();
        // The quotes have their lines, with the manual values typed, before the package is opened.
        Packages::regenerateQuotes(c, package);
        c.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=2.5 WHERE QuoteVarType=1"));
    }
};

Fixture &fixture(int quotes, int lines)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Fixture>> all;
    auto &f = all[{quotes, lines}];
    if (!f)
        f = std::make_unique<Fixture>(quotes, lines);
    return *f;
}

void BM_OpenPackage(benchmark::State &state)
{
    Fixture &fx = fixture(int(state.range(0)), int(state.range(1)));
    double anchor = 1e30, best = 1e30;
    qint64 lines = 0;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        lines = rawQuoteRead(*fx.db, fx.quotes);
        anchor = std::min(anchor, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const Packages::BulkEditQuotes quotes = Packages::regenerateQuotes(*fx.db, fx.package);
        Sheet sheet;
        Sheet::Batch batch(sheet);
        QuoteDocument doc(*fx.db);
        for (int q = 0; q < quotes.all.size(); ++q) {
            QuoteSheet::writeHeaderRow(sheet, q, false);
            doc.LoadQuote(q, quotes.all[q]);
            QuoteSheet::writeLoadedQuote(sheet, doc, q);
        }
        const int pnlRow = sheet.rowCount() + 3;
        for (int pass = 0; pass < 2; ++pass) {
            doc.runCalculation();
            QuoteSheet::writeResults(sheet, doc);
            if (doc.AllPricesOk)
                QuoteSheet::writePnL(sheet, doc, doc.pnlFigures(), {pnlRow});
        }
        benchmark::DoNotOptimize(sheet.rowCount());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["lines"] = double(lines);
    state.counters["us_per_line"] = best * 1e6 / double(lines);
    state.counters["x_anchor"] = anchor / best;
    state.counters["anchor_ms"] = anchor * 1e3;
}
BENCHMARK(BM_OpenPackage)
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({100, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
