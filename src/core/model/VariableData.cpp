#include "core/model/VariableData.h"

#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/model/NamedRows.h"

#include <QVariant>

namespace Variables {

namespace {
const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("Variables"), QStringLiteral("VariableID"),
                                    QStringLiteral("VariableName"), QStringLiteral("VariableDescription")};
    return t;
}
} // namespace

bool isNameExists(const QString &name) { return NamedRows::nameExists(table(), name); }

bool isVariableNameUsed(const QString &name)
{
    Sql::Connection db;
    return db.scalar(QStringLiteral("SELECT 1 FROM ModelWC WHERE ModelWCFormula like :pattern LIMIT 1"),
                     {{QStringLiteral("pattern"), QStringLiteral("%[") + name + QStringLiteral("]%")}})
        .isValid();
}

qint64 insert(const QString &name, const QString &description, int type)
{
    Sql::Connection db;
    db.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableDescription, VariableType) VALUES (:name, :description, :type)"),
            {{QStringLiteral("name"), name}, {QStringLiteral("description"), description}, {QStringLiteral("type"), type}});
    return db.lastInsertId();
}

void update(qint64 id, const QString &name, const QString &description, const QVariant &type)
{
    Sql::Connection db;
    const int n = db.exec(
        QStringLiteral("UPDATE Variables SET VariableName=:name, VariableDescription=:description, VariableType=:type WHERE VariableID=:id"),
        {{QStringLiteral("name"), name}, {QStringLiteral("description"), description},
         {QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
    if (n != 1)
        throw Sql::Error(QStringLiteral("The row to be changed no longer exists."));
}

void remove(qint64 id) { NamedRows::remove(table(), id); }

QString typeText(const QVariant &type)
{
    if (type.isNull() || !type.isValid())
        return QString();
    bool ok = false;
    const double v = type.toDouble(&ok);
    if (ok && v == 0)
        return QStringLiteral("Rate Table");
    if (ok && v == 1)
        return QStringLiteral("Manual Entry");
    return ok ? Numbers::general(v) : type.toString();
}

} // namespace Variables
