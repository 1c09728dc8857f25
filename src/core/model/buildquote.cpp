#include "core/model/buildquote.h"

#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/common/TextHash.h"

#include <algorithm>
#include <map>

// The generator reads everything it needs (the model, the variables, the header's existing
// lines) into memory before it begins writing, then writes the lines through a handful of
// statements prepared once, in one transaction. Existing lines are matched in memory by their
// four keys with the same rule a per-line query would follow: the first line of those keys in
// QuoteID order, claimed at most once, and only among the lines committed before the run.
//
// What a model generates does not depend on the quote: its lines, their keys, names, types and
// flags are laid out once per model (a plan), and each quote only matches the plan against its
// own lines. A claimed line is written only when one of the values its UPDATE sets differs from
// what is stored, so the rows after a regeneration are those a write of every line would leave.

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

// One row of the generation query: a cell with the names and keys of its lines.
struct FormulaTokens;

struct GenRow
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
    const FormulaTokens *tokens; // of the formula, taken apart once per text
};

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

using VarIndex = QSet<QPair<qint32, QString>>;

// A formula's variable tokens in order, and whether it passes the check.
struct FormulaTokens
{
    bool ok = false;
    TStringArray tokens;
};

// Appends the formula's variables not yet listed for the centre. Formulas that fail the check
// contribute nothing.
void addVariables(QVector<TVariables> &list, VarIndex &index, qint32 model, qint32 wc, qint32 ce,
                  const FormulaTokens &formula, const QHash<QString, TVarInfo> &vars)
{
    if (!formula.ok)
        return;
    for (const QString &token : formula.tokens) {
        if (index.contains({wc, token}))
            continue;
        const TVarInfo info = lookUp(vars, TFormulaDecode::StripBrackets(token));
        TVariables v;
        v.VariableID = info.VariableID;
        v.VariableType = info.VariableType;
        v.Token = token;
        v.ModelID = model;
        v.WCID = wc;
        v.CEID = ce;
        list.append(v);
        index.insert({wc, token});
    }
}

struct PlannedLine
{
    enum Kind { Input, Result, Total, LastTotal, Price };
    Kind kind;
    qint32 wc, ce, key;
    QString name;
    qint32 type;
    bool adder;
    QByteArray utf8 = {}; // the name as it is written and stored
};

} // namespace

struct TQuoteCreatorPlan
{
    QVector<TVariables> varList;
    VarIndex varIndex;
    QVector<PlannedLine> lines; // in generation order: the line at i gets QuoteOrder i + 1
};

// ---------------------------------------------------------------------------------------------
struct TQuoteCreatorCache::Data
{
    explicit Data(Sql::Connection &c)
        : db(c)
    {
    }

    struct Check
    {
        QVector<TQuoteErrorList> errors;
        bool complete = false;
    };
    struct Variables
    {
        QVector<TVariables> list;
        VarIndex index;
    };

    Sql::Connection &db;

    // Prepared on first use; handed out reset, its bindings to be set again.
    Sql::Statement &statement(const QString &sql) { return m_statements.get(sql); }

    // Table Variables by name, the first row of each name as a look-up by name would find it.
    const QHash<QString, TVarInfo> &variables()
    {
        if (m_variables)
            return *m_variables;
        Sql::Statement &st = statement(QStringLiteral(
            "SELECT VariableID, VariableType, VariableName, VariableDescription FROM Variables "
            "WHERE VariableName IS NOT NULL ORDER BY VariableID"));
        QHash<QString, TVarInfo> vars;
        while (st.next()) {
            const QString name = st.text(2);
            if (!vars.contains(name))
                vars.insert(name, {qint32(st.integer(0)), name, st.text(3), qint32(st.integer(1))});
        }
        return m_variables.emplace(std::move(vars));
    }

