#include "core/model/ModelStructure.h"

#include "core/app/Sql.h"

namespace ModelStructure {

namespace {

QString s(const char *text) { return QString::fromLatin1(text); }

// The centre at position :w of the model, as a sub-select.
const char *const kCentreAt =
    "(SELECT ModelSWCID FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCOrder=:w)";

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

void insertCentre(Sql::Connection &db, qint32 modelID, int afterPos, qint32 wcID)
{
    Sql::Transaction tr(db);
    db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder+1 "
              "WHERE ModelSModelID=:model AND ModelSWCOrder>:p"),
            {{s("model"), modelID}, {s("p"), afterPos}});
    db.exec(s("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
              "VALUES (:model, :wc, :pos)"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("pos"), afterPos + 1}});
    tr.commit();
}

void insertCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int afterPos, qint32 ceID)
{
    Sql::Transaction tr(db);
    db.exec(s("UPDATE ModelWC SET ModelWCOrder=ModelWCOrder+1 "
              "WHERE ModelWCModelID=:model AND ModelWCWCID=:wc AND ModelWCOrder>:p"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("p"), afterPos}});
    db.exec(s("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCOrder, "
              "ModelWCIsAdder) VALUES (:model, :wc, :ce, :pos, 1)"),
            {{s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}, {s("pos"), afterPos + 1}});
    tr.commit();
}

bool moveItem(Sql::Connection &db, qint32 modelID, int w, int q, int direction)
{
    Sql::Transaction tr(db);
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
    const QVariantMap keys = {{s("model"), modelID}, {s("wc"), wcID}};
    // The model's named sums of the centre stay: formulas of other cells may still name them.
    db.exec(s("DELETE FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=:wc"), keys);
    db.exec(s("DELETE FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCID=:wc"), keys);
    db.exec(s("UPDATE QuoteModelSetup SET ModelSWCOrder=ModelSWCOrder-1 "
              "WHERE ModelSModelID=:model AND ModelSWCOrder>:w"),
            {{s("model"), modelID}, {s("w"), w}});
    tr.commit();
}

void deleteCell(Sql::Connection &db, qint32 modelID, qint32 wcID, int q)
{
    Sql::Transaction tr(db);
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
