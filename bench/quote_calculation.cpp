// Loading and calculating a large quote, and exporting its sheet, on a synthetic database:
// `centres` centres of 20 cells each, every cell "[Hours]*[Rate]+[Extra]" with one manual and
// two rate lines per centre.
#include "core/app/Globals.h"
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/quotes/QuoteCalculation.h"
#include "core/sheet/WorkbookWriter.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    qint32 quote = 0;

    explicit Fixture(int centres)
    {
        Glob.DataBaseDir = dir.filePath(QStringLiteral("bench.db"));
        Schema::createMissingTables(Glob.DataBaseDir);
        Sql::Connection db(Glob.DataBaseDir);
        Sql::Transaction tr(db);
        const int cells = 20;
        for (int k = 1; k <= cells; ++k)
            db.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
                    {{QStringLiteral("o"), k}, {QStringLiteral("n"), QStringLiteral("CE %1").arg(k)}});
        db.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Hours', 1)"), {});
        db.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Rate', 0)"), {});
        db.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Extra', 0)"), {});
        for (int v = 2; v <= 3; ++v)
            for (int y = 2000; y < 2030; ++y)
                db.exec(QStringLiteral("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                                       "VariableTableVarID, VariableTableVarValue) VALUES (:f, :t, :v, :x)"),
                        {{QStringLiteral("f"), QStringLiteral("%1-01-01").arg(y)},
                         {QStringLiteral("t"), QStringLiteral("%1-01-01").arg(y + 1)},
                         {QStringLiteral("v"), v}, {QStringLiteral("x"), 1.5 * y}});
        db.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelCurrency) VALUES ('M', 'EUR')"), {});
        db.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date) VALUES ('Q', 1, '2020-06-01')"), {});
        quote = qint32(db.lastInsertId());
        Sql::Statement cell = db.prepare(QStringLiteral(
            "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
            "ModelWCOrder, ModelWCisAdder) VALUES (1, :w, :c, '[Hours]*[Rate]+[Extra]', :c, 1)"));
        Sql::Statement line = db.prepare(QStringLiteral(
            "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
            "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOrder) VALUES (:q, :w, :c, :v, :n, :x, :t, :a, :o)"));
        int order = 0;
        auto add = [&](int w, int c, int v, const QString &n, const QVariant &x, int t, bool a) {
            line.bind(QStringLiteral("q"), quote).bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), c)
                .bind(QStringLiteral("v"), v).bind(QStringLiteral("n"), n).bind(QStringLiteral("x"), x)
                .bind(QStringLiteral("t"), t).bind(QStringLiteral("a"), a ? 1 : 0)
                .bind(QStringLiteral("o"), ++order);
            line.run();
        };
        for (int w = 1; w <= centres; ++w) {
            add(w, 1, 1, QStringLiteral("Hours"), 2.5, 1, false);
            add(w, 1, 2, QStringLiteral("Rate"), QVariant(), 0, false);
            add(w, 1, 3, QStringLiteral("Extra"), QVariant(), 0, false);
            for (int c = 1; c <= cells; ++c) {
                cell.bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), c);
                cell.run();
                add(w, c, -1, QStringLiteral("CE %1").arg(c), QVariant(), 3, true);
            }
            add(w, -1, -1, QStringLiteral("WC %1 Total").arg(w), QVariant(), 4, false);
        }
        add(-1, -1, -1, QStringLiteral("Price"), QVariant(), 5, false);
        tr.commit();
    }
};

void BM_LoadAndCalculate(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    Sql::Connection db(Glob.DataBaseDir);
    for (auto _ : state) {
        Sheet sheet;
        QuoteCalculation calc(db, sheet, {});
        calc.LoadQuote(0, fx.quote);
        calc.runCalculation();
        benchmark::DoNotOptimize(calc.GetPrice(0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 24);
}
BENCHMARK(BM_LoadAndCalculate)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_Export(benchmark::State &state)
{
    Fixture fx(int(state.range(0)));
    Sql::Connection db(Glob.DataBaseDir);
    Sheet sheet;
    QuoteCalculation calc(db, sheet, {});
    calc.SetupHeaderRow(0, true);
    calc.LoadQuote(0, fx.quote);
    calc.runCalculation();
    const QString file = fx.dir.filePath(QStringLiteral("out.xlsx"));
    for (auto _ : state)
        WorkbookWriter::save(sheet, file);
}
BENCHMARK(BM_Export)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
