#pragma once
// Volume scenarios (tables Volumes and VolumeQuotes): the quotes of a scenario with their
// volumes, as the P&L simulation reads them.

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <utility>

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
//
// The file may be open in a second copy of the program. Each write checks, inside its
// transaction, what it relies on of the window's picture (the scenario still exists, the quote
// is still in it, or at the place shown, or not yet in it, the scenarios are still those the
// tabs show) and otherwise throws StaleWrite, having written nothing.

struct Scenario
{
    qint32 VolumeID = -1;
    QString VolumeName;
    double VolumeGenVolume = 0;
};

// A scenario as a window shows it: its key, and its stored name for the words of a refusal.
struct ScenarioRef
{
    // From a bare key too: a refusal then names no scenario.
    ScenarioRef(qint32 volumeId, QString name = {})
        : VolumeID(volumeId)
        , VolumeName(std::move(name))
    {
    }
    qint32 VolumeID;
    QString VolumeName;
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

// A new scenario of the package at position `order`, which must be the end of the package's
// scenarios as stored (so a tab added beside a stale row of tabs is refused); returns its
// VolumeID.
qint32 createScenario(Sql::Connection &db, const QString &name, qint32 packageId, double genVolume,
                      qint32 order);
void updateScenario(Sql::Connection &db, const ScenarioRef &scenario, const QString &name, double genVolume);
// Moves the scenario at position `from` of `shownInOrder` to position `to`, and gives every
// scenario its new position as its order, all or none. Refused unless the package's scenarios
// are stored in exactly the order shown.
void moveScenario(Sql::Connection &db, qint32 packageId, const QVector<qint32> &shownInOrder, int from, int to);
// The scenario and its quote rows (the quotes themselves stay); the package's other scenarios
// keep their stored order and close the gap: all or none, so no gap is ever stored.
void deleteScenario(Sql::Connection &db, const ScenarioRef &scenario);

// Appends the quotes in the given order, each with `volume`. Refused when one of them is
// already in the scenario or no longer a quote of its package.
void addQuotes(Sql::Connection &db, const ScenarioRef &scenario, const QVector<qint32> &quoteIds, double volume);
// Removes the quote, wherever it is stored now, and closes the gap.
void removeQuote(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId);
// Removes every quote of the scenario; refused unless it holds exactly the quotes shown.
void removeAllQuotes(Sql::Connection &db, const ScenarioRef &scenario, const QVector<qint32> &shownQuoteIds);
// Stores the volume on the quote it was typed for, at whatever place the quote has now.
void setQuoteVolume(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId, double volume);

enum class Move { ToTop, Up, Down, ToBottom };
// Moves quote `quoteId`, shown at `order`; returns its new order (unchanged where the move
// does not apply: up from the first, down from the last). Refused unless the quote is still
// stored at `order`.
qint32 moveQuote(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId, qint32 order, Move move);

} // namespace VolumeScenarios
