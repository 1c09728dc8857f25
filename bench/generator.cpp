// The quote-line generator on a large model: 2,000 centres of 20 cells, every cell
// "[Hours]*[Rate]+[Extra]" (48,001 lines a quote). Regenerating a quote whose lines exist must
// stay linear whatever the order of the centres: once in the model's order, once after the
// centres were reversed (every existing line is then claimed in the opposite order). The anchor
// is the same number of Quote rows inserted with one prepared statement in one transaction, the
// columns the generator writes; each round times the anchor and the regeneration in a pair.
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/model/buildquote.h"
#include "Synthetic.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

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

void BM_Regenerate(benchmark::State &state)
{
    Fixture &fx = fixture();
    const bool reversed = state.range(0) != 0;
    // A header that does not exist, so the anchor's rows are told apart from the quote's.
    const qint32 anchorHeader = -2;
    PairedRatio figures;
    for (auto _ : state) {
        // The quote's lines stand in the model's order; the model is generated in order or
        // reversed, then (untimed) the lines are put back in order for the next round.
        state.PauseTiming();
        fx.orderCentres(reversed);
        const double anchor = PairedRatio::seconds([&] { rawQuoteInsert(*fx.db, anchorHeader, fx.lines); });
        rawQuoteDrop(*fx.db, anchorHeader);
        state.ResumeTiming();
        TQuoteCreator creator(*fx.db);
        const double path = PairedRatio::seconds([&] {
            creator.Init(fx.model);
            creator.SaveQuoteVariables(fx.quote, fx.model);
        });
        figures.add(anchor, path);
        state.PauseTiming();
        if (reversed) {
            fx.orderCentres(false);
            creator.SaveQuoteVariables(fx.quote, fx.model);
        }
        state.ResumeTiming();
    }
    state.counters["lines"] = fx.lines;
    state.counters["x_anchor"] = figures.ratio();
    state.SetLabel(reversed ? "centres reversed" : "centres in order");
}
BENCHMARK(BM_Regenerate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

BENCHMARK_MAIN();