    const QVector<CheckRow> &checkRows(qint32 model)
    {
        if (const auto it = m_checkRows.constFind(model); it != m_checkRows.cend())
            return *it;
        Sql::Statement &st = statement(kCheckQuery);
        st.bind(QStringLiteral(":ModelID"), model);
        QVector<CheckRow> rows;
        while (st.next())
            rows.append({qint32(st.integer(0)), st.text(1), qint32(st.integer(2)), st.text(3),
                         st.text(4), qint32(st.integer(5)), qint32(st.integer(6))});
        return *m_checkRows.insert(model, rows);
    }

    // Models repeat their formulas from cell to cell and from centre to centre: each text is
    // taken apart once.
    const FormulaTokens &tokens(const QString &formula)
    {
        if (const auto it = m_tokens.find(formula); it != m_tokens.end())
            return it->second;
        FormulaTokens t;
        t.tokens = TFormulaDecode::BracketTokens(formula, t.ok);
        return m_tokens.emplace(formula, std::move(t)).first->second;
    }

    const Check &check(qint32 model)
    {
        if (const auto it = m_checks.constFind(model); it != m_checks.cend())
            return *it;
        const QVector<CheckRow> &rows = checkRows(model);
        Check c;
        c.complete = !rows.isEmpty();
        QHash<QString, bool> passes;
        c.errors.reserve(rows.size());
        for (const CheckRow &r : rows) {
            TQuoteErrorList e;
            e.WCID = r.setupWC;
            e.WCName = r.wcName;
            e.CEID = r.ce;
            e.CEName = r.ceName;
            // An empty formula fails the check, so a cell without a formula and a centre
            // without cost elements both leave the model incomplete.
            auto known = passes.constFind(r.formula);
            if (known == passes.cend())
                known = passes.insert(r.formula, TFormulaDecode(r.formula).CheckSyntax());
            e.IsError = !*known;
            e.ErrorKind = e.IsError ? 1 : 0;
            if (e.IsError)
                c.complete = false;
            c.errors.append(e);
        }
        return *m_checks.insert(model, c);
    }

    const Variables &variableList(qint32 model)
    {
        if (const auto it = m_variableLists.constFind(model); it != m_variableLists.cend())
            return *it;
        const QHash<QString, TVarInfo> &vars = variables();
        Variables v;
        for (const CheckRow &r : checkRows(model))
            addVariables(v.list, v.index, r.cellModel, r.cellWC, r.ce, tokens(r.formula), vars);
        return *m_variableLists.insert(model, v);
    }

