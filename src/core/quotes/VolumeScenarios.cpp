#include "core/quotes/VolumeScenarios.h"

#include "core/app/Sql.h"

namespace VolumeScenarios {

QVector<ScenarioQuote> quotesOfScenario(Sql::Connection &db, qint32 volumeId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VQ_QuoteSetupID AS QuoteID, VQ_QuoteVolume AS Volume FROM VolumeQuotes "
        "WHERE VQ_VolumeID=:VolID ORDER BY VQ_QuoteOrder"));
    st.bind(QStringLiteral(":VolID"), volumeId);
    QVector<ScenarioQuote> quotes;
    while (st.next())
        quotes.append({qint32(st.integer(0)), st.real(1)});
    return quotes;
}

} // namespace VolumeScenarios
