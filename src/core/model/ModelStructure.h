#pragma once
// The structure of a quote model: its ordered centres (QuoteModelSetup) and, under each, its
// ordered cells (ModelWC). Positions are 1-based without gaps, per model and per centre; a
// cell belongs to its centre by the centre's WC_ID, so cells travel with their centre.
// Every operation addresses items by the positions the structure tree shows and runs in one
// transaction, so a failure never leaves a gap, a duplicate or a row parked at position 0.

#include <QtGlobal>

namespace ModelStructure {

// The highest centre position of the model; 0 when it has no centre.
int maxCentrePosition(qint32 modelID);
// The number of cells of a centre in the model.
int cellCount(qint32 modelID, qint32 wcID);

// Inserts centre `wcID` at position afterPos + 1 (afterPos 0: first), shifting later ones.
void insertCentre(qint32 modelID, int afterPos, qint32 wcID);
// Inserts a cell of cost element `ceID` under centre `wcID` at position afterPos + 1, with no
// formula and counted towards the price.
void insertCell(qint32 modelID, qint32 wcID, int afterPos, qint32 ceID);

// Swaps the item at centre position w / cell position q (0: the centre itself) with its
// neighbour above (direction -1) or below (+1). Returns false, changing nothing, when there
// is no such neighbour.
bool moveItem(qint32 modelID, int w, int q, int direction);

// Deletes centre `wcID` at position w with all its cells in this model and closes the gap.
void deleteCentre(qint32 modelID, qint32 wcID, int w);
// Deletes the cell at position q of centre `wcID` and closes the gap.
void deleteCell(qint32 modelID, qint32 wcID, int q);

} // namespace ModelStructure
