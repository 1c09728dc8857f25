// Opening a package in the bulk edit, the whole path: every quote of the package regenerated
// from its model, all quotes loaded into one document, calculated twice (the first activation
// does), the common P&L figured and painted. On synthetic packages of Q quotes of L lines each
// on one model (Synthetic.h). The anchor writes and reads the same lines the cheapest way: as
// many rows inserted with one prepared statement in one transaction (the generator's columns),
// then each quote's rows read with one prepared statement (the loading query's columns), with
// the bare C API on the same open connection. Each round times the anchor and the path in a
// pair; the phases of the path are reported apart (median milliseconds) to show where its
// time goes.
//
// Two shapes: few long quotes (L a multiple of 25: L / 24 centres of 20 cells), and many short
// ones (L below 25: one centre of L - 5 cells, 16 lines for L = 16). Opening costs in proportion
// to the lines in both: the time per line of 10,000 short quotes stays near that of 100, since
// a package's cost per quote (its block of columns, its statements) must not grow with the
// quotes before it.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/quotes/PackageData.h"
#include "core/quotes/QuoteDocument.h"
#include "core/quotes/QuoteSheet.h"
#include "core/sheet/Sheet.h"
#include "Synthetic.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Sql::Database db;
    qint32 package = 0;
    TIntArray quotes;
    qint64 lines = 0;

    Fixture(int quoteCount, int linesPerQuote)
    {
        const QString file = dir.filePath(QStringLiteral("package.db"));
        Schema::createMissingTables(file);
        db = Schema::open(file);
        Sql::Connection &c = *db;
        Sql::Transaction tr(c);
        const qint32 model = linesPerQuote < 25
            ? addSyntheticModel(c, 1, std::max(1, linesPerQuote - 5))
            : addSyntheticModel(c, std::max(1, linesPerQuote / 24));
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
        lines = c.scalar(QStringLiteral("SELECT count(*) FROM Quote")).toLongLong();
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
    const qint32 anchorHeader = -2;
    PairedRatio figures;
    std::vector<double> regenerate, load, calculate;
    qint64 lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double anchor = PairedRatio::seconds([&] {
            rawQuoteInsert(*fx.db, anchorHeader, fx.lines);
            lines = rawQuoteRead(*fx.db, fx.quotes);
        });
        rawQuoteDrop(*fx.db, anchorHeader);
        state.ResumeTiming();
        double tRegenerate = 0, tLoad = 0, tCalculate = 0;
        const double path = PairedRatio::seconds([&] {
            Packages::BulkEditQuotes quotes;
            tRegenerate = PairedRatio::seconds([&] { quotes = Packages::regenerateQuotes(*fx.db, fx.package); });
            // What the bulk edit's first activation does, in the presenter's three steps.
            QuoteSheet view(*fx.db, QuoteSheet::Kind::Package);
            tLoad = PairedRatio::seconds([&] { view.load(quotes.all); });
            tCalculate = PairedRatio::seconds([&] {
                view.calculateLoaded();
                view.finishOpening();
            });
            benchmark::DoNotOptimize(view.sheet().rowCount());
        });
        figures.add(anchor, path);
        regenerate.push_back(tRegenerate);
        load.push_back(tLoad);
        calculate.push_back(tCalculate);
    }
    const auto ms = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2] * 1e3;
    };
    state.counters["lines"] = double(lines);
    state.counters["us_per_line"] = figures.pathSeconds() * 1e6 / double(lines);
    state.counters["x_anchor"] = figures.ratio();
    state.counters["regen_ms"] = ms(regenerate);
    // Loading with the painting of the loaded lines; both calculations with their results, the
    // P&L and the column fits painted.
    state.counters["load_ms"] = ms(load);
    state.counters["calc_ms"] = ms(calculate);
}
BENCHMARK(BM_OpenPackage)
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({100, 500})
    ->Args({100, 16})
    ->Args({1000, 16})
    ->Args({10000, 16})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

BENCHMARK_MAIN();
