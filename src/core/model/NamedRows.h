#pragma once
// Rows of a base-data table that have a key, a name and (mostly) a description: the name test,
// the in-use look-ups and the plain writes that the list windows share. Table and column names
// are fixed in code; every value is a bound parameter.

#include "core/app/Failure.h"
#include "core/app/Sql.h"

#include <QString>
#include <QVector>

namespace NamedRows {

struct Table
{
    QString table;
    QString key;
    QString name;
    QString description; // empty when the table has none
    StaleWrite::Subject subject = StaleWrite::Subject::CalcCenter; // what a refused write names
};

// A row has exactly `name` (case-sensitive). With `exceptKey` != -1 that row does not count.
bool nameExists(Sql::Connection &db, const Table &t, const QString &name, qint64 exceptKey = -1);

// A column that refers to the key of another table's row.
struct Reference
{
    QString table;
    QString column;
};
// True when any of the columns holds `id` in some row.
bool isReferenced(Sql::Connection &db, const QVector<Reference> &refs, qint64 id);

// The writes below check, inside their own transaction, what the window decided on when it last
// read the table: another copy of the program may have changed the file meanwhile. A refused
// write throws StaleWrite (naming the row as the window showed it) and writes nothing.

// Throws StaleWrite (NameTaken) when a row other than `exceptKey` has exactly `name`.
void requireFreeName(Sql::Connection &db, const Table &t, const QString &name, qint64 exceptKey = -1);
// Inserts name and description, and the columns of `more` (names fixed in code); returns the
// new key. The name must be free as stored now.
qint64 insert(Sql::Connection &db, const Table &t, const QString &name, const QString &description,
              const QVariantMap &more = {});
// Whether a rename must leave the name unique in the table.
enum class Rename { AnyName, FreeName };
// Writes name and description into row `key`, which the window showed as `shownName`. The row
// must still exist; with FreeName no other row may have the new name.
void update(Sql::Connection &db, const Table &t, qint64 key, const QString &shownName,
            const QString &name, const QString &description, Rename rule = Rename::AnyName);
// Deletes row `key` unless one of `refs` holds it, the test and the delete in one transaction, so
// that a use stored after the window's question still counts. Returns false when in use; a row
// that is gone already is no error.
bool removeUnused(Sql::Connection &db, const Table &t, const QVector<Reference> &refs, qint64 key);

// Every row of the table ordered by `column` (with `collation`, e.g. "NOCASE", when given).
// The column must be one of the table's own: any other name gives an empty query, so no text
// from elsewhere ever reaches the statement.
Sql::Query sortedList(const Table &t, const QString &column, const QString &collation = {});

} // namespace NamedRows
