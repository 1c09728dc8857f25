#include "core/model/CostElementData.h"

#include "core/app/Sql.h"
#include "core/model/NamedRows.h"

namespace CostElements {

namespace {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("CostElement"), QStringLiteral("CostElementID"),
                                    QStringLiteral("CostElementName"), QString()};
    return t;
}

int maxOrder(Sql::Connection &db)
{
    return db.scalar(QStringLiteral("SELECT Max(CostElementOrder) as MaxOrder FROM CostElement")).toInt();
}

// The element's order, or -1 when it is gone.
int orderOf(Sql::Connection &db, qint64 id)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CostElementOrder FROM CostElement WHERE CostElementID=:id"),
                                 {{QStringLiteral("id"), id}});
    return v.isValid() ? v.toInt() : -1;
}

bool move(qint64 id, int step)
{
    Sql::Connection db;
    Sql::Transaction tr(db);
    const int o = orderOf(db, id);
    if (o < 1 || o + step < 1 || o + step > maxOrder(db))
        return false;
    // The neighbour takes this order first; then two rows share it, so the moved element is
    // picked by its key.
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=:curorder WHERE CostElementOrder=:other"),
            {{QStringLiteral("curorder"), o}, {QStringLiteral("other"), o + step}});
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=:neworder WHERE CostElementID=:curID"),
            {{QStringLiteral("neworder"), o + step}, {QStringLiteral("curID"), id}});
    tr.commit();
    return true;
}

} // namespace

bool isNameExists(const QString &name) { return NamedRows::nameExists(table(), name); }

bool isCostExists(qint64 id)
{
    return NamedRows::isReferenced({{QStringLiteral("ModelWC"), QStringLiteral("ModelWCCostElement")},
                                    {QStringLiteral("Quote"), QStringLiteral("QuoteCEID")},
                                    {QStringLiteral("CalcVariable"), QStringLiteral("CalcVarCE")}},
                                   id);
}

int maxOrder()
{
    Sql::Connection db;
    return maxOrder(db);
}

qint64 append(const QString &name)
{
    Sql::Connection db;
    Sql::Transaction tr(db);
    db.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:order, :element)"),
            {{QStringLiteral("order"), maxOrder(db) + 1}, {QStringLiteral("element"), name}});
    const qint64 id = db.lastInsertId();
    tr.commit();
    return id;
}

void rename(qint64 id, const QString &name) { NamedRows::update(table(), id, name, QString()); }

void remove(qint64 id)
{
    Sql::Connection db;
    Sql::Transaction tr(db);
    const int o = orderOf(db, id);
    if (o == -1)
        return;
    db.exec(QStringLiteral("DELETE FROM CostElement WHERE CostElementID=:costid"), {{QStringLiteral("costid"), id}});
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementOrder>:curorder"),
            {{QStringLiteral("curorder"), o}});
    tr.commit();
}

bool moveUp(qint64 id) { return move(id, -1); }
bool moveDown(qint64 id) { return move(id, +1); }

} // namespace CostElements
