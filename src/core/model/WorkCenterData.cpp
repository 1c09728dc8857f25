/*
 * Describes table WC for the shared named-row code, names the two columns that point at a centre,
 * and builds the centre lists; the in-use test passes those references to NamedRows::isReferenced,
 * so adding a referring column to the list widens that test.
 */
#include "core/model/WorkCenterData.h"

namespace WorkCenters {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("WC"), QStringLiteral("WC_ID"),
                                    QStringLiteral("WC_Name"), QStringLiteral("WC_Description"),
                                    StaleWrite::Subject::CalcCenter};
    return t;
}

const QVector<NamedRows::Reference> &references()
{
    // Each pair names a table and its column that holds a centre's WC_ID.
    static const QVector<NamedRows::Reference> refs{
        {QStringLiteral("QuoteModelSetup"), QStringLiteral("ModelSWCID")},
        {QStringLiteral("Quote"), QStringLiteral("QuoteWCID")}};
    return refs;
}

bool isWCExists(Sql::Connection &db, qint64 id)
{
    return NamedRows::isReferenced(db, references(), id);
}

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM WC ORDER BY WC_Name COLLATE NOCASE ASC"), {}};
}

LookupRows choices(Sql::Connection &db)
{
    // The || concatenation yields NULL for a centre whose name or description is NULL.
    return readLookupRows(db, QStringLiteral("SELECT WC_ID, WC_Name || ' : ' || WC_Description AS WC_ConName "
                                             "FROM WC ORDER BY WC_Name COLLATE NOCASE ASC"));
}

} // namespace WorkCenters
