#include "core/model/RateTable.h"

#include "core/app/Failure.h"
#include "core/app/Globals.h"
#include "core/app/Sql.h"

namespace RateTable {

QVector<TRateData> readRates(Sql::Connection &db, const QString &date)
{
    // Names sort by character code (BINARY), so capitals come before small letters; a name
    // given twice, or periods that overlap, list in the order they were stored.
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VariableName, VariableDescription, VariableTableID, VariableID, "
        "VariableTableDateFrom, VariableTableDateTo, VariableTableVarValue "
        "FROM Variables LEFT JOIN VariableTable ON VariableID=VariableTableVarID "
        "AND (VariableTableDateFrom<=:d) "
        "AND (VariableTableDateTo>:d OR VariableTableDateTo ISNULL OR VariableTableDateTo='') "
        "WHERE VariableType=0 ORDER BY VariableName ASC, VariableID, VariableTableID"));
    st.bind(QStringLiteral("d"), date);
    QVector<TRateData> list;
    while (st.next()) {
        TRateData r;
        r.VariableName = st.text(0);
        r.VariableDescription = st.text(1);
        r.VariableTableID = st.isNull(2) ? 0 : qint32(st.integer(2));
        r.VariableID = st.isNull(3) ? 0 : qint32(st.integer(3));
        r.DateFrom = st.text(4);
        r.DateTo = st.text(5);
        r.ValueIsNull = st.isNull(6);
        r.Value = r.ValueIsNull ? 0.0 : st.real(6);
        list.append(r);
    }
    return list;
}

namespace {

void insertPeriod(Sql::Connection &db, qint32 variableID, const QString &from, const QString &to,
                  double value)
{
    db.exec(QStringLiteral("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                           "VariableTableVarID, VariableTableVarValue) "
                           "VALUES (:from, :to, :var, :value)"),
            {{QStringLiteral("from"), from},
             {QStringLiteral("to"), to},
             {QStringLiteral("var"), variableID},
             {QStringLiteral("value"), value}});
}

} // namespace

void setValue(Sql::Connection &db, const TRateData &listed, const QString &date, double value)
{
    Sql::Transaction tr(db);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Variables WHERE VariableID=:id AND VariableType=0"),
                   {{QStringLiteral("id"), listed.VariableID}})
             .isValid())
        throw StaleWrite(StaleWrite::Subject::Rate, StaleWrite::Cause::KindChanged, listed.VariableName);
    // The window listed the rates earlier; another window may have set values since. The chain
    // is cut where it stands now, or a stale period would overlap the ones stored meanwhile.
    // The listed period counts while it is still valid on the date (it may be one of two that
    // overlap in an old file); else the first valid one.
    TRateData entry = listed;
    entry.VariableTableID = 0;
    entry.DateFrom.clear();
    entry.DateTo.clear();
    {
        Sql::Statement st = db.prepare(QStringLiteral(
            "SELECT VariableTableID, VariableTableDateFrom, VariableTableDateTo FROM VariableTable "
            "WHERE VariableTableVarID=:var AND VariableTableDateFrom<=:d "
            "AND (VariableTableDateTo>:d OR VariableTableDateTo ISNULL OR VariableTableDateTo='') "
            "ORDER BY VariableTableID"));
        st.bind(QStringLiteral("var"), listed.VariableID).bind(QStringLiteral("d"), date);
        while (st.next()) {
            const qint32 id = qint32(st.integer(0));
            if (entry.VariableTableID == 0 || id == listed.VariableTableID) {
                entry.VariableTableID = id;
                entry.DateFrom = st.text(1);
                entry.DateTo = st.text(2);
            }
            if (id == listed.VariableTableID)
                break;
        }
    }
    const QString first = GetFirstRateDate(db, entry.VariableID);
    if (entry.DateFrom.isEmpty() && entry.DateTo.isEmpty()) {
        // Nothing valid on the date: under the chain rule it lies before the earliest start
        // (or the variable has no period), so the new period runs up to that start, or stays
        // open when there is none.
        insertPeriod(db, entry.VariableID, date, first, value);
    } else if (date == entry.DateFrom) {
        db.exec(QStringLiteral("UPDATE VariableTable SET VariableTableVarValue=:value "
                               "WHERE VariableTableID=:id"),
                {{QStringLiteral("value"), value}, {QStringLiteral("id"), entry.VariableTableID}});
    } else {
        // Split: the valid period ends on the date and the new one takes over its old end.
        // Both statements commit together, so a failure never leaves a gap in the chain.
        db.exec(QStringLiteral("UPDATE VariableTable SET VariableTableDateTo=:d "
                               "WHERE VariableTableID=:id"),
                {{QStringLiteral("d"), date}, {QStringLiteral("id"), entry.VariableTableID}});
        insertPeriod(db, entry.VariableID, date, entry.DateTo, value);
    }
    tr.commit();
}

} // namespace RateTable
