#pragma once
// The synthetic costing data the benchmarks work on: 20 cost elements; the variables Hours
// (manual), Rate and Extra (rate tables with a period for every year from 2000 to 2029); and a
// model "M" in EUR of `centres` centres with `cells` cells each (20 unless given, at most one
// per cost element), every cell "[Hours]*[Rate]+[Extra]" counted into the price. A quote on it
// has cells + 4 lines a centre (24 with 20 cells) and a price line.

#include "core/app/Sql.h"
#include "core/quotes/QuoteDocument.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QVector>
#include <algorithm>
#include <chrono>
#include <vector>

inline qint32 addSyntheticModel(Sql::Connection &c, int centres, int cells = 20)
{
    for (int k = 1; k <= 20; ++k)
        c.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
               {{QStringLiteral("o"), k}, {QStringLiteral("n"), QStringLiteral("CE %1").arg(k)}});
    c.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Hours', 1)"), {});
    c.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Rate', 0)"), {});
    c.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Extra', 0)"), {});
    for (int v = 2; v <= 3; ++v)
        for (int y = 2000; y < 2030; ++y)
            c.exec(QStringLiteral("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                                  "VariableTableVarID, VariableTableVarValue) VALUES (:f, :t, :v, :x)"),
                   {{QStringLiteral("f"), QStringLiteral("%1-01-01").arg(y)},
                    {QStringLiteral("t"), QStringLiteral("%1-01-01").arg(y + 1)},
                    {QStringLiteral("v"), v}, {QStringLiteral("x"), 1.5 * y}});
    c.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelCurrency) VALUES ('M', 'EUR')"), {});
    const qint32 model = qint32(c.lastInsertId());
    Sql::Statement centre = c.prepare(QStringLiteral(
        "INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) VALUES (:m, :w, :w)"));
    Sql::Statement cell = c.prepare(QStringLiteral(
        "INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
        "ModelWCOrder, ModelWCisAdder) VALUES (:m, :w, :c, '[Hours]*[Rate]+[Extra]', :c, 1)"));
    for (int w = 1; w <= centres; ++w) {
        centre.bind(QStringLiteral("m"), model).bind(QStringLiteral("w"), w).run();
        for (int k = 1; k <= cells; ++k)
            cell.bind(QStringLiteral("m"), model).bind(QStringLiteral("w"), w).bind(QStringLiteral("c"), k).run();
    }
    return model;
}

// The anchor of the loading figures: the rows a quote document reads for these quotes, read
// with the bare SQLite API on the same, already open, connection: the document's own query,
// each column fetched as the document takes it (the header's name and date from the first row,
// the formula only of formula lines). Returns the rows read.
inline qint64 rawQuoteRead(Sql::Connection &c, const QVector<qint32> &quotes)
{
    enum { Name, Date, Model, QuoteID, WCID, CEID, Variable, VariableName, Value, Type, Adder, Formula };
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QuoteDocument::loadQueryText().toUtf8();
    sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    qint64 rows = 0, sum = 0;
    auto text = [&](int col) {
        sum += sqlite3_column_text(st, col) != nullptr;
        sum += sqlite3_column_bytes(st, col);
    };
    for (const qint32 q : quotes) {
        sqlite3_reset(st);
        sqlite3_bind_int(st, 1, q);
        bool first = true;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rows;
            if (first) {
                text(Name);
                text(Date);
                sum += sqlite3_column_int64(st, Model);
                first = false;
            }
            for (int col : {QuoteID, WCID, CEID, Variable, Adder})
                sum += sqlite3_column_int64(st, col);
            text(VariableName);
            const sqlite3_int64 type = sqlite3_column_int64(st, Type);
            if (type == 3)
                text(Formula);
            if (sqlite3_column_type(st, Value) != SQLITE_NULL)
                sum += sqlite3_int64(sqlite3_column_double(st, Value));
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return rows;
}

// The anchor of the generation figures: `rows` lines of header `setupId` inserted with one
// prepared statement in one committed transaction, every column the generator writes bound as
// it binds them. rawQuoteDrop takes them out again, outside the timing.
inline void rawQuoteInsert(Sql::Connection &c, qint32 setupId, qint64 rows)
{
    sqlite3 *h = c.handle();
    sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
                       "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, "
                       "QuoteOrder) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9)",
                       -1, &st, nullptr);
    QVector<QByteArray> names;
    for (int k = 0; k < 24; ++k)
        names.append(QStringLiteral("CE %1").arg(k).toUtf8());
    for (qint64 i = 0; i < rows; ++i) {
        const QByteArray &name = names[i % 24];
        sqlite3_bind_int(st, 1, setupId);
        sqlite3_bind_int64(st, 2, i / 24);
        sqlite3_bind_int64(st, 3, i % 24);
        sqlite3_bind_int(st, 4, -1);
        sqlite3_bind_text(st, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_null(st, 6);
        sqlite3_bind_int(st, 7, 3);
        sqlite3_bind_int(st, 8, 1);
        sqlite3_bind_int64(st, 9, i + 1);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

inline void rawQuoteDrop(Sql::Connection &c, qint32 setupId)
{
    c.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteSetupID=:s"), {{QStringLiteral("s"), setupId}});
}

// Paired runs: every round times the anchor and then the path, and the figure is the median of
// the rounds' ratios, so that a machine busy with something else slows both sides of a pair.
class PairedRatio
{
public:
    template<class F>
    static double seconds(F f)
    {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    void add(double anchorSeconds, double pathSeconds)
    {
        m_ratios.push_back(anchorSeconds / pathSeconds);
        m_paths.push_back(pathSeconds);
    }
    // The anchor's time over the path's: 0.5 means the path takes twice as long.
    double ratio() const { return median(m_ratios); }
    double pathSeconds() const { return median(m_paths); }

private:
    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::vector<double> m_ratios, m_paths;
};
