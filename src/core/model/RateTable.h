#pragma once
// Dated values of the rate-table variables. Each variable keeps its periods as one chain
// without gaps: from the earliest start on, every period ends on the day the next one begins
// and the last one is open (empty end text). Dates are "yyyy-mm-dd" text and compare as text;
// a period holds from its start day up to, not including, its end day.

#include "core/app/Sql.h"

#include <QString>
#include <QVector>

// One rate-table variable with the period valid on the date it was read for.
struct TRateData
{
    QString VariableName;
    QString VariableDescription;
    qint32 VariableTableID = 0; // 0: no period valid on the date
    qint32 VariableID = 0;
    QString DateFrom;           // empty when no period is valid
    QString DateTo;             // empty when open or when no period is valid
    double Value = 0;
    bool ValueIsNull = true;    // no period is valid on the date
};

namespace RateTable {

// Every rate-table variable, by name in character-code order, with the period valid on `date`.
QVector<TRateData> readRates(Sql::Connection &db, const QString &date);

// Gives the variable of `entry` (as read for `date`) the value `value` from `date` on, keeping
// the chain: before the earliest start a period that closes the gap, on a period's start day a
// new value for that period, inside a period a split. All statements of one save commit together.
// The chain is taken as stored when the save runs, not as the entry was read; a variable that is
// no rate-table variable any more is refused (StaleWrite) with nothing written.
void setValue(Sql::Connection &db, const TRateData &entry, const QString &date, double value);

} // namespace RateTable
