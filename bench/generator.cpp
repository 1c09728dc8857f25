// The quote-line generator on a large model: 2,000 centres of 20 cells, every cell
// "[Hours]*[Rate]+[Extra]" (48,001 lines a quote). Regenerating a quote whose lines exist must
// stay linear whatever the order of the centres: once in the model's order, once after the
// centres were reversed (every existing line is then claimed in the opposite order). The anchor
// is the same number of Quote rows inserted with one prepared statement in one transaction.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/model/buildquote.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kCentres = 2000;
constexpr int kCells = 20;

struct Fixture
{
    QTemporaryDir dir;
    QString file;
    Sql::Database db;
    qint32 model = 0;
    qint32 quote = 0;
    int lines = 0;

    Fixture()
    {
        file = dir.filePath(QStringLiteral("gen.db"));
        Schema::createMissingTables(file);
        db = Schema::open(file);
        Sql::Connection &c = *db;
        Sql::Transaction tr(c);
        for (const char *v : {"Hours", "Rate", "Extra"})
            c.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES (:n, 1)"),
                   {{QStringLiteral("n"), QString::fromLatin1(v)}});
        for (int k = 1; k <= kCells; ++k)
            c.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
                   {{QStringLiteral("o"), k}, {QStringLiteral("n"), QStringLiteral("CE %1").arg(k)}});
        c.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelCurrency) VALUES ('Big', 'EUR')"), {});
        model = qint32(c.lastInsertId());
        Sql::Statement centre = c.prepare(QStringLiteral(
            "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (:m, :w, :w)"));
        Sql::Statement cell = c.prepare(QStringLiteral(
            "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
            "ModelWCOrder, ModelWCisAdder) VALUES (:m, :w, :c, '[Hours]*[Rate]+[Extra]', :c, 1)"));
        for (int w = 1; w <= kCentres; ++w) {
            c.exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)"), {{QStringLiteral("n"), QStringLiteral("W%1").arg(w)}});
            centre.bind(QStringLiteral("m"), model).bind(QStringLiteral("w"), w).run();
            for (int k = 1; k <= kCells; ++k)
                cell.bind(QStringLiteral("m"), model).bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), k).run();
        }
        c.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date, QS_Package) VALUES ('Q', :m, '2026-01-01', -1)"),
               {{QStringLiteral("m"), model}});
        quote = qint32(c.lastInsertId());
        tr.commit();
        TQuoteCreator creator(c);
        creator.Init(model);
        creator.SaveQuoteVariables(quote, model);
        lines = c.scalar(QStringLiteral("SELECT count(*) FROM Quote")).toInt();
    }

    void orderCentres(bool reversed)
    {
        db->exec(reversed ? QStringLiteral("UPDATE QuoteModelSetup SET ModelSWCOrder=:n-ModelSWCID+1")
                          : QStringLiteral("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCID+0*:n"),
                 {{QStringLiteral("n"), kCentres}});
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The same number of rows inserted the cheapest way, rolled back so the table stays as it is.
double insertCeiling(Fixture &fx)
{
    Sql::Connection &c = *fx.db;
    const auto t0 = Clock::now();
    {
        Sql::Transaction tr(c);
        Sql::Statement st = c.prepare(QStringLiteral(
            "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
            "QuoteVarType, QuoteOrder) VALUES (0, :w, :c, -1, 'CE', 3, :o)"));
        for (int i = 0; i < fx.lines; ++i)
            st.bind(QStringLiteral("w"), i / 24).bind(QStringLiteral("c"), i % 24).bind(QStringLiteral("o"), i).run();
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_Regenerate(benchmark::State &state)
{
    Fixture &fx = fixture();
    const bool reversed = state.range(0) != 0;
    double anchor = 1e30, best = 1e30;
    for (int k = 0; k < 3; ++k)
        anchor = std::min(anchor, insertCeiling(fx));
    for (auto _ : state) {
        // The quote's lines stand in the model's order; the model is generated in order or
        // reversed, then (untimed) the lines are put back in order for the next round.
        state.PauseTiming();
        fx.orderCentres(reversed);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        TQuoteCreator creator(*fx.db);
        creator.Init(fx.model);
        creator.SaveQuoteVariables(fx.quote, fx.model);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
        state.PauseTiming();
        if (reversed) {
            fx.orderCentres(false);
            creator.SaveQuoteVariables(fx.quote, fx.model);
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = fx.lines;
    state.counters["x_anchor"] = anchor / best;
    state.SetLabel(reversed ? "centres reversed" : "centres in order");
}
BENCHMARK(BM_Regenerate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

BENCHMARK_MAIN();
