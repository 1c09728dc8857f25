#pragma once
// Writes base data, a model and quotes straight into the test's database, so a test states
// only the rows that matter to it.

#include "support/TempEnv.h"

#include <QString>
#include <QVariant>
#include <optional>

class QuoteFixture : public TempEnvTest
{
protected:
    qint32 costElement(const QString &name, int order);
    qint32 centre(const QString &name);
    qint32 variable(const QString &name, int type);
    void rate(qint32 variableId, const QString &from, const QVariant &to, double value);
    qint32 model(const QString &name, const QString &currency);
    void modelCentre(qint32 modelId, qint32 wcId, int order);
    void modelCell(qint32 modelId, qint32 wcId, qint32 ceId, const QString &formula, bool adder,
                   int order = 1);
    qint32 header(const QString &name, const QString &date, qint32 modelId, qint32 package = -1);
    qint32 addPackage(const QString &name, const QString &description = QStringLiteral("d"));

    struct Line
    {
        qint32 wc = 0;
        qint32 ce = -1;
        qint32 var = -1;
        QString name;
        int type = 1;
        std::optional<double> value;
        bool adder = false;
    };
    // Appends a line in the next QuoteOrder; returns its QuoteID.
    qint32 line(qint32 quoteSetupId, const Line &l);
    std::optional<double> storedValue(qint32 quoteId);

private:
    qint32 insert(const QString &sql, const QVariantMap &p);
};
