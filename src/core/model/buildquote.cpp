#include "core/model/buildquote.h"

#include "core/app/Sql.h"

#include <algorithm>

// The generator reads everything it needs (the model, the variables, the header's existing
// lines) into memory before it begins writing, then writes every line through a handful of
// statements prepared once, in one transaction. Existing lines are matched in memory by their
// four keys with the same rule a per-line query would follow: the first line of those keys in
// QuoteID order, claimed at most once, and only among the lines committed before the run.

namespace {

const QString kCheckQuery = QStringLiteral(
    "SELECT ModelSWCID, WC_Name, ModelWCCostElement, CostElementName, ModelWCFormula, "
    "ModelWCModelID, ModelWCWCID FROM QuoteModelSetup "
    "LEFT JOIN ModelWC ON ModelSWCID=ModelWCWCID AND ModelWCModelID=ModelSModelID "
    "LEFT JOIN WC ON ModelSWCID=WC_ID "
    "LEFT JOIN CostElement ON ModelWCCostElement=CostElementID "
    "WHERE ModelSModelID=:ModelID ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC, ModelSID, ModelWCID");

const QString kGenerationQuery = QStringLiteral(
    "SELECT ModelWCModelID, ModelWCWCID, ModelWCCostElement, ModelWCisAdder, ModelWCFormula, "
    "WC_Name, CostElementName, CEVars.VariableName as CEVariableName, "
    "WCVars.VariableName as WCVariableName FROM ModelWC "
    "LEFT JOIN QuoteModelSetup on ModelWCWCID=ModelSWCID "
    "LEFT JOIN CostElement on ModelWCCostElement=CostElementID "
    "LEFT JOIN WC on ModelWCWCID=WC_ID "
    "LEFT JOIN CalcVariable AS CEVar ON ModelSModelID=CEVar.CalcVarModel AND "
    "WC_ID=CEVar.CalcVarWC AND CostElementID=CEVar.CalcVarCE "
    "LEFT JOIN VariabLes AS CEVars ON CEVar.CalcVarVarID=CEVars.VariableID "
    "LEFT JOIN (SELECT * FROM CalcVariable WHERE CalcVarCE=-1) AS WCVar ON "
    "ModelSModelID=WCVar.CalcVarModel AND WC_ID=WCVar.CalcVarWC "
    "LEFT JOIN VariabLes as WCVars ON WCVar.CalcVarVarID=WCVars.VariableID "
    "WHERE ModelSModelID=:ModelID AND ModelWCModelID=:ModelID "
    "ORDER BY ModelSWCOrder ASC, ModelWCOrder ASC, ModelWCID, ModelSID, CEVar.CalcVarID, "
    "WCVar.CalcVarID");

const QString kInputUpdate = QStringLiteral(
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteOrder=:Order "
    "WHERE QuoteID=:QuoteID");
const QString kInputInsert = QStringLiteral(
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, :VarValue, :QVarType, False, False, :Order)");
const QString kResultUpdate = QStringLiteral(
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteAdder=:Adder, "
    "QuoteVarType=:QVarType, QuoteOrder=:Order WHERE QuoteID=:QuoteID");
const QString kResultInsert = QStringLiteral(
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, Null, :QVarType, :Adder, False, :Order)");
const QString kTotalUpdate = QStringLiteral(
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, "
    "QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, QuoteOrder=:Order "
    "WHERE QuoteID=:QuoteID");
const QString kTotalInsert = QStringLiteral(
    "INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
    "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder) VALUES (:SetupID, :WCID, "
    ":CEID, :QVar, :QVarName, Null, :QVarType, False, False, :Order)");
const QString kLastTotalUpdate = QStringLiteral(
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableName=:QVarName, QuoteAdder=:Adder, "
    "QuoteVariableValue=:QVarValue, QuoteVarType=:QVarType, QuoteOrder=:Order "
    "WHERE QuoteID=:QuoteID");
const QString kPriceUpdate = QStringLiteral(
    "UPDATE Quote SET QuoteSetupID=:SetupID, QuoteVariableValue=:QVarValue, QuoteAdder=:Adder, "
    "QuoteOrder=:Order WHERE QuoteID=:QuoteID");
const QString kDelete = QStringLiteral("DELETE FROM Quote WHERE QuoteID=:QuoteID");

const QString pSetupID = QStringLiteral(":SetupID");
const QString pWCID = QStringLiteral(":WCID");
const QString pCEID = QStringLiteral(":CEID");
const QString pQVar = QStringLiteral(":QVar");
const QString pQVarName = QStringLiteral(":QVarName");
const QString pVarValue = QStringLiteral(":VarValue");
const QString pQVarValue = QStringLiteral(":QVarValue");
const QString pQVarType = QStringLiteral(":QVarType");
const QString pAdder = QStringLiteral(":Adder");
const QString pOrder = QStringLiteral(":Order");
const QString pQuoteID = QStringLiteral(":QuoteID");

struct CheckRow
{
    qint32 setupWC;
    QString wcName;
    qint32 ce;
    QString ceName;
    QString formula;
    qint32 cellModel;
    qint32 cellWC;
};

QVector<CheckRow> readCheckRows(Sql::Connection &db, qint32 modelId)
{
    Sql::Statement st = db.prepare(kCheckQuery);
    st.bind(QStringLiteral(":ModelID"), modelId);
    QVector<CheckRow> rows;
    while (st.next())
        rows.append({qint32(st.integer(0)), st.text(1), qint32(st.integer(2)), st.text(3),
                     st.text(4), qint32(st.integer(5)), qint32(st.integer(6))});
    return rows;
}

// Table Variables by name, the first row of each name as a look-up by name would find it.
QHash<QString, TVarInfo> readVariables(Sql::Connection &db)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VariableID, VariableType, VariableName, VariableDescription FROM Variables "
        "WHERE VariableName IS NOT NULL ORDER BY VariableID"));
    QHash<QString, TVarInfo> vars;
    while (st.next()) {
        const QString name = st.text(2);
        if (!vars.contains(name))
            vars.insert(name, {qint32(st.integer(0)), name, st.text(3), qint32(st.integer(1))});
    }
    return vars;
}

