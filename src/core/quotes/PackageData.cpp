#include "core/quotes/PackageData.h"

namespace Packages {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("Package"), QStringLiteral("Pack_ID"),
                                    QStringLiteral("Pack_Name"), QStringLiteral("Pack_Description")};
    return t;
}

bool isPackageUsed(qint64 id)
{
    return NamedRows::isReferenced({{QStringLiteral("QuoteSetup"), QStringLiteral("QS_Package")}}, id);
}

} // namespace Packages
