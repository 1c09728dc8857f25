// The formula engine and the quote-line generator on a synthetic model of 50 centres x 20 cells,
// each cell's formula over 5 variables (10 variables per centre). Beside the generator runs the
// ceiling it is measured against: the same number of Quote rows inserted with one prepared
// statement in one transaction. Beside Evaluate runs the same postfix lists evaluated with
// plain doubles (no rounding through 15 digits), the cost its text semantics are compared to.

#include "core/app/Globals.h"
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/model/FormulaDecoder.h"
#include "core/model/buildquote.h"
#include "Synthetic.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <sqlite3.h>

namespace {

// Builds one synthetic model in a temporary database on first use and shares it, through
// fixture(), among every benchmark of the file. Its constructor also points Glob.DataBaseDir at
// that file, and each later Sql::Connection and commitCounter() here opens that path. The formula
// benchmarks work on three prepared forms of the same 1,000 formulas (50 centres x 20 cells): as
// stored, with numbers in place of variables, and as postfix lists. The generation benchmarks
// count the Quote rows and SQLite commits of each generation. BM_SaveQuoteVariables_New stores its
// line count in the fixture for BM_InsertCeiling, which is registered after it.
constexpr int kCentres = 50;
constexpr int kCells = 20;
constexpr int kVarsPerCentre = 10;

struct Fixture
{
    QTemporaryDir dir;
    qint32 modelId = -1;
    QStringList formulas;       // as stored in the model
    QStringList valuedFormulas; // variables replaced by numbers, as the quote calculation does
    QVector<TStringArray> rpns; // postfix lists of the valued formulas
    int lines = 0;              // lines of one generated quote