TVarInfo lookUp(const QHash<QString, TVarInfo> &vars, const QString &name)
{
    const auto it = vars.constFind(name);
    if (it != vars.cend())
        return *it;
    TVarInfo missing;
    missing.VariableName = QStringLiteral("Missing variable");
    missing.VariableDescription = QStringLiteral("Missing variable");
    return missing;
}

} // namespace

struct TQuoteCreatorCell
{
    qint32 model;
    qint32 wc;
    qint32 ce;
    bool adder;
    QString cellName; // the cell's named sum, else the cost element's name
    qint32 cellKey;   // the named sum's VariableID, else -1
    QString wcName;   // the centre's named sum, else the centre's name
    qint32 wcKey;
    QString formula;
    TStringArray tokens; // the formula's variable tokens in order; none when it fails the check
};

namespace {

using GenRow = TQuoteCreatorCell;

// A sum's key is what the variable look-up finds for its name, brackets stripped like a token's.
QVector<GenRow> readGenerationRows(Sql::Connection &db, qint32 modelId,
                                   const QHash<QString, TVarInfo> &vars)
{
    Sql::Statement st = db.prepare(kGenerationQuery);
    st.bind(QStringLiteral(":ModelID"), modelId);
    QVector<GenRow> rows;
    while (st.next()) {
        GenRow r;
        r.model = qint32(st.integer(0));
        r.wc = qint32(st.integer(1));
        r.ce = qint32(st.integer(2));
        r.adder = st.integer(3) != 0;
        if (st.isNull(7)) {
            r.cellName = st.text(6);
            r.cellKey = -1;
        } else {
            r.cellName = st.text(7);
            r.cellKey = lookUp(vars, TFormulaDecode::StripBrackets(r.cellName)).VariableID;
        }
        if (st.isNull(8)) {
            r.wcName = st.text(5);
            r.wcKey = -1;
        } else {
            r.wcName = st.text(8);
            r.wcKey = lookUp(vars, TFormulaDecode::StripBrackets(r.wcName)).VariableID;
        }
        r.formula = st.text(4);
        rows.append(r);
    }
    return rows;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void TQuoteCreator::Init(qint32 modelId) { ModelID = modelId; }

bool TQuoteCreator::checkQuoteModel()
{
    ErrorList.clear();
    Sql::Connection &db = m_db;
    const QVector<CheckRow> rows = readCheckRows(db, ModelID);
    bool complete = !rows.isEmpty();
    ErrorList.reserve(rows.size());
    for (const CheckRow &r : rows) {
        TQuoteErrorList e;
        e.WCID = r.setupWC;
        e.WCName = r.wcName;
        e.CEID = r.ce;
        e.CEName = r.ceName;
        // An empty formula fails the check, so a cell without a formula and a centre without
        // cost elements both leave the model incomplete.
        e.IsError = !TFormulaDecode(r.formula).CheckSyntax();
        e.ErrorKind = e.IsError ? 1 : 0;
        if (e.IsError)
            complete = false;
        ErrorList.append(e);
    }
    return complete;
}

void TQuoteCreator::getVariableList()
{
    Sql::Connection &db = m_db;
    getVariableList(db, readVariables(db));
}

void TQuoteCreator::getVariableList(Sql::Connection &db, const QHash<QString, TVarInfo> &vars)
{
    VarList.clear();
    m_varIndex.clear();
    for (const CheckRow &r : readCheckRows(db, ModelID))
        addVariables(r.cellModel, r.cellWC, r.ce, r.formula, vars);
}

TStringArray TQuoteCreator::addVariables(qint32 model, qint32 wc, qint32 ce,
                                         const QString &formula,
                                         const QHash<QString, TVarInfo> &vars)
{
    bool ok = false;
    const TStringArray tokens = TFormulaDecode::BracketTokens(formula, ok);
    if (!ok)
        return {}; // formulas that fail the check contribute nothing
    for (const QString &token : tokens) {
        if (checkDuplicate(wc, token))
            continue;
        const TVarInfo info = lookUp(vars, TFormulaDecode::StripBrackets(token));
        TVariables v;
        v.VariableID = info.VariableID;
        v.VariableType = info.VariableType;
        v.Token = token;
        v.ModelID = model;
        v.WCID = wc;
        v.CEID = ce;
        VarList.append(v);
        m_varIndex.insert({v.WCID, v.Token});
    }
    return tokens;
}

bool TQuoteCreator::checkDuplicate(qint32 WCID, const QString &Token)
{
    // The index follows VarList as getVariableList builds it; if a caller changed the list
    // itself, fall back to reading it.
    if (m_varIndex.size() == VarList.size())
        return m_varIndex.contains({WCID, Token});
    return std::any_of(VarList.cbegin(), VarList.cend(), [&](const TVariables &v) {
        return v.WCID == WCID && v.Token == Token;
    });
}

void TQuoteCreator::loadExistingLines(Sql::Connection &db, qint32 SetupID)
{
    ExistingQuoteIDs.clear();
    m_firstLine.clear();
    m_unclaimed.clear();
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable FROM Quote "
        "WHERE QuoteSetupID=:SetupID ORDER BY QuoteID"));
    st.bind(pSetupID, SetupID);
    while (st.next()) {
        const qint32 id = qint32(st.integer(0));
        ExistingQuoteIDs.append(id);
        m_unclaimed.insert(id);
        // A line with a NULL key matches no generated line; it is deleted at the end.
        if (st.isNull(1) || st.isNull(2) || st.isNull(3))
            continue;
        const LineKey key{st.integer(1), st.integer(2), st.integer(3)};
        if (!m_firstLine.contains(key))
            m_firstLine.insert(key, id);
    }
    m_linesSetupID = SetupID;
    m_linesLoaded = true;
}

