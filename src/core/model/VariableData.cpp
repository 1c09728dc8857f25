/*
 * Reads and writes rows of Variables, and leaves the name test and the plain insert to NamedRows.
 * A variable counts as in use when a ModelWC formula holds its name in square brackets. So update
 * and removeUnused check the name as stored now, inside their own transaction, before writing. The
 * list functions read the rows a window shows, and typeText turns a stored type into the text
 * shown beside it.
 */
#include "core/model/VariableData.h"

#include "core/app/Failure.h"
#include "core/common/Numbers.h"

#include <QVariant>

namespace Variables {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("Variables"), QStringLiteral("VariableID"),
                                    QStringLiteral("VariableName"), QStringLiteral("VariableDescription"),
                                    StaleWrite::Subject::Variable};
    return t;
}

bool isNameExists(Sql::Connection &db, const QString &name)
{
    return NamedRows::nameExists(db, table(), name);
}

bool isVariableNameUsed(Sql::Connection &db, const QString &name)
{
    // Matches any formula containing the name in square brackets: name Labour matches
    // "[Labour]*1.2". LIMIT 1 stops at the first match.
    return db.scalar(QStringLiteral("SELECT 1 FROM ModelWC WHERE ModelWCFormula like :pattern LIMIT 1"),
                     {{QStringLiteral("pattern"), QStringLiteral("%[") + name + QStringLiteral("]%")}})
        .isValid();
}

qint64 insert(Sql::Connection &db, const QString &name, const QString &description, int type)
{
    return NamedRows::insert(db, table(), name, description, {{QStringLiteral("VariableType"), type}});
}

void update(Sql::Connection &db, qint64 id, const QString &shownName, const QString &name,
            const QString &description, const QVariant &type)
{
    Sql::Transaction tr(db);
    const QVector<QVariantList> stored = db.rows(
        QStringLiteral("SELECT VariableName, VariableType IS :type FROM Variables WHERE VariableID=:id"),
        {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
    if (stored.isEmpty())
        throw StaleWrite(StaleWrite::Subject::Variable, StaleWrite::Cause::Gone, shownName, {}, name);
    // Formulas name the variable by its stored name, which another copy may have changed (and
    // used) since the window loaded it: the in-use test looks at what is stored now.
    const QString storedName = stored.first().value(0).toString();
    const bool retyped = stored.first().value(1).toInt() == 0;
    // Renaming or retyping a variable that a formula names is refused, while a change of
    // description alone always passes. Type 0 to 1 for a variable used in "[Rate1]*2" throws
    // InUse.
    if ((name != storedName || retyped) && isVariableNameUsed(db, storedName))
        throw StaleWrite(StaleWrite::Subject::Variable, StaleWrite::Cause::InUse, shownName, storedName, name);
    db.exec(QStringLiteral("UPDATE Variables SET VariableName=:name, VariableDescription=:description, VariableType=:type WHERE VariableID=:id"),
            {{QStringLiteral("name"), name}, {QStringLiteral("description"), description},
             {QStringLiteral("type"), type}, {QStringLiteral("id"), id}});
    tr.commit();
}

bool removeUnused(Sql::Connection &db, qint64 id)
{
    Sql::Transaction tr(db);
    const QVariant name = db.scalar(QStringLiteral("SELECT VariableName FROM Variables WHERE VariableID=:id"),
                                    {{QStringLiteral("id"), id}});
    // A row that is already gone counts as removed, not as an error.
    if (!name.isValid())
        return true;
    // Returns before commit, so nothing is deleted.
    if (isVariableNameUsed(db, name.toString()))
        return false;
    db.exec(QStringLiteral("DELETE FROM Variables WHERE VariableID=:id"), {{QStringLiteral("id"), id}});
    tr.commit();
    return true;
}

Sql::Query listQuery()
{
    // Type 2 rows are named sums and stay out; a NULL type also fails this test.
    return {QStringLiteral("SELECT * FROM Variables WHERE VariableType<2 "
                           "ORDER BY VariableName COLLATE NOCASE ASC"),
            {}};
}

QVector<Listed> ofType(Sql::Connection &db, int type)
{
    QVector<Listed> list;
    for (const QVariantList &r : db.rows(QStringLiteral("SELECT VariableName, VariableDescription FROM Variables "
                                                        "WHERE VariableType=:type ORDER BY VariableName ASC"),
                                         {{QStringLiteral("type"), type}}))
        list.append({r.value(0).toString(), r.value(1).toString()});
    return list;
}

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
    // Other numbers go through Numbers::general, for example 2. Text that is no number comes back
    // as stored.
    return ok ? Numbers::general(v) : type.toString();
}

} // namespace Variables
