#pragma once
// Named sums: calculated variables (type 2 in Variables) that name the result of one cell of a
// model, or the total of one centre (cost element -1), through a CalcVariable row. Later
// cells' formulas name them in curly braces. A copied model links its own CalcVariable rows to
// the same variables, so one sum may belong to several models: renames show in all of them.

#include "core/app/Sql.h"

#include <QString>
#include <QVector>

namespace NamedSums {

constexpr qint32 WholeCentre = -1;

struct Sum
{
    qint32 id = -1; // VariableID; -1 when the place has no sum
    QString name;
    QString description;
};

// The sum of a model's centre (ce = WholeCentre) or cell; the first matching link counts.
Sum load(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID);

// Stores what the two boxes of a sum hold, in one transaction: a name for a place without a
// sum creates one; a name for an existing sum renames it and sets its description; an empty
// name removes this place's link and, once no model links the variable any more, the
// variable itself. An empty name where there is no sum writes nothing. A new sum needs its place
// in the model and no sum there yet, as stored when the transaction runs; otherwise StaleWrite,
// naming the stored sum, and nothing is written. A rename needs this place's link to the sum the
// window showed as `shownName`, as stored now; otherwise StaleWrite naming it.
void save(Sql::Connection &db, qint32 id, const QString &name, const QString &description,
          qint32 modelID, qint32 wcID, qint32 ceID, const QString &shownName = {});
// The look-up of `load` as a trace line shows it, values written into the text. For reading
// only: it never runs.
QString loadTrace(qint32 modelID, qint32 wcID, qint32 ceID);

struct Usable
{
    QString name;
    QString description;
};

// The sums a cell at centre position wcOrder, cell position ceOrder of the model may name:
// every sum of the centres before its own, and the cell sums before it in its own centre, in
// the model's own order (centre position, then cell position, a centre sum first).
QVector<Usable> usable(Sql::Connection &db, qint32 modelID, qint32 wcOrder, qint32 ceOrder);

} // namespace NamedSums
