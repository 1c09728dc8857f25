#pragma once
// Copying a quote: its header and lines under a new name and description, either on the same
// quote model or on a new copy of that model, so that the copy's model can be changed without
// touching the model of the quote it came from.
//
// Only two keys change in a copy: the model's (new model only) and the header's. Centres, cost
// elements and variables are shared base data and are named unchanged; formulas name variables
// and sums by name and stay valid. A copied model links its own CalcVariable rows to the same
// sum variables, so each sum keeps its name in both models.
//
// Each copy is one transaction on the caller's connection: the source rows are read by key
// inside it and written back by the same statements, so what is copied is exactly what is
// stored. A failing statement throws (Sql::Error) after rolling back every write of the copy.

#include "core/app/Sql.h"

#include <QString>

namespace QuoteCopy {

enum class Outcome {
    Copied,
    QuoteMissing, // no header with the source key (none chosen, or deleted): nothing written
    ModelMissing, // the source's model is gone (new-model copy only): nothing written
};

struct Result
{
    Outcome outcome = Outcome::QuoteMissing;
    qint32 quoteID = -1; // the new header
    qint32 modelID = -1; // the model the new header names
};

// What the copy's header gets in place of the source's name and description. Neither is
// tested: an empty name is stored empty.
struct NewHeader
{
    QString name;
    QString description;
};

// The copy names the source's model.
Result copySameModel(Sql::Connection &db, qint32 sourceID, const NewHeader &header);

// The copy names a new model: `prefix` + the source model's name, version 1, its description
// and currency, with the source model's centres, the cells of those centres (formulas, adder
// flags, orders) and its sum links. Cells of centres that are not in the model's structure are
// not copied. An empty prefix gives the source model's name with version 1 beside its own
// versions.
Result copyNewModel(Sql::Connection &db, qint32 sourceID, const NewHeader &header,
                    const QString &prefix);

} // namespace QuoteCopy