qint32 TQuoteCreator::isLineExists(qint32 SetupID, qint32 WCID, qint32 CEID, qint32 QuoteVariable)
{
    if (m_linesLoaded && SetupID == m_linesSetupID) {
        // During a generation the claim is the set's alone; ExistingQuoteIDs is brought in line
        // with it once at the end, so claiming stays constant time whatever the lines' order.
        const qint32 id = m_firstLine.value(LineKey{WCID, CEID, QuoteVariable}, -1);
        return id != -1 && m_unclaimed.remove(id) ? id : -1;
    }
    // Outside a generation: the same rule against the committed lines.
    const QVariant first = m_db.scalar(
        QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteSetupID=:SetupID AND "
                       "QuoteWCID=:WCID AND QuoteCEID=:CEID AND QuoteVariable=:QVar "
                       "ORDER BY QuoteID LIMIT 1"),
        {{pSetupID, SetupID}, {pWCID, WCID}, {pCEID, CEID}, {pQVar, QuoteVariable}});
    if (!first.isValid())
        return -1;
    const qint32 id = first.toInt();
    const auto it = std::find(ExistingQuoteIDs.begin(), ExistingQuoteIDs.end(), id);
    if (it == ExistingQuoteIDs.end())
        return -1;
    ExistingQuoteIDs.erase(it);
    return id;
}

