#include "core/model/ModelStructure.h"

#include "core/app/Failure.h"
#include "core/app/Globals.h"
#include "core/app/Sql.h"

namespace ModelStructure {

namespace {

QString s(const char *text) { return QString::fromLatin1(text); }

// The centre at position :w of the model, as a sub-select.
const char *const kCentreAt =
    "(SELECT ModelSWCID FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCOrder=:w)";

[[noreturn]] void structureChanged()
{
    throw StaleWrite(StaleWrite::Subject::ModelStructure, StaleWrite::Cause::Moved);
}

// Every change checks, in its own transaction, what the structure window decided on when it
// last read the model: another window may have deleted the model, used it in a quote, or
// changed the structure since. A change made through a stale picture would leave rows of a
// model that is gone, alter a model that quotes rely on, or hit an item the user never chose.
void requireEditableModel(Sql::Connection &db, qint32 modelID)
{
    if (!db.scalar(s("SELECT 1 FROM QuoteModel WHERE ModelID=:model"), {{s("model"), modelID}}).isValid())
        throw StaleWrite(StaleWrite::Subject::ModelStructure, StaleWrite::Cause::ParentGone);
    if (IsModelUsedInQuotes(db, modelID))
        throw StaleWrite(StaleWrite::Subject::ModelStructure, StaleWrite::Cause::InUse);
}

// The centre at position w of the model, or 0 when there is none.
qint32 centreAt(Sql::Connection &db, qint32 modelID, int w)
{
    return db.scalar(s("SELECT ModelSWCID FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCOrder=:w"),
                     {{s("model"), modelID}, {s("w"), w}})
        .toInt();
}

// The cost element of the cell at position q of the centre, or 0 when there is none.
qint32 cellAt(Sql::Connection &db, qint32 modelID, qint32 wcID, int q)
{
    return db.scalar(s("SELECT ModelWCCostElement FROM ModelWC WHERE ModelWCModelID=:model "
                       "AND ModelWCWCID=:wc AND ModelWCOrder=:q"),
                     {{s("model"), modelID}, {s("wc"), wcID}, {s("q"), q}})
        .toInt();
}

// The centre is in the model: its position, else 0.
int positionOf(Sql::Connection &db, qint32 modelID, qint32 wcID)
{
    return db.scalar(s("SELECT ModelSWCOrder FROM QuoteModelSetup WHERE ModelSModelID=:model "
                       "AND ModelSWCID=:wc"),
                     {{s("model"), modelID}, {s("wc"), wcID}})
        .toInt();
}

} // namespace

int maxCentrePosition(Sql::Connection &db, qint32 modelID)
{
    const QVariant v = db.scalar(s("SELECT Max(ModelSWCOrder) AS MaxWC FROM QuoteModelSetup "
                                   "WHERE ModelSModelID=:model"),
                                 {{s("model"), modelID}});
    return v.isNull() ? 0 : v.toInt();
}

int cellCount(Sql::Connection &db, qint32 modelID, qint32 wcID)
{
    return db.scalar(s("SELECT COUNT(*) FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=:wc"),
                     {{s("model"), modelID}, {s("wc"), wcID}})
        .toInt();
}

void insertCentre(Sql::Connection &db, qint32 modelID, int afterPos, qint32 wcID, const QString &shownName)
{
    Sql::Transaction tr(db);
    requireEditableModel(db, modelID);
    // The list offered the centre earlier; a row for a centre deleted since names nothing.
    if (!db.scalar(s("SELECT 1 FROM WC WHERE WC_ID=:wc"), {{s("wc"), wcID}}).isValid())
        throw StaleWrite(StaleWrite::Subject::ModelCenter, StaleWrite::Cause::Gone, shownName);
    // A centre held twice would bring its cells into the model twice.
    if (positionOf(db, modelID, wcID) > 0)
        throw StaleWrite(StaleWrite::Subject::ModelCenter, StaleWrite::Cause::AlreadyThere);
    if (afterPos < 0 || afterPos > maxCentrePosition(db, modelID))
        structureChanged();
    db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder+1 "
              "WHERE ModelSModelID=:model AND ModelSWCOrder>:p"),
            {{s("model"), modelID}, {s("p"), afterPos}});
    db.exec(s("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
              "VALUES (:model, :wc, :pos)"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("pos"), afterPos + 1}});
    tr.commit();
}

void insertCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int afterPos, qint32 ceID,
                const QString &shownName)
{
    Sql::Transaction tr(db);
    requireEditableModel(db, modelID);
    if (!db.scalar(s("SELECT 1 FROM CostElement WHERE CostElementID=:ce"), {{s("ce"), ceID}}).isValid())
        throw StaleWrite(StaleWrite::Subject::CostElement, StaleWrite::Cause::Gone, shownName);
    if (positionOf(db, modelID, wcID) == 0 || afterPos < 0 || afterPos > cellCount(db, modelID, wcID))
        structureChanged();
    db.exec(s("UPDATE ModelWC SET ModelWCOrder=ModelWCOrder+1 "
              "WHERE ModelWCModelID=:model AND ModelWCWCID=:wc AND ModelWCOrder>:p"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("p"), afterPos}});
    db.exec(s("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCOrder, "
              "ModelWCIsAdder) VALUES (:model, :wc, :ce, :pos, 1)"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}, {s("pos"), afterPos + 1}});
    tr.commit();
}