    Fixture()
    {
        // Set before any connection is opened, because the generator and the other benchmarks open
        // the database through this global path.
        Glob.DataBaseDir = dir.filePath(QStringLiteral("bench.db"));
        Schema::createMissingTables(Glob.DataBaseDir);
        Sql::Connection db(Glob.DataBaseDir);
        Sql::Transaction tr(db);
        const auto add = [&db](const QString &sql, const QVariantMap &p) {
            db.exec(sql, p);
            return qint32(db.lastInsertId());
        };
        QVector<qint32> vars, ces;
        // Ten blocks of ten variables, with types alternating 0 and 1 by index. Centre w draws
        // only on block w % 10, so centres 0, 10, 20 and so on share the same ten variables.
        for (int v = 0; v < kVarsPerCentre * 10; ++v)
            vars << add(QStringLiteral("INSERT INTO Variables (VariableName, VariableDescription, "
                                       "VariableType) VALUES (:n, :n, :t)"),
                        {{QStringLiteral("n"), QStringLiteral("Var %1").arg(v)},
                         {QStringLiteral("t"), v % 2}});
        for (int c = 0; c < kCells; ++c)
            ces << add(QStringLiteral("INSERT INTO CostElement (CostElementName, CostElementOrder) "
                                      "VALUES (:n, :o)"),
                       {{QStringLiteral("n"), QStringLiteral("CE %1").arg(c)},
                        {QStringLiteral("o"), c + 1}});
        // The add lambda returns lastInsertId, so modelId is the new QuoteModel row's id.
        modelId = add(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelCurrency) VALUES "
                                     "('Bench', 'EUR')"),
                      {});
        for (int w = 0; w < kCentres; ++w) {
            const qint32 wc = add(QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)"),
                                  {{QStringLiteral("n"), QStringLiteral("Centre %1").arg(w)}});
            add(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, "
                               "ModelSWCOrder) VALUES (:m, :w, :o)"),
                {{QStringLiteral("m"), modelId}, {QStringLiteral("w"), wc},
                 {QStringLiteral("o"), w + 1}});
            // One named sum per centre, and one on the centre's first cell.
            const qint32 wsum = add(QStringLiteral("INSERT INTO Variables (VariableName, "
                                                   "VariableType) VALUES (:n, 2)"),
                                    {{QStringLiteral("n"), QStringLiteral("Sum %1").arg(w)}});
            add(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, "
                               "CalcVarCE) VALUES (:v, :m, :w, -1)"),
                {{QStringLiteral("v"), wsum}, {QStringLiteral("m"), modelId},
                 {QStringLiteral("w"), wc}});
            for (int k = 0; k < kCells; ++k) {
                QStringList v;
                for (int j = 0; j < 5; ++j)
                    v << QStringLiteral("[Var %1]").arg((w % 10) * kVarsPerCentre + (k + j) % kVarsPerCentre);
                const QString f = QStringLiteral("(%1*%2+%3)/%4-neg(%5)")
                                      .arg(v[0], v[1], v[2], v[3], v[4]);
                formulas << f;
                add(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, "
                                   "ModelWCCostElement, ModelWCFormula, ModelWCOrder, "
                                   "ModelWCisAdder) VALUES (:m, :w, :c, :f, :o, 1)"),
                    {{QStringLiteral("m"), modelId}, {QStringLiteral("w"), wc},
                     {QStringLiteral("c"), ces[k]}, {QStringLiteral("f"), f},
                     {QStringLiteral("o"), k + 1}});
                if (k == 0) {
                    const qint32 csum = add(QStringLiteral("INSERT INTO Variables (VariableName, "
                                                           "VariableType) VALUES (:n, 2)"),
                                            {{QStringLiteral("n"), QStringLiteral("Cell %1").arg(w)}});
                    add(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, "
                                       "CalcVarWC, CalcVarCE) VALUES (:v, :m, :w, :c)"),
                        {{QStringLiteral("v"), csum}, {QStringLiteral("m"), modelId},
                         {QStringLiteral("w"), wc}, {QStringLiteral("c"), ces[k]}});
                }
            }
        }
        // All setup rows are committed in one transaction before the formulas are prepared.
        tr.commit();

        const double values[] = {12.5, 3.75, 0.2, -4, 1000, 7.125, 0.03, -250.5, 42, 1.5};
        int n = 0;
        // n runs across all formulas rather than restarting per formula. Since each formula has
        // five variables, formulas alternate between values[0..4] and values[5..9]. Their divisors
        // are therefore -4 or 42, never zero.
        for (const QString &f : std::as_const(formulas)) {
            TStringArray tokens = TFormulaDecode(f).GetTokens();
            for (QString &t : tokens)
                if (t.startsWith(QLatin1Char('[')))
                    t = Numbers::formulaValue(values[n++ % 10]);
            valuedFormulas << tokens.join(QString());
            // Indexed like formulas and valuedFormulas, so the three lists stay aligned entry for
            // entry.
            rpns << TFormulaDecode(valuedFormulas.last()).ConvertToRpn();
        }
    }
};

Fixture &fixture()
{
    // A function-local static, so it is built on the first benchmark that runs, after main has set
    // the locale. Database contents left by one benchmark are seen by the next.
    static Fixture f;
    return f;
}

qint32 newHeader(Sql::Connection &db, qint32 model)
{
    // A fresh header row on each call. The headers are never deleted here, so QuoteSetup grows by
    // one per iteration of BM_SaveQuoteVariables_New.
    db.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Model, QS_Date, QS_Package) "
                           "VALUES ('Bench', :m, '2026-01-01', -1)"),
            {{QStringLiteral("m"), model}});
    return qint32(db.lastInsertId());
}

// SQLite's file change counter: one step per committed write transaction.
quint32 commitCounter()
{
    // Bytes 24 to 27 of the SQLite file header hold the file change counter, big-endian. An
    // unopenable file yields 0. The difference between two reads counts commits from any
    // connection in between.
    QFile f(Glob.DataBaseDir);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray h = f.read(28);
    return (quint32(quint8(h[24])) << 24) | (quint32(quint8(h[25])) << 16)
        | (quint32(quint8(h[26])) << 8) | quint32(quint8(h[27]));
}

