/*
 * Builds the shared wording for a database choice that is refused or not saved, and stores a
 * choice: refused() and a failed store() both end with whatStays(), and store() sets the settings
 * object before writing the settings file, restoring the previous name when that write throws a
 * Failure.
 */
#include "ui/app/DatabaseChoice.h"

#include "core/app/Failure.h"
#include "core/app/Globals.h"
#include "core/app/Sql.h"

namespace DatabaseChoice {

QString whatStays(const QString &inUse)
{
    if (inUse.isEmpty())
        return QStringLiteral("No database is open yet: choose another file, or create a new database.");
    return QStringLiteral("The database in use stays %1.").arg(Sql::shownFileName(inUse));
}

QString refused(const QString &problem, const QString &inUse)
{
    return problem + QStringLiteral("\nIt was not taken as the database. ") + whatStays(inUse);
}

void store(const QString &file, const QString &inUse)
{
    const QString previous = Glob.DataBaseDir;
    Glob.DataBaseDir = file;
    try {
        Glob.WriteIni();
    } catch (const Failure &e) {
        // The settings file was left as it was: the settings object names what it names.
        Glob.DataBaseDir = previous;
        // The rethrown Failure keeps the writer's message between the unsaved choice and what
        // stays, so one box tells what was not saved, why, and which database remains.
        throw Failure(QStringLiteral("The choice of %1 as the database was not saved: ").arg(Sql::shownFileName(file))
                      + e.message() + QLatin1Char('\n') + whatStays(inUse));
    }
}

} // namespace DatabaseChoice