bool TQuoteCreator::SaveQuoteVariables(qint32 SetupID, qint32 modelId)
{
    // No header, no lines: writing them would leave lines that belong to no quote.
    if (SetupID == -1) {
        ExistingQuoteIDs.clear();
        return false;
    }
    Sql::Connection &db = m_db;
    const QHash<QString, TVarInfo> vars = readVariables(db);
    QVector<GenRow> rows = readGenerationRows(db, modelId, vars);
    if (ModelID == modelId && !rows.isEmpty()) {
        // The generation query returns the check query's cells in the same order (the check
        // query adds only rows for centres without cells, whose missing formula contributes no
        // variable; a cell repeated for several sums repeats only tokens already listed), so
        // the variable list is built from its rows without reading the model twice.
        VarList.clear();
        m_varIndex.clear();
        for (GenRow &r : rows)
            r.tokens = addVariables(r.model, r.wc, r.ce, r.formula, vars);
    } else {
        getVariableList(db, vars);
        for (GenRow &r : rows) {
            bool ok = false;
            r.tokens = TFormulaDecode::BracketTokens(r.formula, ok);
            if (!ok)
                r.tokens.clear();
        }
    }
    loadExistingLines(db, SetupID);
    struct Unload
    {
        bool &loaded;
        ~Unload() { loaded = false; }
    } unload{m_linesLoaded};
    if (rows.isEmpty())
        return false; // nothing is written or deleted
    writeLines(db, SetupID, rows);
    return true;
}

