/*
 * Generic operations on a table of named rows, which a Table describes by its table, name, key,
 * optional description column and StaleWrite subject. nameExists and isReferenced are the read
 * checks. insert, update and removeUnused each run them inside their own transaction before
 * writing, so a name taken or a use added since the window read counts. A taken name throws
 * StaleWrite with NameTaken. sortedList builds the query for listing the rows by one column.
 */
#include "core/model/NamedRows.h"

#include "core/app/Schema.h"
#include "core/app/Failure.h"

namespace NamedRows {

// An exceptKey of -1 leaves no row out. Otherwise the row with that key is ignored, so a row named
// "A" with key 7 gives false for ("A", 7): keeping its own name is not a clash.
bool nameExists(Sql::Connection &db, const Table &t, const QString &name, qint64 exceptKey)
{
    QString sql = QStringLiteral("SELECT 1 FROM ") + t.table + QStringLiteral(" WHERE ") + t.name
                  + QStringLiteral("=:name");
    QVariantMap params{{QStringLiteral("name"), name}};
    if (exceptKey != -1) {
        sql += QStringLiteral(" AND ") + t.key + QStringLiteral("<>:key");
        params.insert(QStringLiteral("key"), exceptKey);
    }
    return db.scalar(sql + QStringLiteral(" LIMIT 1"), params).isValid();
}

// Each reference is queried in turn, and the result is true when any referencing table holds a row
// whose column equals id.
bool isReferenced(Sql::Connection &db, const QVector<Reference> &refs, qint64 id)
{
    bool used = false;
    for (const Reference &r : refs) {
        const QString sql = QStringLiteral("SELECT 1 FROM ") + r.table + QStringLiteral(" WHERE ")
                            + r.column + QStringLiteral("=:id LIMIT 1");
        used = db.scalar(sql, {{QStringLiteral("id"), id}}).isValid() || used;
    }
    return used;
}

void requireFreeName(Sql::Connection &db, const Table &t, const QString &name, qint64 exceptKey)
{
    if (nameExists(db, t, name, exceptKey))
        throw StaleWrite(t.subject, StaleWrite::Cause::NameTaken, name);
}

qint64 insert(Sql::Connection &db, const Table &t, const QString &name, const QString &description,
              const QVariantMap &more)
{
    Sql::Transaction tr(db);
    // The window tested the name before; another copy may have stored it since.
    requireFreeName(db, t, name);
    QString columns = t.name;
    QString values = QStringLiteral(":name");
    QVariantMap params{{QStringLiteral("name"), name}};
    if (!t.description.isEmpty()) {
        columns += QStringLiteral(", ") + t.description;
        values += QStringLiteral(", :description");
        params.insert(QStringLiteral("description"), description);
    }
    // Extra columns come from `more`, with keys used as column names as given and bound as more0,
    // more1, … in the map's key order.
    int i = 0;
    for (auto c = more.begin(); c != more.end(); ++c, ++i) {
        const QString p = QStringLiteral("more%1").arg(i);
        columns += QStringLiteral(", ") + c.key();
        values += QStringLiteral(", :") + p;
        params.insert(p, c.value());
    }
    db.exec(QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") + columns
                + QStringLiteral(") VALUES (") + values + QStringLiteral(")"),
            params);
    // The new key is read inside the transaction, right after the INSERT, before commit.
    const qint64 id = db.lastInsertId();
    tr.commit();
    return id;
}

void update(Sql::Connection &db, const Table &t, qint64 key, const QString &shownName,
            const QString &name, const QString &description, Rename rule)
{
    Sql::Transaction tr(db);
    // Only Rename::FreeName tests the name, and it leaves out this row's own key, so an unchanged
    // name passes.
    if (rule == Rename::FreeName && nameExists(db, t, name, key))
        throw StaleWrite(t.subject, StaleWrite::Cause::NameTaken, name);
    QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.name
                  + QStringLiteral("=:name");
    QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("key"), key}};
    if (!t.description.isEmpty()) {
        sql += QStringLiteral(", ") + t.description + QStringLiteral("=:description");
        params.insert(QStringLiteral("description"), description);
    }
    sql += QStringLiteral(" WHERE ") + t.key + QStringLiteral("=:key");
    requireOneRowChanged(db.exec(sql, params), t.subject, shownName, name);
    tr.commit();
}

bool removeUnused(Sql::Connection &db, const Table &t, const QVector<Reference> &refs, qint64 key)
{
    Sql::Transaction tr(db);
    // Returns before commit, so no DELETE has been issued when any reference exists.
    if (isReferenced(db, refs, key))
        return false;
    db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + t.key
                + QStringLiteral("=:key"),
            {{QStringLiteral("key"), key}});
    tr.commit();
    return true;
}

Sql::Query sortedList(const Table &t, const QString &column, const QString &collation)
{
    // The column is spliced into the SQL text, so only a name listed by Schema::columnNames for
    // this table is accepted. Any other name gives an empty query.
    if (!Schema::columnNames(t.table).contains(column))
        return {};
    QString sql = QStringLiteral("select * from ") + t.table + QStringLiteral(" order by ") + column;
    if (!collation.isEmpty())
        sql += QStringLiteral(" COLLATE ") + collation;
    return {sql + QStringLiteral(" ASC"), {}};
}

} // namespace NamedRows