void BM_CheckSyntax(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        for (const QString &formula : f.formulas)
            benchmark::DoNotOptimize(TFormulaDecode(formula).CheckSyntax());
    // Items are formulas, so the items-per-second figure is formulas checked per second.
    state.SetItemsProcessed(state.iterations() * f.formulas.size());
}
BENCHMARK(BM_CheckSyntax)->Unit(benchmark::kMicrosecond);

void BM_Evaluate(benchmark::State &state)
{
    const Fixture &f = fixture();
    // One flag for all evaluations, checked once after the loop. Any failure in any iteration
    // skips the whole benchmark.
    qint32 flag = 0;
    for (auto _ : state)
        for (const QString &formula : f.valuedFormulas)
            benchmark::DoNotOptimize(TFormulaDecode(formula).Evaluate(flag));
    if (flag != 0)
        state.SkipWithError("a formula failed");
    state.SetItemsProcessed(state.iterations() * f.valuedFormulas.size());
}
BENCHMARK(BM_Evaluate)->Unit(benchmark::kMicrosecond);

// The evaluation step alone: the engine's walk over a prepared postfix list (every step
// rounded to 15 significant digits) ...
void BM_EvaluatePostfix_Engine(benchmark::State &state)
{
    const Fixture &f = fixture();
    qint32 flag = 0;
    for (auto _ : state)
        for (const TStringArray &rpn : f.rpns)
            benchmark::DoNotOptimize(TFormulaDecode::EvaluateRpn(rpn, flag));
    state.SetItemsProcessed(state.iterations() * f.rpns.size());
}
BENCHMARK(BM_EvaluatePostfix_Engine)->Unit(benchmark::kMicrosecond);

// ... and the same lists with plain doubles: operands read the same way, no rounding.
double plainDoubles(const TStringArray &rpn)
{
    // Each operator pops b from the top and writes its result over a, so the stack shrinks by one.
    // Each number pushes one entry. At the end a well-formed list leaves its result in stack[0].
    double stack[64];
    int n = 0;
    for (const QString &t : rpn) {
        if (t.size() == 1 && TFormulaDecode::IsOperator(t)) {
            const double b = stack[--n], a = stack[n - 1];
            switch (t.at(0).unicode()) {
            case u'+': stack[n - 1] = a + b; break;
            case u'-': stack[n - 1] = a - b; break;
            case u'*': stack[n - 1] = a * b; break;
            case u'/': stack[n - 1] = a / b; break;
            // Any one-character operator other than the four above is taken as a power.
            default: stack[n - 1] = std::pow(a, b);
            }
        } else if (t.size() == 3 && TFormulaDecode::IsFunction(t)) {
            // Negation works in place on the top entry, so the depth is unchanged.
            stack[n - 1] = -stack[n - 1]; // the lists hold neg only
        } else {
            stack[n++] = *Numbers::parse(t);
        }
    }
    return stack[0];
}

void BM_EvaluatePostfix_PlainDouble(benchmark::State &state)
{
    const Fixture &f = fixture();
    for (auto _ : state)
        for (const TStringArray &rpn : f.rpns)
            benchmark::DoNotOptimize(plainDoubles(rpn));
    state.SetItemsProcessed(state.iterations() * f.rpns.size());
}
BENCHMARK(BM_EvaluatePostfix_PlainDouble)->Unit(benchmark::kMicrosecond);

void BM_checkQuoteModel(benchmark::State &state)
{
    const Fixture &f = fixture();
    Sql::Connection db(Glob.DataBaseDir);
    // Init is inside the timed loop, so every iteration loads the model afresh before it is
    // checked. The connection is opened once, outside the timing.
    for (auto _ : state) {
        TQuoteCreator qc(db);
        qc.Init(f.modelId);
        if (!qc.checkQuoteModel())
            state.SkipWithError("model incomplete");
    }
}
BENCHMARK(BM_checkQuoteModel)->Unit(benchmark::kMillisecond);

