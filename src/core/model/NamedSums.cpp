#include "core/model/NamedSums.h"

#include "core/app/Failure.h"
#include "core/app/Sql.h"

namespace NamedSums {

namespace {
QString s(const char *text) { return QString::fromLatin1(text); }

bool placeInModel(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID)
{
    if (ceID == WholeCentre)
        return db.scalar(s("SELECT 1 FROM QuoteModelSetup WHERE ModelSModelID=:model AND ModelSWCID=:wc"),
                         {{s("model"), modelID}, {s("wc"), wcID}})
            .isValid();
    return db.scalar(s("SELECT 1 FROM ModelWC WHERE ModelWCModelID=:model AND ModelWCWCID=:wc "
                       "AND ModelWCCostElement=:ce"),
                     {{s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}})
        .isValid();
}

StaleWrite::Subject sumOf(qint32 ceID)
{
    return ceID == WholeCentre ? StaleWrite::Subject::CenterSum : StaleWrite::Subject::ElementSum;
}

// A window that loaded no sum for the place may be stale: a second link at one place makes the
// later sum invisible in the editor while quotes take it, and a link to a place the model no
// longer holds names nothing. Either is refused before anything is written.
void requireFreePlace(Sql::Connection &db, const QString &name, qint32 modelID, qint32 wcID, qint32 ceID)
{
    const StaleWrite::Subject sum = sumOf(ceID);
    if (!placeInModel(db, modelID, wcID, ceID))
        throw StaleWrite(sum, StaleWrite::Cause::ParentGone, name);
    const Sum stored = load(db, modelID, wcID, ceID);
    if (stored.id != -1)
        throw StaleWrite(sum, StaleWrite::Cause::AlreadyThere, name, stored.name);
}
} // namespace

Sum load(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID)
{
    Sql::Statement st = db.prepare(s("SELECT CalcVarVarID, VariableName, VariableDescription "
                                     "FROM CalcVariable LEFT JOIN Variables ON CalcVarVarID=VariableID "
                                     "WHERE CalcVarModel=:model AND CalcVarWC=:wc AND CalcVarCE=:ce "
                                     "ORDER BY CalcVarID"));
    st.bind(s("model"), modelID).bind(s("wc"), wcID).bind(s("ce"), ceID);
    Sum sum;
    if (st.next()) {
        sum.id = qint32(st.integer(0));
        sum.name = st.text(1);
        sum.description = st.text(2);
    }
    return sum;
}

void save(Sql::Connection &db, qint32 id, const QString &name, const QString &description,
          qint32 modelID, qint32 wcID, qint32 ceID, const QString &shownName)
{
    if (name.isEmpty() && id == -1)
        return;
    Sql::Transaction tr(db);
    if (!name.isEmpty() && id == -1) {
        requireFreePlace(db, name, modelID, wcID, ceID);
        db.exec(s("INSERT INTO Variables (VariableName, VariableDescription, VariableType) "
                  "VALUES (:name, :description, 2)"),
                {{s("name"), name}, {s("description"), description}});
        const qint64 newID = db.lastInsertId();
        db.exec(s("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
                  "VALUES (:id, :model, :wc, :ce)"),
                {{s("id"), newID}, {s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}});
    } else if (!name.isEmpty()) {
        // The sum is renamed through this place's link. Once another window removed that link,
        // the variable may be a copied model's sum alone: renaming it would change that model.
        if (!db.scalar(s("SELECT 1 FROM CalcVariable WHERE CalcVarVarID=:id AND CalcVarModel=:model "
                         "AND CalcVarWC=:wc AND CalcVarCE=:ce"),
                       {{s("id"), id}, {s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}})
                 .isValid())
            throw StaleWrite(sumOf(ceID), StaleWrite::Cause::Gone, shownName, {}, name);
        requireOneRowChanged(
            db.exec(s("UPDATE Variables SET VariableName=:name, VariableDescription=:description "
                      "WHERE VariableID=:id"),
                    {{s("name"), name}, {s("description"), description}, {s("id"), id}}),
            sumOf(ceID), shownName, name);
    } else {
        // Only this model's link goes: a copied model that shares the variable keeps its sum.
        db.exec(s("DELETE FROM CalcVariable WHERE CalcVarVarID=:id AND CalcVarModel=:model "
                  "AND CalcVarWC=:wc AND CalcVarCE=:ce"),
                {{s("id"), id}, {s("model"), modelID}, {s("wc"), wcID}, {s("ce"), ceID}});
        db.exec(s("DELETE FROM Variables WHERE VariableID=:id AND VariableType=2 AND NOT EXISTS "
                  "(SELECT 1 FROM CalcVariable WHERE CalcVarVarID=:id)"),
                {{s("id"), id}});
    }
    tr.commit();
}

QString loadTrace(qint32 modelID, qint32 wcID, qint32 ceID)
{
    return s("SELECT * FROM CalcVariable LEFT JOIN Variables ON CalcVarVarID=VariableID "
             "WHERE CalcVarModel=%1 AND CalcVarWC=%2 AND CalcVarCE=%3")
        .arg(modelID)
        .arg(wcID)
        .arg(ceID);
}

QVector<Usable> usable(Sql::Connection &db, qint32 modelID, qint32 wcOrder, qint32 ceOrder)
{
    // The ModelWC join is limited to the sum's own model, so the positions are this model's
    // even when another model holds the same centre and cost element in another order.
    Sql::Statement st = db.prepare(s(
        "SELECT DISTINCT VariableName, VariableDescription, CalcVarModel, CalcVarWC, CalcVarCE "
        "FROM QuoteModelSetup "
        "LEFT JOIN CalcVariable ON ModelSModelID=CalcVarModel AND ModelSWCID=CalcVarWC "
        "LEFT JOIN ModelWC ON CalcVarWC=ModelWCWCID AND CalcVarCE=ModelWCCostElement "
        "AND ModelWCModelID=CalcVarModel "
        "LEFT JOIN Variables ON CalcVarVarID=VariableID WHERE ModelSModelID=:model "
        "AND (ModelSWCOrder<:wco OR (ModelSWCOrder=:wco AND ModelWCOrder<:ceo AND CalcVarCE>0)) "
        "AND VariableType=2 ORDER BY ModelSWCOrder, ModelWCOrder ASC"));
    st.bind(s("model"), modelID).bind(s("wco"), wcOrder).bind(s("ceo"), ceOrder);
    QVector<Usable> list;
    while (st.next())
        list.append({st.text(0), st.text(1)});
    return list;
}

} // namespace NamedSums
