/*
 * Prepares one look-up query, binds its named parameters, and collects each row's key and text in
 * query order.
 */
#include "core/common/LookupRows.h"

#include "core/app/Sql.h"

LookupRows readLookupRows(Sql::Connection &db, const QString &sql, const QVariantMap &params)
{
    Sql::Statement st = db.prepare(sql);
    st.bindAll(params);
    LookupRows rows;
    while (st.next())
        rows.append({st.isNull(0) ? -1 : st.integer(0), st.text(1)});
    return rows;
}
