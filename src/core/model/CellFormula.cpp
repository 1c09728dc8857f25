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

void save(Sql::Connection &db, qint32 modelID, qint32 wcID, qint32 ceID, const Cell &cell, const Cell &loaded)
{
    Sql::Transaction tr(db);
    const std::optional<Cell> stored = load(db, modelID, wcID, ceID);
    // The editor read the cell earlier; the structure window may have removed it since, and a
    // write that matched no row must not pass for stored.
    if (!stored)
        throw StaleWrite(StaleWrite::Subject::Formula, StaleWrite::Cause::ParentGone, cell.formula);
    if (!(*stored == loaded)) {
        if (*stored == cell)
            return; // stored meanwhile as typed here
        // Another editor stored a formula after this one loaded the cell: writing over it would
        // lose it without anyone having seen it.
        throw StaleWrite(StaleWrite::Subject::Formula, StaleWrite::Cause::Changed, cell.formula,
                         stored->formula);
    }
    db.exec(s("UPDATE ModelWC SET ModelWCFormula=:Formula, ModelWCisAdder=:isAdder "
              "WHERE ModelWCModelID=:ModelID AND ModelWCWCID=:WCID AND ModelWCCostElement=:CostID"),
            {{s("Formula"), cell.formula},
             {s("isAdder"), cell.isAdder ? 1 : 0},
             {s("ModelID"), modelID},
             {s("WCID"), wcID},
             {s("CostID"), ceID}});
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
