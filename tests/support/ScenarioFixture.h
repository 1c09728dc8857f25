#pragma once
// A package with quotes and volume scenarios, for the scenario store and its windows.

#include "support/QuoteFixture.h"

#include <QStringList>
#include <QVector>

class ScenarioFixture : public QuoteFixture
{
protected:
    void SetUp() override;

    qint32 addPackage(const QString &name);
    // One quote header per name in `pack`, in that order; their keys.
    QVector<qint32> addQuotes(qint32 pack, const QStringList &names);
    qint32 addScenario(qint32 pack, const QString &name, qint32 order, double genVolume = 0);

    // The scenario's quotes in their stored order as "name@order=volume".
    QStringList stored(qint32 volumeId);
    // The package's scenarios in stored order as "name@order".
    QStringList scenarios(qint32 pack);
    int count(const char *table);

    qint32 package = 0;
};
