/*
 * Keeps the CostElement rows and their 1..N order consistent. append adds a row at max+1,
 * removeUnused deletes a row and shifts every later order down by one, and move swaps a row with
 * its neighbour. Each order-changing write opens a transaction, checks the stored state against
 * what the caller saw or needs, and commits only at the end, so a throw or early return writes
 * nothing. Name and reference checks go through the shared NamedRows helpers, given the table
 * description and referencing columns defined here.
 */
#include "core/model/CostElementData.h"

namespace CostElements {

const NamedRows::Table &table()
{
    // The description is built once on first use and shared by every NamedRows call below.
    static const NamedRows::Table t{QStringLiteral("CostElement"), QStringLiteral("CostElementID"),
                                    QStringLiteral("CostElementName"), QString(),
                                    StaleWrite::Subject::CostElement};
    return t;
}

const QVector<NamedRows::Reference> &references()
{
    // Each pair names a table and its column holding a cost element key; isCostExists checks all
    // three.
    static const QVector<NamedRows::Reference> refs{
        {QStringLiteral("ModelWC"), QStringLiteral("ModelWCCostElement")},
        {QStringLiteral("Quote"), QStringLiteral("QuoteCEID")},
        {QStringLiteral("CalcVariable"), QStringLiteral("CalcVarCE")}};
    return refs;
}

int maxOrder(Sql::Connection &db)
{
    // Max over an empty table is NULL, which toInt reads as 0, so the first appended element gets
    // order 1.
    return db.scalar(QStringLiteral("SELECT Max(CostElementOrder) as MaxOrder FROM CostElement")).toInt();
}

namespace {

// The element's order, or -1 when it is gone.
int orderOf(Sql::Connection &db, qint64 id)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT CostElementOrder FROM CostElement WHERE CostElementID=:id"),
                                 {{QStringLiteral("id"), id}});
    // An invalid variant, meaning no row matched, is read as the element being gone.
    return v.isValid() ? v.toInt() : -1;
}

bool move(Sql::Connection &db, const Shown &shown, int step)
{
    Sql::Transaction tr(db);
    const int o = orderOf(db, shown.id);
    // The user chose the element where the list showed it: moved meanwhile, one step from where
    // it is stored now is not the place the user meant.
    if (o == -1)
        throw StaleWrite(StaleWrite::Subject::CostElement, StaleWrite::Cause::Gone, shown.name);
    if (o != shown.order)
        throw StaleWrite(StaleWrite::Subject::CostElement, StaleWrite::Cause::Moved, shown.name);
    // With 5 elements, moving order 1 up gives 0 and moving order 5 down gives 6; both are outside
    // 1..5, so nothing is written.
    if (o + step < 1 || o + step > maxOrder(db))
        return false;
    // The neighbour takes this order first; then two rows share it, so the moved element is
    // picked by its key.
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=:curorder WHERE CostElementOrder=:other"),
            {{QStringLiteral("curorder"), o}, {QStringLiteral("other"), o + step}});
    // Moving order 3 down, for example, first sets the row at 4 to 3, then this element, found by
    // its key, to 4.
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=:neworder WHERE CostElementID=:curID"),
            {{QStringLiteral("neworder"), o + step}, {QStringLiteral("curID"), shown.id}});
    tr.commit();
    return true;
}

} // namespace

bool isNameExists(Sql::Connection &db, const QString &name)
{
    return NamedRows::nameExists(db, table(), name);
}

bool isCostExists(Sql::Connection &db, qint64 id)
{
    return NamedRows::isReferenced(db, references(), id);
}

qint64 append(Sql::Connection &db, const QString &name)
{
    Sql::Transaction tr(db);
    // The name is checked inside the transaction, so the insert sees the same state the check did.
    NamedRows::requireFreeName(db, table(), name);
    db.exec(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:order, :element)"),
            {{QStringLiteral("order"), maxOrder(db) + 1}, {QStringLiteral("element"), name}});
    const qint64 id = db.lastInsertId();
    tr.commit();
    return id;
}

bool removeUnused(Sql::Connection &db, qint64 id)
{
    Sql::Transaction tr(db);
    // The reference check runs before anything is deleted, so returning here leaves the row in
    // place.
    if (isCostExists(db, id))
        return false;
    const int o = orderOf(db, id);
    if (o == -1)
        return true;
    db.exec(QStringLiteral("DELETE FROM CostElement WHERE CostElementID=:costid"), {{QStringLiteral("costid"), id}});
    // Deleting order 2 of 4 turns orders 3 and 4 into 2 and 3, which keeps the sequence at 1..N.
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementOrder=CostElementOrder-1 WHERE CostElementOrder>:curorder"),
            {{QStringLiteral("curorder"), o}});
    tr.commit();
    return true;
}

bool moveUp(Sql::Connection &db, const Shown &shown) { return move(db, shown, -1); }
bool moveDown(Sql::Connection &db, const Shown &shown) { return move(db, shown, +1); }

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM CostElement ORDER BY CostElementOrder"), {}};
}

Sql::Query sortedList(const QString &column)
{
    // Only these two column names yield a query; names are compared with SQLite's NOCASE
    // collation.
    if (column == QLatin1String("CostElementName"))
        return NamedRows::sortedList(table(), column, QStringLiteral("NOCASE"));
    if (column == QLatin1String("CostElementOrder"))
        return NamedRows::sortedList(table(), column);
    return {};
}

LookupRows choices(Sql::Connection &db)
{
    return readLookupRows(db, QStringLiteral("SELECT CostElementID, CostElementName FROM CostElement "
                                             "ORDER BY CostElementName COLLATE NOCASE ASC"));
}

} // namespace CostElements
