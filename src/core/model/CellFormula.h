#pragma once
// The formula and the include-in-price flag of one model cell, addressed by model, centre and
// cost element (every cell of that cost element under the centre, should it occur twice).

#include "core/app/Sql.h"

#include <QString>
#include <optional>

namespace CellFormula {

struct Cell
{
    QString formula;
    bool isAdder = true;
    bool operator==(const Cell &) const = default;
};

// The first matching cell; none when the model has no such cell.
std::optional<Cell> load(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID);
// Stores `cell` over `loaded`, what the editor read for the cell. Refused with StaleWrite (naming
// the formula, nothing written) when the model no longer has such a cell, or when the stored
// formula or flag is no longer `loaded` (another editor stored its own meanwhile) and not what
// `cell` holds.
void save(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID, const Cell &cell, const Cell &loaded);

// The centre's position in the model and the cell's position in its centre; 0, 0 when the
// model has no such cell.
struct Orders
{
    qint32 wcOrder = 0;
    qint32 ceOrder = 0;
};
Orders orders(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID);

} // namespace CellFormula