void TQuoteCreator::writeLines(Sql::Connection &db, qint32 SetupID, const QVector<GenRow> &rows)
{
    Sql::Transaction tr(db);
    Sql::Statement inputUpdate = db.prepare(kInputUpdate);
    Sql::Statement inputInsert = db.prepare(kInputInsert);
    Sql::Statement resultUpdate = db.prepare(kResultUpdate);
    Sql::Statement resultInsert = db.prepare(kResultInsert);
    Sql::Statement totalUpdate = db.prepare(kTotalUpdate);
    Sql::Statement totalInsert = db.prepare(kTotalInsert);
    Sql::Statement lastTotalUpdate = db.prepare(kLastTotalUpdate);
    Sql::Statement priceUpdate = db.prepare(kPriceUpdate);
    const QVariant null;
    qint32 order = 0;

    auto writeInput = [&](const TVariables &v) {
        ++order;
        const QString name = TFormulaDecode::StripBrackets(v.Token);
        const qint32 id = isLineExists(SetupID, v.WCID, v.CEID, v.VariableID);
        if (id != -1) {
            inputUpdate.bind(pSetupID, SetupID).bind(pQVarName, name).bind(pOrder, order);
            inputUpdate.bind(pQuoteID, id).run();
        } else {
            inputInsert.bind(pSetupID, SetupID).bind(pWCID, v.WCID).bind(pCEID, v.CEID);
            inputInsert.bind(pQVar, v.VariableID).bind(pQVarName, name).bind(pVarValue, null);
            inputInsert.bind(pQVarType, v.VariableType).bind(pOrder, order).run();
        }
    };
    // The result line's INSERT also serves the last centre's total and the price line.
    auto insertLine = [&](qint32 wc, qint32 ce, qint32 key, const QString &name, qint32 type,
                          bool adder) {
        resultInsert.bind(pSetupID, SetupID).bind(pWCID, wc).bind(pCEID, ce).bind(pQVar, key);
        resultInsert.bind(pQVarName, name).bind(pQVarType, type).bind(pAdder, adder);
        resultInsert.bind(pOrder, order).run();
    };
    auto writeResult = [&](const GenRow &r) {
        ++order;
        const qint32 id = isLineExists(SetupID, r.wc, r.ce, r.cellKey);
        if (id != -1) {
            resultUpdate.bind(pSetupID, SetupID).bind(pQVarName, r.cellName).bind(pAdder, r.adder);
            resultUpdate.bind(pQVarType, 3).bind(pOrder, order).bind(pQuoteID, id).run();
        } else {
            insertLine(r.wc, r.ce, r.cellKey, r.cellName, 3, r.adder);
        }
    };
    auto writeTotal = [&](const GenRow &r, bool last) {
        ++order;
        // A centre's total takes its sum's plain name only when the look-up found the sum.
        const QString name = r.wcKey != -1 ? r.wcName : r.wcName + QStringLiteral(" Total");
        const qint32 id = isLineExists(SetupID, r.wc, -1, r.wcKey);
        if (id != -1) {
            Sql::Statement &st = last ? lastTotalUpdate : totalUpdate;
            st.bind(pSetupID, SetupID).bind(pQVarName, name).bind(pQVarValue, null);
            st.bind(pQVarType, 4).bind(pOrder, order).bind(pQuoteID, id);
            if (last)
                st.bind(pAdder, false);
            st.run();
        } else if (last) {
            insertLine(r.wc, -1, r.wcKey, name, 4, false);
        } else {
            totalInsert.bind(pSetupID, SetupID).bind(pWCID, r.wc).bind(pCEID, -1);
            totalInsert.bind(pQVar, r.wcKey).bind(pQVarName, name).bind(pQVarType, 4);
            totalInsert.bind(pOrder, order).run();
        }
    };
    auto writePrice = [&]() {
        ++order;
        const qint32 id = isLineExists(SetupID, -1, -1, -1);
        if (id != -1) {
            priceUpdate.bind(pSetupID, SetupID).bind(pQVarValue, null).bind(pAdder, false);
            priceUpdate.bind(pOrder, order).bind(pQuoteID, id).run();
        } else {
            insertLine(-1, -1, -1, QStringLiteral("Price"), 5, false);
        }
    };

    // A variable has one input line per centre, standing where the centre first uses it: just
    // before the result line of the first cell whose formula names it. Matching the line to a
    // row rather than to a cost element matters when a cost element comes back in a centre with
    // another cell between: a second line for the same keys could never claim its old line and
    // would lose its typed value at every regeneration.
    QHash<QPair<qint32, QString>, qsizetype> entryOf;
    for (qsizetype i = 0; i < VarList.size(); ++i)
        entryOf.insert({VarList.at(i).WCID, VarList.at(i).Token}, i);
    QSet<qsizetype> written;

    for (qsizetype r = 0; r < rows.size(); ++r) {
        const GenRow &row = rows.at(r);
        for (const QString &token : row.tokens) {
            const qsizetype i = entryOf.value({row.wc, token}, -1);
            if (i < 0 || VarList.at(i).VariableType == 2 || written.contains(i))
                continue;
            written.insert(i);
            writeInput(VarList.at(i));
        }
        if (r + 1 == rows.size()) {
            writeResult(row);
            writeTotal(row, true);
            writePrice();
            break;
        }
        const GenRow &next = rows.at(r + 1);
        if (next.wc != row.wc || next.ce != row.ce)
            writeResult(row);
        if (next.wc != row.wc)
            writeTotal(row, false);
    }

    ExistingQuoteIDs.removeIf([this](qint32 id) { return !m_unclaimed.contains(id); });
    Sql::Statement del = db.prepare(kDelete);
    for (const qint32 id : std::as_const(ExistingQuoteIDs))
        del.bind(pQuoteID, id).run();
    tr.commit();
}