bool moveItem(Sql::Connection &db, qint32 modelID, int w, int q, int direction, qint32 wcID, qint32 ceID)
{
    Sql::Transaction tr(db);
    requireEditableModel(db, modelID);
    if (w >= 1 && q >= 0
        && (centreAt(db, modelID, w) != wcID || (q > 0 && cellAt(db, modelID, wcID, q) != ceID)))
        structureChanged();
    if (q > 0) {
        const int r = q + direction;
        const QString cells = s("FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=") + s(kCentreAt);
        const QVariantMap at = {{s("model"), modelID}, {s("w"), w}, {s("q"), q}, {s("r"), r}};
        if (r < 1
            || db.scalar(s("SELECT COUNT(*) ") + cells + s(" AND ModelWCOrder=:r"),
                         {{s("model"), modelID}, {s("w"), w}, {s("r"), r}})
                       .toInt()
                   == 0)
            return false;
        // Swap through the parking position 0, which no stored cell ever keeps.
        db.exec(s("UPDATE ModelWC SET ModelWCOrder=0 WHERE ModelWCModelID=:model AND ModelWCWCID=")
                    + s(kCentreAt) + s(" AND ModelWCOrder=:q"),
                {{s("model"), modelID}, {s("w"), w}, {s("q"), q}});
        db.exec(s("UPDATE ModelWC SET ModelWCOrder=:q WHERE ModelWCModelID=:model AND ModelWCWCID=")
                    + s(kCentreAt) + s(" AND ModelWCOrder=:r"),
                at);
        db.exec(s("UPDATE ModelWC SET ModelWCOrder=:r WHERE ModelWCModelID=:model AND ModelWCWCID=")
                    + s(kCentreAt) + s(" AND ModelWCOrder=0"),
                {{s("model"), modelID}, {s("w"), w}, {s("r"), r}});
    } else if (q == 0) {
        const int v = w + direction;
        if (v < 1 || w < 1
            || db.scalar(s("SELECT COUNT(*) FROM QuoteModelSetup WHERE ModelSModelID=:model "
                           "AND ModelSWCOrder=:v"),
                         {{s("model"), modelID}, {s("v"), v}})
                       .toInt()
                   == 0)
            return false;
        db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=0 WHERE ModelSModelID=:model "
                  "AND ModelSWCOrder=:w"),
                {{s("model"), modelID}, {s("w"), w}});
        db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=:w WHERE ModelSModelID=:model "
                  "AND ModelSWCOrder=:v"),
                {{s("model"), modelID}, {s("w"), w}, {s("v"), v}});
        db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=:v WHERE ModelSModelID=:model "
                  "AND ModelSWCOrder=0"),
                {{s("model"), modelID}, {s("v"), v}});
    } else {
        return false;
    }
    tr.commit();
    return true;
}

void deleteCentre(Sql::Connection &db, qint32 modelID, qint32 wcID, int w)
{
    Sql::Transaction tr(db);
    requireEditableModel(db, modelID);
    // The gap is closed at w: a centre found elsewhere would leave two centres at one position.
    if (centreAt(db, modelID, w) != wcID)
        structureChanged();
    const QVariantMap keys = {{s("model"), modelID}, {s("wc"), wcID}};
    // The model's named sums of the centre stay: formulas of other cells may still name them.
    db.exec(s("DELETE FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=:wc"), keys);
    db.exec(s("DELETE FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCID=:wc"), keys);
    db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder-1 "
              "WHERE ModelSModelID=:model AND ModelSWCOrder>:w"),
            {{s("model"), modelID}, {s("w"), w}});
    tr.commit();
}

void deleteCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int q, qint32 ceID)
{
    Sql::Transaction tr(db);
    requireEditableModel(db, modelID);
    // The cell goes by its position: one that moved meanwhile would take another cell's formula.
    if (cellAt(db, modelID, wcID, q) != ceID)
        structureChanged();
    const QVariantMap keys = {{s("model"), modelID}, {s("wc"), wcID}, {s("q"), q}};
    db.exec(s("DELETE FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=:wc "
              "AND ModelWCOrder=:q"),
            keys);
    db.exec(s("UPDATE ModelWC SET ModelWCOrder=ModelWCOrder-1 "
              "WHERE ModelWCModelID=:model AND ModelWCWCID=:wc AND ModelWCOrder>:q"),
            keys);
    tr.commit();
}

LookupRows centres(Sql::Connection &db, qint32 modelID)
{
    return readLookupRows(db,
                          s("SELECT WC_ID, WC_Name FROM WC "
                            "LEFT JOIN QuoteModelSetup ON ModelSWCID=WC_ID "
                            "LEFT JOIN QuoteModel ON ModelSModelID=ModelID "
                            "WHERE ModelSModelID=:model ORDER BY ModelSWCOrder ASC"),
                          {{s("model"), modelID}});
}

LookupRows cells(Sql::Connection &db, qint32 modelID, qint32 wcID)
{
    return readLookupRows(db,
                          s("SELECT CostElementID, CostElementName FROM ModelWC "
                            "LEFT JOIN CostElement ON ModelWCCostElement=CostElementID "
                            "WHERE ModelWCModelID=:model and ModelWCWCID=:wc "
                            "ORDER BY ModelWCOrder ASC"),
                          {{s("model"), modelID}, {s("wc"), wcID}});
}

LookupRows centresNotInModel(Sql::Connection &db, qint32 modelID)
{
    return readLookupRows(db,
                          s("SELECT WC_ID, WC_Name || ' : ' || WC_Description AS WC_ConName FROM WC "
                            "LEFT JOIN (SELECT * FROM QuoteModelSetup WHERE ModelSModelID=:model) AS B "
                            "ON B.ModelSWCID = WC_ID WHERE B.ModelSWCOrder IS NULL "
                            "ORDER BY WC_Name COLLATE NOCASE ASC"),
                          {{s("model"), modelID}});
}

} // namespace ModelStructure
