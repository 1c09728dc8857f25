#pragma once
// Volume scenarios (tables Volumes and VolumeQuotes): the quotes of a scenario with their
// volumes, as the P&L simulation reads them.

#include <QVector>
#include <QtGlobal>

namespace Sql {
class Connection;
}

namespace VolumeScenarios {

struct ScenarioQuote
{
    qint32 QuoteID = 0;
    double Volume = 0;
};

// The quotes of scenario `volumeId` in scenario order.
QVector<ScenarioQuote> quotesOfScenario(Sql::Connection &db, qint32 volumeId);

} // namespace VolumeScenarios
