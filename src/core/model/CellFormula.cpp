#include "core/model/CellFormula.h"

#include "core/app/Failure.h"
#include "core/app/Sql.h"

namespace CellFormula {

namespace {
QString s(const char *text) { return QString::fromLatin1(text); }
} // namespace

std::optional<Cell> load(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID)
{
    Sql::Statement st = db.prepare(s("SELECT ModelWCFormula, ModelWCisAdder FROM ModelWC "
                                     "WHERE ModelWCModelID=:model AND ModelWCWCID=:wc "
                                     "AND ModelWCCostElement=:ce ORDER BY ModelWCID"));
    st.bind(s("model"), modelID).bind(s("wc"), wcID).bind(s("ce"), ceID);
    if (!st.next())
        return std::nullopt;
    // Only 1 counts as set: 0, NULL or any other number clear the flag.
    return Cell{st.text(0), !st.isNull(1) && st.integer(1) == 1};
}

void save(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID, const QString &formula, bool isAdder)
{
    Sql::Transaction tr(db);
    const int changed =
        db.exec(s("UPDATE ModelWC SET ModelWCFormula=:Formula, ModelWCisAdder=:isAdder "
                  "WHERE ModelWCModelID=:ModelID AND ModelWCWCID=:WCID AND ModelWCCostElement=:CostID"),
                {{s("Formula"), formula},
                 {s("isAdder"), isAdder ? 1 : 0},
                 {s("ModelID"), modelID},
                 {s("WCID"), wcID},
                 {s("CostID"), ceID}});
    // The editor read the cell earlier; the structure window may have removed it since, and a
    // write that matched no row must not pass for stored.
    if (changed == 0)
        throw StaleWrite(StaleWrite::Subject::Formula, StaleWrite::Cause::ParentGone, formula);
    tr.commit();
}

Orders orders(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID)
{
    Sql::Statement st = db.prepare(s("SELECT ModelSWCOrder, ModelWCOrder FROM QuoteModelSetup "
                                     "LEFT JOIN ModelWC ON ModelSWCID=ModelWCWCID "
                                     "AND ModelSModelID=ModelWCModelID "
                                     "WHERE ModelSModelID=:model AND ModelSWCID=:wc "
                                     "AND ModelWCCostElement=:ce ORDER BY ModelSID, ModelWCID"));
    st.bind(s("model"), modelID).bind(s("wc"), wcID).bind(s("ce"), ceID);
    if (!st.next())
        return {};
    return {qint32(st.integer(0)), qint32(st.integer(1))};
}

} // namespace CellFormula
