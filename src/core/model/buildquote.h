#pragma once
// The quote-line generator. Create a TQuoteCreator for one task, call Init(modelId), then:
// checkQuoteModel() -> true when the model is complete (at least one centre, a cost element
// under every centre, every cell's formula passing the syntax check); ErrorList then holds one
// TQuoteErrorList per cell in model order (and one with CEID 0 / CEName "" for a centre without
// cost elements), which the structure tree and the check tree show. getVariableList() fills
// VarList with the variables the model's valid formulas use, once per centre.
// SaveQuoteVariables(setupId, modelId) writes the Quote lines of header setupId in model order
// (input lines of types -1/0/1, result lines 3, centre totals 4, the price line 5), reusing the
// header's existing lines where their keys match so typed values survive, renumbering
// QuoteOrder 1..N and deleting lines the model no longer has; all in one transaction, so an
// error (Sql::Error, thrown on) leaves the header's previous lines untouched. It returns false,
// writing nothing, when the model yields no cell or setupId is -1. The model, the header and its
// lines are read inside that transaction; a header that is gone or names another model now is
// refused (StaleWrite) with nothing written. Pass the same model to Init
// and SaveQuoteVariables. A line whose stored values are already what its generation would
// write is left alone, so regenerating an unchanged quote writes nothing but the commit.
// Inside a transaction of the caller the lines' transaction is a savepoint, so the caller
// decides whether they are kept.
//
// On its own a creator reads the database afresh for every operation. Creators that share a
// TQuoteCreatorCache (several quotes regenerated in one transaction of the caller) read, check
// and lay out each model once, read table Variables once and prepare each statement once; only
// what depends on the quote itself (its existing lines) is read for every quote.

#include "core/app/TIntArray.h"
#include "core/model/FormulaDecoder.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

namespace Sql {
class Connection;
}
struct TQuoteCreatorPlan; // the lines a model generates, private to the generator

// The check result of one model cell.
struct TQuoteErrorList
{
    bool IsError = false;
    qint32 ErrorKind = 0; // 1 when IsError
    QString WCName;
    qint32 WCID = 0;
    QString CEName; // empty for a centre without cost elements
    qint32 CEID = 0; // 0 for a centre without cost elements
};

// What creators share within one transaction of the caller, who keeps it no longer than the
// models and table Variables cannot change. Bound to the connection it was made with.
class TQuoteCreatorCache
{
public:
    explicit TQuoteCreatorCache(Sql::Connection &db);
    ~TQuoteCreatorCache();
    TQuoteCreatorCache(const TQuoteCreatorCache &) = delete;
    TQuoteCreatorCache &operator=(const TQuoteCreatorCache &) = delete;

private:
    friend class TQuoteCreator;
    struct Data;
    std::unique_ptr<Data> d;
};

class TQuoteCreator
{
public:
    explicit TQuoteCreator(Sql::Connection &db, TQuoteCreatorCache *shared = nullptr)
        : m_db(db)
        , m_shared(shared)
    {
    }

    qint32 ModelID = -1;
    // During SaveQuoteVariables: the header's lines that no generated line has claimed yet.
    TIntArray ExistingQuoteIDs;
    QVector<TQuoteErrorList> ErrorList;
    QVector<TVariables> VarList;

    void Init(qint32 ModelID);
    bool checkQuoteModel();
    void getVariableList();
    bool checkDuplicate(qint32 WCID, const QString &Token);
    bool SaveQuoteVariables(qint32 SetupID, qint32 ModelID);
    // The QuoteID of the unclaimed existing line with these keys, now claimed; -1 when none.
    // Only the header's first line with the keys (in QuoteID order) can ever match.
    qint32 isLineExists(qint32 SetupID, qint32 WCID, qint32 CEID, qint32 QuoteVariable);

private:
    struct LineKey
    {
        qint64 wc, ce, var;
        friend bool operator==(const LineKey &a, const LineKey &b)
        {
            return a.wc == b.wc && a.ce == b.ce && a.var == b.var;
        }
        friend size_t qHash(const LineKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.wc, k.ce, k.var);
        }
    };
    // An existing line: its id and the stored values a regeneration may overwrite, each empty
    // when the column holds anything but what an UPDATE would leave there (NULL, another type).
    struct StoredLine
    {
        qint32 id = -1;
        std::optional<LineKey> key; // none when a key column is NULL
        std::optional<QByteArray> name; // in UTF-8, compared with what would be written
        bool valueNull = false;
        std::optional<qint64> type, adder, order;
        bool claimed = false;
    };

    // The shared cache, or a fresh one for this operation alone.
    template<class F>
    auto withCache(F &&f);
    void loadExistingLines(TQuoteCreatorCache::Data &c, qint32 SetupID);
    // Claims the unclaimed first line of these keys; null when there is none.
    const StoredLine *claim(const LineKey &key);
    // The header is stored and names the model its lines are generated from; else StaleWrite.
    void requireHeader(TQuoteCreatorCache::Data &c, qint32 SetupID, qint32 modelId);
    // In the caller's transaction.
    void writeLines(TQuoteCreatorCache::Data &c, qint32 SetupID, const TQuoteCreatorPlan &plan);

    Sql::Connection &m_db;
    TQuoteCreatorCache *m_shared = nullptr;
    // Existing lines of one header as they were committed before the generation began, in
    // QuoteID order.
    qint32 m_linesSetupID = -1;
    bool m_linesLoaded = false;
    QVector<StoredLine> m_lines;
    QHash<LineKey, qsizetype> m_firstLine; // the lowest QuoteID per key tuple
    // checkDuplicate's index over VarList: centre and token.
    QSet<QPair<qint32, QString>> m_varIndex;
};
