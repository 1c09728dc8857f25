#include "core/model/NamedRows.h"

#include "core/app/Schema.h"
#include "core/app/Failure.h"

namespace NamedRows {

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

qint64 insert(Sql::Connection &db, const Table &t, const QString &name, const QString &description)
{
    QString sql = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") + t.name;
    QVariantMap params{{QStringLiteral("name"), name}};
    if (!t.description.isEmpty()) {
        sql += QStringLiteral(", ") + t.description + QStringLiteral(") VALUES (:name, :description)");
        params.insert(QStringLiteral("description"), description);
    } else {
        sql += QStringLiteral(") VALUES (:name)");
    }
    db.exec(sql, params);
    return db.lastInsertId();
}

void update(Sql::Connection &db, const Table &t, qint64 key, const QString &name,
            const QString &description)
{
    QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.name
                  + QStringLiteral("=:name");
    QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("key"), key}};
    if (!t.description.isEmpty()) {
        sql += QStringLiteral(", ") + t.description + QStringLiteral("=:description");
        params.insert(QStringLiteral("description"), description);
    }
    sql += QStringLiteral(" WHERE ") + t.key + QStringLiteral("=:key");
    requireOneRowChanged(db.exec(sql, params), t.subject, name);
}

void remove(Sql::Connection &db, const Table &t, qint64 key)
{
    db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + t.key
                + QStringLiteral("=:key"),
            {{QStringLiteral("key"), key}});
}

Sql::Query sortedList(const Table &t, const QString &column, const QString &collation)
{
    if (!Schema::columnNames(t.table).contains(column))
        return {};
    QString sql = QStringLiteral("select * from ") + t.table + QStringLiteral(" order by ") + column;
    if (!collation.isEmpty())
        sql += QStringLiteral(" COLLATE ") + collation;
    return {sql + QStringLiteral(" ASC"), {}};
}

} // namespace NamedRows
