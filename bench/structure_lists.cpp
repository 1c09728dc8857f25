// The lists of the structure window ("Quote Model Setup") at 1,000, 2,000, 4,000 and 8,000
// centres. Two models share the centres, each holding every other one in a shuffled order, two
// cells a centre; the window shows model 1. Each size's fastest round is reported against that of
// the size before it (x_previous, about 2 when a list grows with its rows, 4 when with their square; the sort is
// part of it) and against an anchor measured in the same round: every centre read and sorted by
// name with the bare SQLite API, the same rows and sort without the model. steps_x_previous is
// the same ratio for the work SQLite does (its virtual-machine steps, the sort's comparisons
// not counted): exact, where the times suffer from whatever else the machine is doing.
//
//   BM_CentresNotInModel  the centres that can still be inserted (reloaded after every insert
//                         and delete, and on every choice of the model)
//   BM_StructureReload    what a model choice or an insert, move or delete reads afterwards:
//                         the tree's rows with their check, the highest position, that list
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/model/ModelStructure.h"
#include "core/model/buildquote.h"
#include "Synthetic.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr qint32 kModel = 1;

struct Fixture
{
    QTemporaryDir dir;
    Sql::Database db;

    explicit Fixture(int centres)
    {
        const QString file = dir.filePath(QStringLiteral("structure.db"));
        Schema::createMissingTables(file);
        db = Schema::open(file);
        Sql::Connection &c = *db;
        Sql::Transaction tr(c);
        for (int k = 1; k <= 2; ++k)
            c.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
                   {{QStringLiteral("o"), k}, {QStringLiteral("n"), QStringLiteral("CE %1").arg(k)}});
        c.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Hours', 1)"), {});
        for (const char *m : {"M", "N"})
            c.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelVersion, ModelCurrency) VALUES (:n, 1, 'EUR')"),
                   {{QStringLiteral("n"), QString::fromLatin1(m)}});
        // A fixed permutation (7919 is prime): names, keys and positions all in different orders.
        QVector<int> order(centres);
        for (int i = 0; i < centres; ++i)
            order[i] = int((qint64(i) * 7919) % centres) + 1;
        Sql::Statement wc = c.prepare(QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, :d)"));
        for (int i = 0; i < centres; ++i)
            wc.bind(QStringLiteral("n"), QStringLiteral("Centre %1").arg(order[i], 5, 10, QLatin1Char('0')))
                .bind(QStringLiteral("d"), QStringLiteral("description %1").arg(i))
                .run();
        Sql::Statement centre = c.prepare(QStringLiteral(
            "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (:m, :w, :p)"));
        Sql::Statement cell = c.prepare(QStringLiteral(
            "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
            "ModelWCOrder, ModelWCisAdder) VALUES (:m, :w, :c, '[Hours]*2', :c, 1)"));
        int pos[3] = {0, 0, 0};
        for (int i = 0; i < centres; ++i) {
            const int w = order[(i * 31) % centres]; // 31 divides none of the sizes
            const int m = 1 + w % 2;
            centre.bind(QStringLiteral("m"), m).bind(QStringLiteral("w"), w).bind(QStringLiteral("p"), ++pos[m]).run();
            for (int k = 1; k <= 2; ++k)
                cell.bind(QStringLiteral("m"), m).bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), k).run();
        }
        tr.commit();
    }
};

Fixture &fixture(int centres)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto &f = fixtures[centres];
    if (!f)
        f = std::make_unique<Fixture>(centres);
    return *f;
}

// Every centre read and sorted by name on the same connection, with the bare API.
qint64 rawCentres(Sql::Connection &c)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(c.handle(),
                       "SELECT WC_ID, WC_Name || ' : ' || WC_Description FROM WC "
                       "ORDER BY WC_Name COLLATE NOCASE ASC",
                       -1, &st, nullptr);
    qint64 rows = 0, sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_bytes(st, 1);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// Each size's figures, per benchmark, for the ratios to the size before.
struct SizeFigures
{
    double fastest = 0; // on a busy machine other work only adds time: the list's own cost
    double steps = 0;
};
std::map<std::pair<std::string, int>, SizeFigures> &figuresOfSizes()
{
    static std::map<std::pair<std::string, int>, SizeFigures> m;
    return m;
}

template<class F>
void run(benchmark::State &state, const char *name, F read)
{
    const int centres = int(state.range(0));
    Fixture &fx = fixture(centres);
    PairedRatio figures;
    qint64 rows = 0;
    double best = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double anchor = PairedRatio::seconds([&] { rawCentres(*fx.db); });
        state.ResumeTiming();
        const double path = PairedRatio::seconds([&] { rows = read(*fx.db); });
        figures.add(anchor, path);
        best = best == 0 ? path : std::min(best, path);
    }
    const SizeFigures size{best, fx.db->engineSteps([&] { read(*fx.db); })};
    figuresOfSizes()[{name, centres}] = size;
    state.counters["rows"] = double(rows);
    state.counters["ms_median"] = figures.pathSeconds() * 1e3;
    state.counters["ms_fastest"] = best * 1e3;
    state.counters["x_anchor"] = figures.ratio();
    if (const auto it = figuresOfSizes().find({name, centres / 2}); it != figuresOfSizes().end()) {
        state.counters["x_previous"] = best / it->second.fastest;
        state.counters["steps_x_previous"] = size.steps / it->second.steps;
    }
}

void BM_CentresNotInModel(benchmark::State &state)
{
    run(state, "notInModel", [](Sql::Connection &c) {
        return qint64(ModelStructure::centresNotInModel(c, kModel).size());
    });
}

void BM_StructureReload(benchmark::State &state)
{
    run(state, "reload", [](Sql::Connection &c) {
        TQuoteCreator creator(c);
        creator.Init(kModel);
        creator.checkQuoteModel();
        benchmark::DoNotOptimize(ModelStructure::maxCentrePosition(c, kModel));
        return qint64(creator.ErrorList.size() + ModelStructure::centresNotInModel(c, kModel).size());
    });
}

// Sizes run in this order, so each finds the one before it.
BENCHMARK(BM_CentresNotInModel)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_StructureReload)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

BENCHMARK_MAIN();