    // The lines of model `generated`, with the variable list of model `listed` (the same model
    // but for a caller who initialised the creator on another one).
    const TQuoteCreatorPlan &plan(qint32 generated, qint32 listed)
    {
        const std::pair<qint32, qint32> key{generated, listed};
        if (const auto it = m_plans.find(key); it != m_plans.end())
            return *it->second;
        const QHash<QString, TVarInfo> &vars = variables();
        const QVector<GenRow> rows = generationRows(generated, vars);
        auto plan = std::make_unique<TQuoteCreatorPlan>();
        if (generated == listed && !rows.isEmpty()) {
            // The generation query returns the check query's cells in the same order (the
            // check query adds only rows for centres without cells, whose missing formula
            // contributes no variable; a cell repeated for several sums repeats only tokens
            // already listed), so the variable list is built from its rows without reading the
            // model twice.
            for (const GenRow &r : std::as_const(rows))
                addVariables(plan->varList, plan->varIndex, r.model, r.wc, r.ce, *r.tokens, vars);
        } else {
            const Variables &listedVars = variableList(listed);
            plan->varList = listedVars.list;
            plan->varIndex = listedVars.index;
        }
        layOut(*plan, rows);
        return *m_plans.emplace(key, std::move(plan)).first->second;
    }

private:
    // A sum's key is what the variable look-up finds for its name, brackets stripped like a
    // token's.
    QVector<GenRow> generationRows(qint32 model, const QHash<QString, TVarInfo> &vars)
    {
        Sql::Statement &st = statement(kGenerationQuery);
        st.bind(QStringLiteral(":ModelID"), model);
        // Consecutive rows repeat their texts (a centre's name on each of its cells, one formula
        // in many cells): a text equal to the one before it in its column is shared, not
        // decoded again.
        struct Repeated
        {
            bool null = true;
            QByteArray utf8;
            QString text;
        };
        auto text = [&](int col, Repeated &last) {
            const bool null = st.isNull(col);
            const QByteArrayView now = st.utf8(col);
            const bool changed = null != last.null || now != QByteArrayView(last.utf8);
            if (changed) {
                last.null = null;
                last.utf8 = now.toByteArray();
                last.text = null ? QString() : QString::fromUtf8(now.data(), now.size());
            }
            return changed;
        };
        Repeated formula, wcName;
        const FormulaTokens *formulaTokens = nullptr;
        // The named sum's name and key when there is one, else the plain name and -1.
        auto nameAndKey = [&](int sumColumn, QString &name, qint32 &key, auto plainName) {
            if (st.isNull(sumColumn)) {
                name = plainName();
                key = -1;
            } else {
                name = st.text(sumColumn);
                key = lookUp(vars, TFormulaDecode::StripBrackets(name)).VariableID;
            }
        };
        QVector<GenRow> rows;
        while (st.next()) {
            GenRow r;
            r.model = qint32(st.integer(0));
            r.wc = qint32(st.integer(1));
            r.ce = qint32(st.integer(2));
            r.adder = st.integer(3) != 0;
            nameAndKey(7, r.cellName, r.cellKey, [&] { return st.text(6); });
            nameAndKey(8, r.wcName, r.wcKey, [&] {
                text(5, wcName);
                return wcName.text;
            });
            if (text(4, formula) || !formulaTokens)
                formulaTokens = &tokens(formula.text);
            r.formula = formula.text;
            r.tokens = formulaTokens;
            rows.append(std::move(r));
        }
        return rows;
    }

    void layOut(TQuoteCreatorPlan &plan, const QVector<GenRow> &rows)
    {
        QVector<PlannedLine> &lines = plan.lines;
        auto result = [&](const GenRow &r) {
            lines.append({PlannedLine::Result, r.wc, r.ce, r.cellKey, r.cellName, 3, r.adder});
        };
        auto total = [&](const GenRow &r, PlannedLine::Kind kind) {
            // A centre's total takes its sum's plain name only when the look-up found the sum.
            const QString name = r.wcKey != -1 ? r.wcName : r.wcName + QStringLiteral(" Total");
            lines.append({kind, r.wc, -1, r.wcKey, name, 4, false});
        };

        // A variable has one input line per centre, standing where the centre first uses it:
        // just before the result line of the first cell whose formula names it. Matching the
        // line to a row rather than to a cost element matters when a cost element comes back
        // in a centre with another cell between: a second line for the same keys could never
        // claim its old line and would lose its typed value at every regeneration.
        const QVector<TVariables> &vars = plan.varList;
        QHash<QPair<qint32, QString>, qsizetype> entryOf;
        for (qsizetype i = 0; i < vars.size(); ++i)
            entryOf.insert({vars.at(i).WCID, vars.at(i).Token}, i);
        QSet<qsizetype> written;

        for (qsizetype r = 0; r < rows.size(); ++r) {
            const GenRow &row = rows.at(r);
            const FormulaTokens &formula = *row.tokens;
            static const TStringArray none;
            for (const QString &token : formula.ok ? formula.tokens : none) {
                const qsizetype i = entryOf.value({row.wc, token}, -1);
                if (i < 0 || vars.at(i).VariableType == 2 || written.contains(i))
                    continue;
                written.insert(i);
                const TVariables &v = vars.at(i);
                lines.append({PlannedLine::Input, v.WCID, v.CEID, v.VariableID,
                              TFormulaDecode::StripBrackets(v.Token), v.VariableType, false});
            }
            if (r + 1 == rows.size()) {
                result(row);
                total(row, PlannedLine::LastTotal);
                lines.append({PlannedLine::Price, -1, -1, -1, QStringLiteral("Price"), 5, false});
                break;
            }
            const GenRow &next = rows.at(r + 1);
            if (next.wc != row.wc || next.ce != row.ce)
                result(row);
            if (next.wc != row.wc)
                total(row, PlannedLine::Total);
        }
        // Every quote of the model binds the names, and compares them with what is stored, as
        // UTF-8: converted once here.
        for (PlannedLine &l : lines)
            l.utf8 = l.name.toUtf8();
    }

