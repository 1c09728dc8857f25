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
// writing nothing, when the model yields no cell or setupId is -1. Pass the same model to Init
// and SaveQuoteVariables. Everything runs on the connection the creator was made with and reads
// it afresh; nothing is cached. Inside a transaction of the caller the lines' transaction is a
// savepoint, so the caller decides whether they are kept.

#include "core/app/TIntArray.h"
#include "core/model/FormulaDecoder.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

namespace Sql {
class Connection;
}
struct TQuoteCreatorCell; // one row of the generation query, private to the generator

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

class TQuoteCreator
{
public:
    explicit TQuoteCreator(Sql::Connection &db)
        : m_db(db)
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

    // vars: table Variables by name, read once per operation.
    void getVariableList(Sql::Connection &db, const QHash<QString, TVarInfo> &vars);
    // Appends the formula's new variables; returns its variable tokens (none when it fails).
    TStringArray addVariables(qint32 model, qint32 wc, qint32 ce, const QString &formula,
                              const QHash<QString, TVarInfo> &vars);
    void loadExistingLines(Sql::Connection &db, qint32 SetupID);
    void writeLines(Sql::Connection &db, qint32 SetupID, const QVector<TQuoteCreatorCell> &rows);

    Sql::Connection &m_db;
    // Existing lines of one header as they were committed before the generation began.
    qint32 m_linesSetupID = -1;
    bool m_linesLoaded = false;
    QHash<LineKey, qint32> m_firstLine; // the lowest QuoteID per key tuple
    QSet<qint32> m_unclaimed;
    // checkDuplicate's index over VarList: centre and token.
    QSet<QPair<qint32, QString>> m_varIndex;
};
