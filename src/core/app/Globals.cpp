/*
 * Holds the run's settings object, which reads and writes the database and quote locations in the
 * "Locations" section of an INI file under AppConfigDir. The shared database look-ups come in two
 * forms: members of TGlobals open a fresh connection on the file named by DataBaseDir for each
 * call, while the free functions use the connection or statement cache a caller already holds.
 * Trace output goes through a logging category that stays silent by default.
 */
#include "core/app/Globals.h"

#include "core/app/IniFile.h"
#include "core/app/Sql.h"

#include <QDir>
#include <QStandardPaths>

// The category's threshold is QtWarningMsg, so the qCDebug calls in DebugLog print nothing until
// logging rules enable it.
Q_LOGGING_CATEGORY(lcTrace, "quorvane.trace", QtWarningMsg)

TGlobals Glob;

namespace {
const QString kSection = QStringLiteral("Locations");
const QString kDataBaseDir = QStringLiteral("DataBaseDir");
const QString kQuoteDir = QStringLiteral("QuoteDir");
} // namespace

QString TGlobals::iniFileName() const { return AppConfigDir + QStringLiteral("Quorvane.ini"); }

void TGlobals::ReadIni()
{
    const IniFile ini(iniFileName());
    DataBaseDir = ini.value(kSection, kDataBaseDir);
    QuoteDir = ini.value(kSection, kQuoteDir);
}

void TGlobals::WriteIni()
{
    IniFile ini(iniFileName());
    ini.setValue(kSection, kDataBaseDir, DataBaseDir);
    ini.setValue(kSection, kQuoteDir, QuoteDir);
    ini.save();
}

bool TGlobals::IsModelUsedInQuotes(qint32 ModelID) const
{
    // Each call opens its own connection to the file named by DataBaseDir.
    Sql::Connection db(DataBaseDir);
    return ::IsModelUsedInQuotes(db, ModelID);
}

QString TGlobals::GetFirstRateDate(qint32 VariableID) const
{
    Sql::Connection db(DataBaseDir);
    return ::GetFirstRateDate(db, VariableID);
}

QString TGlobals::GetModelCurrency(qint32 ModelID) const
{
    Sql::Connection db(DataBaseDir);
    return ::GetModelCurrency(db, ModelID);
}

bool IsModelUsedInQuotes(Sql::Connection &db, qint32 ModelID)
{
    // A line whose header is missing gets a null QS_Model from the LEFT JOIN, so the WHERE drops
    // it; LIMIT 1 stops at the first match.
    return db
        .scalar(QStringLiteral("SELECT 1 FROM Quote LEFT JOIN QuoteSetup ON QuoteSetupID=QS_ID "
                               "WHERE QS_Model=:id LIMIT 1"),
                {{QStringLiteral("id"), ModelID}})
        .isValid();
}

QString GetFirstRateDate(Sql::Connection &db, qint32 VariableID)
{
    return db
        .scalar(QStringLiteral("SELECT Min(VariableTableDateFrom) AS MinDate FROM VariableTable "
                               "WHERE VariableTableVarID=:id"),
                {{QStringLiteral("id"), VariableID}})
        .toString();
}

namespace {

const QString kModelCurrency = QStringLiteral("SELECT ModelCurrency FROM QuoteModel WHERE ModelID=:id");

QString readModelCurrency(Sql::Statement &st, qint32 ModelID)
{
    st.bind(QStringLiteral(":id"), ModelID);
    // No matching model leaves the statement without a row, giving an empty string.
    const QString currency = st.next() ? st.value(0).toString() : QString();
    st.reset(); // a statement kept for the next look-up holds no read meanwhile
    return currency;
}

} // namespace

QString GetModelCurrency(Sql::Connection &db, qint32 ModelID)
{
    Sql::Statement st = db.prepare(kModelCurrency);
    return readModelCurrency(st, ModelID);
}

QString GetModelCurrency(Sql::StatementCache &statements, qint32 ModelID)
{
    return readModelCurrency(statements.get(kModelCurrency), ModelID);
}

void DebugLog(const char *Text) { qCDebug(lcTrace, "%s", Text); }
void DebugLog(const QString &Text) { qCDebug(lcTrace, "%s", qUtf8Printable(Text)); }

QString defaultAppConfigDir()
{
    // GenericConfigLocation is $XDG_CONFIG_HOME (else ~/.config); the title makes it ours.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quorvane/");
    // cleanPath removes doubled and trailing slashes, e.g. "/home/u/.config//Quorvane/" becomes
    // "/home/u/.config/Quorvane", so the final slash is appended again.
    return QDir::cleanPath(dir) + QLatin1Char('/');
}