    Sql::StatementCache m_statements{db};
    std::optional<QHash<QString, TVarInfo>> m_variables;
    TextMap<FormulaTokens> m_tokens;
    QHash<qint32, QVector<CheckRow>> m_checkRows;
    QHash<qint32, Check> m_checks;
    QHash<qint32, Variables> m_variableLists;
    std::map<std::pair<qint32, qint32>, std::unique_ptr<TQuoteCreatorPlan>> m_plans;
};

TQuoteCreatorCache::TQuoteCreatorCache(Sql::Connection &db)
    : d(std::make_unique<Data>(db))
{
}

TQuoteCreatorCache::~TQuoteCreatorCache() = default;

// ---------------------------------------------------------------------------------------------
template<class F>
auto TQuoteCreator::withCache(F &&f)
{
    if (m_shared)
        return f(*m_shared->d);
    TQuoteCreatorCache::Data fresh(m_db);
    return f(fresh);
}

void TQuoteCreator::Init(qint32 modelId) { ModelID = modelId; }

bool TQuoteCreator::checkQuoteModel()
{
    return withCache([this](TQuoteCreatorCache::Data &c) {
        const TQuoteCreatorCache::Data::Check &check = c.check(ModelID);
        ErrorList = check.errors;
        return check.complete;
    });
}

void TQuoteCreator::getVariableList()
{
    withCache([this](TQuoteCreatorCache::Data &c) {
        const TQuoteCreatorCache::Data::Variables &v = c.variableList(ModelID);
        VarList = v.list;
        m_varIndex = v.index;
    });
}

bool TQuoteCreator::checkDuplicate(qint32 WCID, const QString &Token)
{
    // The index follows VarList as the generator builds it; if a caller changed the list
    // itself, fall back to reading it.
    if (m_varIndex.size() == VarList.size())
        return m_varIndex.contains({WCID, Token});
    return std::any_of(VarList.cbegin(), VarList.cend(), [&](const TVariables &v) {
        return v.WCID == WCID && v.Token == Token;
    });
}

void TQuoteCreator::loadExistingLines(TQuoteCreatorCache::Data &c, qint32 SetupID)
{
    ExistingQuoteIDs.clear();
    m_lines.clear();
    m_firstLine.clear();
    // Read in the order of the lines' index, which needs no sorting in SQL; the matching
    // depends only on the QuoteIDs, put in order below. Each value the UPDATEs set counts only
    // when it has the type such an UPDATE would store, so that a line is left alone only when
    // writing it would change nothing.
    Sql::Statement &st = c.statement(QStringLiteral(
        "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, QuoteVarType, "
        "QuoteAdder, QuoteOrder, QuoteVariableValue "
        "FROM Quote WHERE QuoteSetupID=:SetupID ORDER BY QuoteOrder, QuoteID"));
    st.bind(pSetupID, SetupID);
    while (st.next()) {
        auto integer = [&](int col) {
            return st.isInteger(col) ? std::optional<qint64>(st.integer(col)) : std::nullopt;
        };
        StoredLine line;
        line.id = qint32(st.integer(0));
        // A line with a NULL key matches no generated line; it is deleted at the end.
        if (!st.isNull(1) && !st.isNull(2) && !st.isNull(3))
            line.key = LineKey{st.integer(1), st.integer(2), st.integer(3)};
        if (st.isText(4))
            line.name = st.utf8(4).toByteArray();
        line.valueNull = st.isNull(8);
        line.type = integer(5);
        line.adder = integer(6);
        line.order = integer(7);
        m_lines.append(std::move(line));
    }
    std::sort(m_lines.begin(), m_lines.end(),
              [](const StoredLine &a, const StoredLine &b) { return a.id < b.id; });
    ExistingQuoteIDs.reserve(m_lines.size());
    m_firstLine.reserve(m_lines.size());
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const StoredLine &line = m_lines.at(i);
        ExistingQuoteIDs.append(line.id);
        if (line.key && !m_firstLine.contains(*line.key))
            m_firstLine.insert(*line.key, i);
    }
    m_linesSetupID = SetupID;
    m_linesLoaded = true;
}

