#include "core/quotes/PackageData.h"

namespace Packages {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("Package"), QStringLiteral("Pack_ID"),
                                    QStringLiteral("Pack_Name"), QStringLiteral("Pack_Description")};
    return t;
}

const QVector<NamedRows::Reference> &references()
{
    static const QVector<NamedRows::Reference> refs{
        {QStringLiteral("QuoteSetup"), QStringLiteral("QS_Package")}};
    return refs;
}

bool isPackageUsed(Sql::Connection &db, qint64 id)
{
    return NamedRows::isReferenced(db, references(), id);
}

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM Package ORDER BY Pack_Name ASC"), {}};
}

LookupRows choices(Sql::Connection &db)
{
    return readLookupRows(db, QStringLiteral("SELECT Pack_ID, Pack_Name || ' : ' || Pack_Description as Pack "
                                             "FROM Package ORDER BY Pack ASC"));
}

} // namespace Packages