void BM_SaveQuoteVariables_New(benchmark::State &state)
{
    Fixture &f = fixture();
    Sql::Connection db(Glob.DataBaseDir);
    quint32 commits = 0;
    for (auto _ : state) {
        // Untimed: every Quote row is removed and a new header is made, so each timed generation
        // starts from an empty table rather than regenerating.
        state.PauseTiming();
        db.exec(QStringLiteral("DELETE FROM Quote"));
        const qint32 h = newHeader(db, f.modelId);
        const quint32 before = commitCounter();
        state.ResumeTiming();
        TQuoteCreator qc(db);
        qc.Init(f.modelId);
        qc.SaveQuoteVariables(h, f.modelId);
        state.PauseTiming();
        // The counter is read with timing paused, so the file reads do not count towards the
        // generation time.
        commits += commitCounter() - before;
        state.ResumeTiming();
    }
    // Quote is emptied before each generation, so the count after the last one is the line count
    // of a single quote. BM_InsertCeiling reads this value.
    f.lines = db.scalar(QStringLiteral("SELECT count(*) FROM Quote")).toInt();
    state.counters["lines"] = f.lines;
    state.counters["commits_per_generation"] = double(commits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * f.lines);
}
BENCHMARK(BM_SaveQuoteVariables_New)->Unit(benchmark::kMillisecond);

void BM_SaveQuoteVariables_Regenerate(benchmark::State &state)
{
    Fixture &f = fixture();
    Sql::Connection db(Glob.DataBaseDir);
    // Untimed first generation, so the timed loop regenerates a quote whose lines already exist.
    db.exec(QStringLiteral("DELETE FROM Quote"));
    const qint32 h = newHeader(db, f.modelId);
    {
        TQuoteCreator qc(db);
        qc.Init(f.modelId);
        qc.SaveQuoteVariables(h, f.modelId);
    }
    quint32 commits = 0;
    for (auto _ : state) {
        // As after a calculated and saved quote: totals and price carry values to reset.
        state.PauseTiming();
        db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=1 WHERE QuoteVarType>=4"));
        const quint32 before = commitCounter();
        state.ResumeTiming();
        TQuoteCreator qc(db);
        qc.Init(f.modelId);
        qc.SaveQuoteVariables(h, f.modelId);
        state.PauseTiming();
        commits += commitCounter() - before;
        state.ResumeTiming();
    }
    const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM Quote")).toInt();
    state.counters["lines"] = lines;
    state.counters["commits_per_generation"] = double(commits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_SaveQuoteVariables_Regenerate)->Unit(benchmark::kMillisecond);

// The ceiling: as many Quote rows, one prepared statement, one transaction (the generation anchor).
void BM_InsertCeiling(benchmark::State &state)
{
    Fixture &f = fixture();
    Sql::Connection db(Glob.DataBaseDir);
    // When BM_SaveQuoteVariables_New has not run in this process (for instance, when filtered
    // out), f.lines is still 0 and a fixed count is used instead.
    const int rows = f.lines > 0 ? f.lines : 1551;
    for (auto _ : state) {
        state.PauseTiming();
        db.exec(QStringLiteral("DELETE FROM Quote"));
        state.ResumeTiming();
        // Header 1 is the same in every iteration. The rows are deleted untimed before each
        // insert, so every round inserts into an empty table.
        rawQuoteInsert(db, 1, rows);
    }
    state.counters["lines"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_InsertCeiling)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before any benchmark runs, so every default-constructed QLocale uses the C locale's
    // number format.
    QLocale::setDefault(QLocale::c());
    benchmark::Initialize(&argc, argv);
    // Unknown command-line arguments end the run with status 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