const TQuoteCreator::StoredLine *TQuoteCreator::claim(const LineKey &key)
{
    const qsizetype i = m_firstLine.value(key, -1);
    if (i < 0 || m_lines[i].claimed)
        return nullptr;
    m_lines[i].claimed = true;
    return &m_lines[i];
}

qint32 TQuoteCreator::isLineExists(qint32 SetupID, qint32 WCID, qint32 CEID, qint32 QuoteVariable)
{
    if (m_linesLoaded && SetupID == m_linesSetupID) {
        // During a generation the claim is the lines' own; ExistingQuoteIDs is brought in line
        // with it once at the end, so claiming stays constant time whatever the lines' order.
        const StoredLine *line = claim(LineKey{WCID, CEID, QuoteVariable});
        return line ? line->id : -1;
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
    return withCache([&](TQuoteCreatorCache::Data &c) {
        // The model, the header and its lines are read in the transaction that writes: another
        // copy of the program on the file may change any of them until it begins, and lines
        // matched against what it left behind would take over lines that are gone or mean
        // something else now.
        Sql::Transaction tr(c.db);
        const TQuoteCreatorPlan &plan = c.plan(modelId, ModelID);
        VarList = plan.varList;
        m_varIndex = plan.varIndex;
        loadExistingLines(c, SetupID);
        struct Unload
        {
            bool &loaded;
            ~Unload() { loaded = false; }
        } unload{m_linesLoaded};
        if (plan.lines.isEmpty())
            return false; // nothing is written or deleted
        requireHeader(c, SetupID, modelId);
        writeLines(c, SetupID, plan);
        tr.commit();
        return true;
    });
}

void TQuoteCreator::requireHeader(TQuoteCreatorCache::Data &c, qint32 SetupID, qint32 modelId)
{
    // Lines of a header that is gone would belong to no quote; lines of another model than the
    // header names now would be priced with formulas they were not made from.
    Sql::Statement &st = c.statement(
        QStringLiteral("SELECT QS_Model, QS_Name FROM QuoteSetup WHERE QS_ID=:SetupID"));
    st.bind(pSetupID, SetupID);
    if (!st.next())
        throw StaleWrite(StaleWrite::Subject::Quote, StaleWrite::Cause::Gone);
    const bool sameModel = st.isInteger(0) && st.integer(0) == modelId;
    const QString name = st.text(1);
    st.reset();
    if (!sameModel)
        throw StaleWrite(StaleWrite::Subject::Quote, StaleWrite::Cause::Changed, name);
}

void TQuoteCreator::writeLines(TQuoteCreatorCache::Data &c, qint32 SetupID,
                               const TQuoteCreatorPlan &plan)
{
    Sql::Statement &inputUpdate = c.statement(kInputUpdate);
    Sql::Statement &inputInsert = c.statement(kInputInsert);
    Sql::Statement &resultUpdate = c.statement(kResultUpdate);
    Sql::Statement &resultInsert = c.statement(kResultInsert);
    Sql::Statement &totalUpdate = c.statement(kTotalUpdate);
    Sql::Statement &totalInsert = c.statement(kTotalInsert);
    Sql::Statement &lastTotalUpdate = c.statement(kLastTotalUpdate);
    Sql::Statement &priceUpdate = c.statement(kPriceUpdate);
    const QVariant null;
    // What is the same for every line of the quote is bound once: a statement keeps its
    // bindings from one run to the next.
    for (Sql::Statement *st : {&inputUpdate, &inputInsert, &resultUpdate, &resultInsert,
                               &totalUpdate, &totalInsert, &lastTotalUpdate, &priceUpdate})
        st->bind(pSetupID, SetupID);
    inputInsert.bind(pVarValue, null);
    resultUpdate.bind(pQVarType, 3);
    totalUpdate.bind(pQVarValue, null).bind(pQVarType, 4);
    totalInsert.bind(pCEID, -1).bind(pQVarType, 4);
    lastTotalUpdate.bind(pAdder, false).bind(pQVarValue, null).bind(pQVarType, 4);
    priceUpdate.bind(pQVarValue, null).bind(pAdder, false);

    auto same = [](const std::optional<qint64> &stored, qint64 value) {
        return stored && *stored == value;
    };
    auto update = [&](const StoredLine &old, const PlannedLine &l, qint32 order) {
        const bool sameName = old.name && *old.name == l.utf8;
        switch (l.kind) {
        case PlannedLine::Input:
            if (sameName && same(old.order, order))
                return;
            inputUpdate.bind(pQVarName, l.utf8).bind(pOrder, order).bind(pQuoteID, old.id).run();
            return;
        case PlannedLine::Result:
            if (sameName && same(old.adder, l.adder) && same(old.type, 3) && same(old.order, order))
                return;
            resultUpdate.bind(pQVarName, l.utf8).bind(pAdder, l.adder).bind(pOrder, order)
                .bind(pQuoteID, old.id).run();
            return;
        case PlannedLine::Total:
            if (sameName && old.valueNull && same(old.type, 4) && same(old.order, order))
                return;
            totalUpdate.bind(pQVarName, l.utf8).bind(pOrder, order).bind(pQuoteID, old.id).run();
            return;
        case PlannedLine::LastTotal:
            if (sameName && same(old.adder, 0) && old.valueNull && same(old.type, 4)
                && same(old.order, order))
                return;
            lastTotalUpdate.bind(pQVarName, l.utf8).bind(pOrder, order).bind(pQuoteID, old.id).run();
            return;
        case PlannedLine::Price:
            if (old.valueNull && same(old.adder, 0) && same(old.order, order))
                return;
            priceUpdate.bind(pOrder, order).bind(pQuoteID, old.id).run();
            return;
        }
    };
    auto insert = [&](const PlannedLine &l, qint32 order) {
        switch (l.kind) {
        case PlannedLine::Input:
            inputInsert.bind(pWCID, l.wc).bind(pCEID, l.ce).bind(pQVar, l.key)
                .bind(pQVarName, l.utf8).bind(pQVarType, l.type).bind(pOrder, order).run();
            return;
        case PlannedLine::Total:
            totalInsert.bind(pWCID, l.wc).bind(pQVar, l.key).bind(pQVarName, l.utf8)
                .bind(pOrder, order).run();
            return;
        default:
            // The result line's INSERT also serves the last centre's total and the price line.
            resultInsert.bind(pWCID, l.wc).bind(pCEID, l.ce).bind(pQVar, l.key)
                .bind(pQVarName, l.utf8).bind(pQVarType, l.type).bind(pAdder, l.adder)
                .bind(pOrder, order).run();
            return;
        }
    };

    for (qsizetype i = 0; i < plan.lines.size(); ++i) {
        const PlannedLine &l = plan.lines.at(i);
        const qint32 order = qint32(i + 1);
        if (const StoredLine *old = claim(LineKey{l.wc, l.ce, l.key}))
            update(*old, l, order);
        else
            insert(l, order);
    }

    ExistingQuoteIDs.clear();
    for (const StoredLine &line : std::as_const(m_lines))
        if (!line.claimed)
            ExistingQuoteIDs.append(line.id);
    Sql::Statement &del = c.statement(kDelete);
    for (const qint32 id : std::as_const(ExistingQuoteIDs))
        del.bind(pQuoteID, id).run();
}
