#pragma once
// The structure of a quote model: its ordered centres (QuoteModelSetup) and, under each, its
// ordered cells (ModelWC). Positions are 1-based without gaps, per model and per centre; a
// cell belongs to its centre by the centre's WC_ID, so cells travel with their centre.
// Every operation addresses items by the positions the structure tree shows and runs in one
// transaction, so a failure never leaves a gap, a duplicate or a row parked at position 0.
// The changes first check, in that transaction, that the tree's picture still holds: the model
// exists and no quote uses it, and the items named are where the tree showed them. Otherwise
// they throw StaleWrite and write nothing.

#include "core/app/Sql.h"
#include "core/common/LookupRows.h"

#include <QtGlobal>

namespace ModelStructure {

// The highest centre position of the model; 0 when it has no centre.
int maxCentrePosition(Sql::Connection &db, qint32 modelID);
// The number of cells of a centre in the model.
int cellCount(Sql::Connection &db, qint32 modelID, qint32 wcID);

// Inserts centre `wcID` at position afterPos + 1 (afterPos 0: first), shifting later ones. A
// centre occurs once in a model: one there already is refused, and so is a centre that is gone
// (`shownName` names it as the list showed it).
void insertCentre(Sql::Connection &db, qint32 modelID, int afterPos, qint32 wcID,
                  const QString &shownName = {});
// Inserts a cell of cost element `ceID` under centre `wcID` at position afterPos + 1, with no
// formula and counted towards the price. The centre must be in the model; the same cost
// element may occur twice under it; one that is gone is refused.
void insertCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int afterPos, qint32 ceID,
                const QString &shownName = {});

// Swaps the item at centre position w / cell position q (0: the centre itself) with its
// neighbour above (direction -1) or below (+1). Returns false, changing nothing, when there
// is no such neighbour. The item must still be centre `wcID` (and, for a cell, of cost element
// `ceID`).
bool moveItem(Sql::Connection &db, qint32 modelID, int w, int q, int direction, qint32 wcID, qint32 ceID);

// Deletes centre `wcID` at position w with all its cells in this model and closes the gap.
void deleteCentre(Sql::Connection &db, qint32 modelID, qint32 wcID, int w);
// Deletes the cell at position q of centre `wcID`, which must be of cost element `ceID`, and
// closes the gap.
void deleteCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int q, qint32 ceID);

// The model's centres in their order, shown by name.
LookupRows centres(Sql::Connection &db, qint32 modelID);
// The cost elements of a centre's cells in the model, in the cells' order.
LookupRows cells(Sql::Connection &db, qint32 modelID, qint32 wcID);
// The centres not yet in the model, as "name : description", by name without regard to case:
// what can still be inserted.
LookupRows centresNotInModel(Sql::Connection &db, qint32 modelID);

} // namespace ModelStructure
