#include "core/model/WorkCenterData.h"

namespace WorkCenters {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("WC"), QStringLiteral("WC_ID"),
                                    QStringLiteral("WC_Name"), QStringLiteral("WC_Description")};
    return t;
}

bool isWCExists(qint64 id)
{
    return NamedRows::isReferenced({{QStringLiteral("QuoteModelSetup"), QStringLiteral("ModelSWCID")},
                                    {QStringLiteral("Quote"), QStringLiteral("QuoteWCID")}},
                                   id);
}

} // namespace WorkCenters
