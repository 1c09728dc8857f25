#pragma once
// Volume scenarios (tables Volumes and VolumeQuotes): the quotes of a scenario with their
// volumes, as the P&L simulation reads them.

#include <QString>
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

// The scenario store of the scenario windows. A package's scenarios carry VolumeOrder 0..n-1
// in the order of their tabs; a scenario's quotes carry VQ_QuoteOrder 0..n-1 in list order.
// Every write below is one transaction (a savepoint when the caller has one open), so a
// failing statement leaves the database as it was and throws.

struct Scenario
{
    qint32 VolumeID = -1;
    QString VolumeName;
    double VolumeGenVolume = 0;
};

// The scenarios of a package in their stored order.
QVector<Scenario> scenariosOfPackage(Sql::Connection &db, qint32 packageId);

// One quote of a scenario's lists.
struct TQuotesData
{
    qint32 QuoteSetupID = 0;
    QString QuoteName; // "name : description"
    double Volume = 0; // the scenario's own quotes only
};

// The package's quotes that scenario `volumeId` does not hold yet. A quote held by another
// scenario of the package is still offered.
QVector<TQuotesData> quotesNotInScenario(Sql::Connection &db, qint32 packageId, qint32 volumeId);
// The scenario's quotes in their order.
QVector<TQuotesData> quotesInScenario(Sql::Connection &db, qint32 volumeId);
// The highest quote order of the scenario; -1 when it holds no quote.
qint32 maxQuoteOrder(Sql::Connection &db, qint32 volumeId);

// A new scenario of the package at position `order`; returns its VolumeID.
qint32 createScenario(Sql::Connection &db, const QString &name, qint32 packageId, double genVolume,
                      qint32 order);
void updateScenario(Sql::Connection &db, qint32 volumeId, const QString &name, double genVolume);
// Gives every scenario its position in `volumeIdsInOrder` as its order, all or none.
void renumberScenarios(Sql::Connection &db, const QVector<qint32> &volumeIdsInOrder);
// The scenario and its quote rows (the quotes themselves stay), and the scenarios left given
// their positions in `othersInOrder` as their orders: all or none, so no gap is ever stored.
void deleteScenario(Sql::Connection &db, qint32 volumeId, const QVector<qint32> &othersInOrder);

// Appends the quotes in the given order, each with `volume`.
void addQuotes(Sql::Connection &db, qint32 volumeId, const QVector<qint32> &quoteIds, double volume);
// Removes the quote at `order` and closes the gap.
void removeQuote(Sql::Connection &db, qint32 volumeId, qint32 quoteId, qint32 order);
void removeAllQuotes(Sql::Connection &db, qint32 volumeId);
void setQuoteVolume(Sql::Connection &db, qint32 volumeId, qint32 order, double volume);

enum class Move { ToTop, Up, Down, ToBottom };
// Moves the quote at `order`; returns its new order (unchanged where the move does not apply:
// up from the first, down from the last, or an order the scenario does not hold).
qint32 moveQuote(Sql::Connection &db, qint32 volumeId, qint32 order, Move move);

} // namespace VolumeScenarios
