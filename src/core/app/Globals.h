#pragma once
// The settings object of the whole run and the few routines every subsystem shares.

#include <QLoggingCategory>
#include <QString>

namespace Sql {
class Connection;
class StatementCache;
}

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

class TGlobals
{
public:
    TGlobals() = default;
    virtual ~TGlobals() = default;

    QString DataBaseDir; // full file name of the database in use (a file, despite the name)
    QString QuoteDir;    // kept in the settings file, used by nothing else
    QString AppConfigDir; // per-user configuration folder, ending with '/'

    // The settings file: AppConfigDir + "Quorvane.ini".
    QString iniFileName() const;
    void ReadIni();
    // Writes both keys and flushes; creates the folders first. Throws on failure.
    void WriteIni();

    // The shared look-ups below, on the file of DataBaseDir: for callers that hold no
    // connection. Everything else runs them on the connection it was handed.
    bool IsModelUsedInQuotes(qint32 ModelID) const;
    QString GetFirstRateDate(qint32 VariableID) const;
    QString GetModelCurrency(qint32 ModelID) const;
};

// True when at least one quote line belongs to a quote header of the model; a header without
// lines does not count. The model's structure may no longer change then.
bool IsModelUsedInQuotes(Sql::Connection &db, qint32 ModelID);
// The earliest start of the variable's rate periods; empty when it has none.
QString GetFirstRateDate(Sql::Connection &db, qint32 VariableID);
// The model's currency code; empty when there is no such model.
QString GetModelCurrency(Sql::Connection &db, qint32 ModelID);
// The same through statements kept for many look-ups (one per quote of a package).
QString GetModelCurrency(Sql::StatementCache &statements, qint32 ModelID);

extern TGlobals Glob;

// Trace lines for a debugger; off unless the "quorvane.trace" logging category is enabled.
void DebugLog(const char *Text);
void DebugLog(const QString &Text);

// The per-user configuration folder for the application title, ending with '/'.
QString defaultAppConfigDir();
