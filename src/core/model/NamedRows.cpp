#include "core/model/NamedRows.h"

#include "core/app/Sql.h"

namespace NamedRows {

bool nameExists(const Table &t, const QString &name, qint64 exceptKey)
{
    Sql::Connection db;
    QString sql = QStringLiteral("SELECT 1 FROM ") + t.table + QStringLiteral(" WHERE ") + t.name
                  + QStringLiteral("=:name");
    QVariantMap params{{QStringLiteral("name"), name}};
    if (exceptKey != -1) {
        sql += QStringLiteral(" AND ") + t.key + QStringLiteral("<>:key");
        params.insert(QStringLiteral("key"), exceptKey);
    }
    return db.scalar(sql + QStringLiteral(" LIMIT 1"), params).isValid();
}

bool isReferenced(const QVector<Reference> &refs, qint64 id)
{
    Sql::Connection db;
    bool used = false;
    for (const Reference &r : refs) {
        const QString sql = QStringLiteral("SELECT 1 FROM ") + r.table + QStringLiteral(" WHERE ")
                            + r.column + QStringLiteral("=:id LIMIT 1");
        used = db.scalar(sql, {{QStringLiteral("id"), id}}).isValid() || used;
    }
    return used;
}

qint64 insert(const Table &t, const QString &name, const QString &description)
{
    Sql::Connection db;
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

void update(const Table &t, qint64 key, const QString &name, const QString &description)
{
    Sql::Connection db;
    QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ") + t.name
                  + QStringLiteral("=:name");
    QVariantMap params{{QStringLiteral("name"), name}, {QStringLiteral("key"), key}};
    if (!t.description.isEmpty()) {
        sql += QStringLiteral(", ") + t.description + QStringLiteral("=:description");
        params.insert(QStringLiteral("description"), description);
    }
    sql += QStringLiteral(" WHERE ") + t.key + QStringLiteral("=:key");
    if (db.exec(sql, params) != 1)
        throw Sql::Error(QStringLiteral("The row to be changed no longer exists."));
}

void remove(const Table &t, qint64 key)
{
    Sql::Connection db;
    db.exec(QStringLiteral("DELETE FROM ") + t.table + QStringLiteral(" WHERE ") + t.key
                + QStringLiteral("=:key"),
            {{QStringLiteral("key"), key}});
}

} // namespace NamedRows
