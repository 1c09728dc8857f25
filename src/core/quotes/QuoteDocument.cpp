#include "core/quotes/QuoteDocument.h"

#include "core/app/Failure.h"
#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "core/common/TextHash.h"

#include <QVarLengthArray>

#include <cmath>

const QString QuoteDocument::TextNotOk = QStringLiteral("Line not ok");
const QString QuoteDocument::TextCalcError = QStringLiteral("Calculation error, check variables!");
const QString QuoteDocument::TextFailedValue = QStringLiteral("!!!");
const QString QuoteDocument::TextTableMissing = QStringLiteral("Table value missing");
const QString QuoteDocument::TextWrongType = QStringLiteral("Wrong variable type! Check the model!");

namespace {

// Where several rows match (periods that overlap, a model cell stored twice, a line number
// repeated), the first one stored counts, and the queries say so: the order SQLite returns rows
// in follows whatever index it reads through, and a price must not.
const QString kLoadQuery = QStringLiteral(
    "SELECT QS_Name, QS_Date, QS_Model, QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, "
    "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, ModelWCFormula "
    "FROM QuoteSetup LEFT JOIN Quote ON QS_ID=QuoteSetupID "
    "LEFT JOIN ModelWC ON QuoteWCID=ModelWCWCID AND QuoteCEID=ModelWCCostElement "
    "AND ModelWCModelID=QS_Model WHERE QS_ID=:QSID ORDER BY QuoteOrder ASC, QuoteID, ModelWCID");

enum LoadColumn {
    ColName, ColDate, ColModel, ColQuoteID, ColWCID, ColCEID, ColVariable, ColVariableName,
    ColValue, ColType, ColAdder, ColFormula
};

const QString kRateQuery = QStringLiteral(
    "SELECT VariableTableVarValue FROM VariableTable LEFT JOIN Variables "
    "ON VariableTableVarID=VariableID WHERE VariableTableVarID=:VarID "
    "AND VariableTableDateFrom<=:Date AND (VariableTableDateTo>:Date "
    "OR VariableTableDateTo IsNull OR VariableTableDateTo='') ORDER BY VariableTableID");

const QString kCostElementQuery = QStringLiteral(
    "SELECT CostElementID, CostElementName FROM CostElement ORDER BY CostElementOrder ASC");

const QString kSaveLine =
    QStringLiteral("UPDATE Quote SET QuoteVariableValue=:VarValue WHERE QuoteID=:QuoteID");

quint64 centreKey(qint32 nameId, qint32 centre)
{
    return (quint64(quint32(nameId)) << 32) | quint32(centre);
}

} // namespace

// Text to a small number, in the order first seen.
struct QuoteDocument::TextIds
{
    TextMap<qint32> ids;

    // The number of `text`, a new one when it is new (`created` tells).
    qint32 idOf(const QString &text, bool &created)
    {
        const auto [it, inserted] = ids.try_emplace(text, qint32(ids.size()));
        created = inserted;
        return it->second;
    }
    qint32 find(const QString &text) const
    {
        const auto it = ids.find(text);
        return it == ids.end() ? -1 : it->second;
    }
};

// The look-up tables of one quote. A token's name is matched by the lines of that name that are
// results (type above 1, any centre) and by the input lines of that name in the formula's own
// centre; both lists hold line indices in line order, so walking them merged visits the lines a
// scan from the first line would test, in the same order.
struct QuoteDocument::Span
{
    qint32 begin = 0;
    qint32 end = 0;
};

struct QuoteDocument::SlotRef
{
    Span low;  // the input lines of the name in the formula's centre
    Span high; // the result lines of the name
};

struct QuoteDocument::Index
{
    QVector<LineState> states;
    QVector<qint32> formulaOf; // per line: the prepared formula, -1 for a line without one
    QVector<qint32> firstSlot; // per line: its first entry in slotRefs
    QVector<SlotRef> slotRefs;
    std::vector<qint32> pool; // the line lists the spans point into
    TextIds nameIds;
    QVector<Span> results;         // per name: its result lines
    QHash<quint64, Span> inputs;   // per name and centre: its input lines
    QHash<qint32, int> sumOf;      // cost element to its entry in CeSums

    SlotRef find(const QString &name, qint32 centre) const { return find(nameIds.find(name), centre); }
    SlotRef find(qint32 nameId, qint32 centre) const
    {
        SlotRef r;
        if (nameId < 0)
            return r;
        r.high = results[nameId];
        r.low = inputs.value(centreKey(nameId, centre));
        return r;
    }
};

QuoteDocument::QuoteDocument(Sql::Connection &db)
    : QuoteDocument(db, Options())
{
}

QuoteDocument::QuoteDocument(Sql::Connection &db, Options options)
    : m_db(db)
    , m_statements(std::make_unique<Sql::StatementCache>(db))
    , m_options(options)
    , m_formulaIds(std::make_unique<TextIds>())
{
}

QuoteDocument::~QuoteDocument() = default;

void QuoteDocument::clear()
{
    Quotes.clear();
    m_index.clear();
    AllPricesOk = true;
}

double QuoteDocument::GetTableValue(Sql::Connection &db, qint32 variableId, const QString &date,
                                    qint32 &error)
{
    Sql::Statement st = db.prepare(kRateQuery);
    st.bind(QStringLiteral(":VarID"), variableId);
    st.bind(QStringLiteral(":Date"), date);
    if (st.next()) {
        error = 0;
        return st.real(0);
    }
    error = 1;
    return 0;
}

const QString &QuoteDocument::loadQueryText() { return kLoadQuery; }

int QuoteDocument::LoadQuotes(const TIntArray &quoteSetupIds)
{
    clear();
    for (const qint32 id : quoteSetupIds)
        if (!LoadQuote(int(Quotes.size()), id))
            break;
    return int(Quotes.size());
}

bool QuoteDocument::LoadQuote(int q, qint32 quoteSetupId)
{
    // However it ends, no statement kept for the next quote stays part way through its rows.
    struct ResetStatements
    {
        Sql::StatementCache &statements;
        ~ResetStatements() { statements.resetAll(); }
    } resetStatements{*m_statements};
    Sql::Statement &st = m_statements->get(kLoadQuery);
    st.bind(QStringLiteral(":QSID"), quoteSetupId);
    if (!st.next())
        return false;

    TQuoteBlock block;
    block.QuoteSetupID = quoteSetupId;
    block.QuoteName = st.text(ColName);
    block.QuoteDate = st.text(ColDate);
    block.QuoteModel = qint32(st.integer(ColModel));
    block.QuoteCurrency = GetModelCurrency(*m_statements, block.QuoteModel);
    Index ix;

    // Many lines of a quote ask for the same few rates on the one date.
    QHash<qint32, std::optional<double>> rates;
    Sql::Statement &rate = m_statements->get(kRateQuery);
    auto rateOf = [&](qint32 variable) {
        const auto known = rates.constFind(variable);
        if (known != rates.cend())
            return *known;
        rate.reset();
        rate.bind(QStringLiteral(":VarID"), variable);
        rate.bind(QStringLiteral(":Date"), block.QuoteDate);
        const std::optional<double> v = rate.next() ? std::optional<double>(rate.real(0)) : std::nullopt;
        rates.insert(variable, v);
        return v;
    };

    do {
        TQRecord rec;
        rec.QuoteID = qint32(st.integer(ColQuoteID));
        rec.QuoteWCID = qint32(st.integer(ColWCID));
        rec.QuoteCEID = qint32(st.integer(ColCEID));
        rec.QuoteVariable = qint32(st.integer(ColVariable));
        rec.QuoteVariableName = st.text(ColVariableName);
        rec.QuoteVarType = qint32(st.integer(ColType));
        if (rec.QuoteVarType == 3)
            rec.Formula = st.text(ColFormula);
        rec.Adder = st.integer(ColAdder) != 0;
        if (!st.isNull(ColValue)) {
            rec.Value = st.real(ColValue);
            rec.HasValue = rec.Ok = true;
            rec.Stored = rec.Value;
        }
        LineState state = LineState::Loaded;
        if (rec.QuoteVarType == 0 && rec.HasValue)
            TableValuesFromSave = true;
        if (rec.QuoteVarType == 0 && (!rec.HasValue || ReloadRates)) {
            // The look-up leaves Ok as it was.
            if (const std::optional<double> v = rateOf(rec.QuoteVariable)) {
                rec.Value = *v;
                rec.HasValue = true;
                state = LineState::RateFound;
            } else {
                rec.Value = 0;
                rec.HasValue = false;
                state = LineState::RateMissing;
            }
        }
        block.QuoteLines.append(std::move(rec));
        ix.states.append(state);
    } while (st.next());
    if (!m_typed.isEmpty())
        putBackTyped(block);

    if (q >= int(Quotes.size())) {
        Quotes.resize(q + 1);
        m_index.resize(size_t(q) + 1);
    }
    Quotes[q] = std::move(block);
    m_index[size_t(q)] = std::move(ix);
    buildIndex(q);
    return true;
}

void QuoteDocument::buildIndex(int q)
{
    const QVector<TQRecord> &lines = Quotes[q].QuoteLines;
    Index &ix = m_index[size_t(q)];
    const qsizetype n = lines.size();

    // Names to small numbers, then the lines counted per list and laid out in one pool.
    QVector<qint32> nameOf(n), inputList(n, -1);
    QVector<qint32> resultCount, inputCount;
    QHash<quint64, qint32> inputListIds;
    for (qsizetype i = 0; i < n; ++i) {
        const TQRecord &l = lines[i];
        bool isNew = false;
        const qint32 id = ix.nameIds.idOf(l.QuoteVariableName, isNew);
        if (isNew)
            resultCount.append(0);
        nameOf[i] = id;
        if (l.QuoteVarType > 1) {
            ++resultCount[id];
        } else {
            const quint64 key = centreKey(id, l.QuoteWCID);
            auto list = inputListIds.constFind(key);
            if (list == inputListIds.cend()) {
                list = inputListIds.insert(key, qint32(inputCount.size()));
                inputCount.append(0);
            }
            inputList[i] = *list;
            ++inputCount[*list];
        }
    }
    ix.pool.assign(size_t(n), 0);
    ix.results.resize(resultCount.size());
    QVector<Span> inputSpans(inputCount.size());
    qint32 at = 0;
    for (qsizetype k = 0; k < resultCount.size(); ++k) {
        ix.results[k] = {at, at};
        at += resultCount[k];
    }
    for (qsizetype k = 0; k < inputCount.size(); ++k) {
        inputSpans[k] = {at, at};
        at += inputCount[k];
    }
    for (qsizetype i = 0; i < n; ++i) {
        Span &s = inputList[i] < 0 ? ix.results[nameOf[i]] : inputSpans[inputList[i]];
        ix.pool[size_t(s.end++)] = qint32(i);
    }
    for (auto it = inputListIds.cbegin(); it != inputListIds.cend(); ++it)
        ix.inputs.insert(it.key(), inputSpans[it.value()]);

    // Each formula prepared once; each of its tokens pointed at the lines it can name. Big
    // models repeat a few formulas in many cells, so the names of a formula's tokens are
    // looked up once per quote, not once per line.
    ix.formulaOf.fill(-1, n);
    ix.firstSlot.fill(0, n);
    ix.slotRefs.clear();
    // Per prepared formula met in this quote: the names of its tokens here. Kept by formula,
    // not in a list as long as the document's formulas: a package of quotes on many models
    // would otherwise pay here for the formulas of every quote before.
    QHash<qint32, QVector<qint32>> tokenNames;
    for (qsizetype i = 0; i < n; ++i) {
        const TQRecord &l = lines[i];
        if (l.QuoteVarType != 3)
            continue;
        bool isNew = false;
        const qint32 f = m_formulaIds->idOf(l.Formula, isNew);
        if (isNew)
            m_formulas.append(TPreparedFormula(l.Formula));
        QVector<qint32> &names = tokenNames[f];
        const QStringList &tokens = m_formulas[f].slotNames();
        if (names.size() != tokens.size()) {
            names.clear();
            for (const QString &name : tokens)
                names.append(ix.nameIds.find(name));
        }
        ix.formulaOf[i] = f;
        ix.firstSlot[i] = qint32(ix.slotRefs.size());
        for (const qint32 name : std::as_const(names))
            ix.slotRefs.append(ix.find(name, l.QuoteWCID));
    }
}

LineState QuoteDocument::lineState(int q, int line) const
{
    return m_index[size_t(q)].states[line];
}

namespace {

// The first line of the two lists, merged in line order, that has a value.
const TQRecord *firstWithValue(const std::vector<qint32> &pool, qint32 a, qint32 aEnd, qint32 b,
                               qint32 bEnd, const QVector<TQRecord> &lines)
{
    while (a < aEnd || b < bEnd) {
        qint32 line;
        if (b >= bEnd || (a < aEnd && pool[size_t(a)] < pool[size_t(b)]))
            line = pool[size_t(a++)];
        else
            line = pool[size_t(b++)];
        if (lines[line].HasValue)
            return &lines[line];
    }
    return nullptr;
}

} // namespace

const TQRecord *QuoteDocument::valueLine(int q, const SlotRef &s) const
{
    return firstWithValue(m_index[size_t(q)].pool, s.low.begin, s.low.end, s.high.begin,
                          s.high.end, Quotes[q].QuoteLines);
}

double QuoteDocument::findVarValue(const QString &name, int q, qint32 centre, qint32 &error) const
{
    error = 1;
    if (q < 0 || q >= int(Quotes.size()))
        return 0;
    const TQRecord *line = valueLine(q, m_index[size_t(q)].find(name, centre));
    if (!line)
        return 0;
    error = 0;
    return line->Value;
}

QString QuoteDocument::MakeValuedFormula(const QString &formula, int q, int line,
                                         qint32 &error) const
{
    error = 0;
    qint32 centre = 0;
    if (q >= 0 && q < int(Quotes.size()) && line >= 0 && line < Quotes[q].QuoteLines.size())
        centre = Quotes[q].QuoteLines[line].QuoteWCID;
    const TPreparedFormula prepared(formula);
    QVector<double> values;
    for (const QString &name : prepared.slotNames()) {
        qint32 err = 0;
        values.append(findVarValue(name, q, centre, err));
        if (err != 0)
            error = err;
    }
    if (error == 0)
        return prepared.valuedText(values.constData());
    // A token without value stays as it is written.
    QString out;
    qsizetype slot = 0;
    for (const QString &token : TFormulaDecode(formula).GetTokens()) {
        if (token.startsWith(QLatin1Char('[')) || token.startsWith(QLatin1Char('{'))) {
            qint32 err = 0;
            const double v = findVarValue(prepared.slotNames().at(slot++), q, centre, err);
            out += err != 0 ? token : Numbers::formulaValue(v);
        } else {
            out += token;
        }
    }
    return out;
}

void QuoteDocument::recalculate()
{
    m_saved = false;
    runCalculation();
}

void QuoteDocument::refreshRates()
{
    m_saved = false;
    ReloadRates = true;
}

void QuoteDocument::runCalculation()
{
    AllPricesOk = true;
    QVarLengthArray<double, 16> values;
    for (int q = 0; q < int(Quotes.size()); ++q) {
        TQuoteBlock &block = Quotes[q];
        Index &ix = m_index[size_t(q)];
        block.CeSums.clear();
        ix.sumOf.clear();
        QVector<TQRecord> &lines = block.QuoteLines;
        bool hasPrice = false;
        int s = 0;
        // The price adds the centre totals from the first line on and stops at the first that
        // failed; every total before a price line is calculated earlier in the same pass, so
        // the sum runs along with the pass.
        double totals = 0;
        bool totalFailed = false;
        for (int i = 0; i < lines.size(); ++i) {
            TQRecord &line = lines[i];
            switch (line.QuoteVarType) {
            case 3: {
                const TPreparedFormula &f = m_formulas[ix.formulaOf[i]];
                const qsizetype slotCount = f.slotNames().size();
                values.resize(slotCount);
                bool valued = true;
                for (qsizetype k = 0; k < slotCount && valued; ++k) {
                    const TQRecord *named = valueLine(q, ix.slotRefs[ix.firstSlot[i] + qint32(k)]);
                    valued = named != nullptr;
                    if (named)
                        values[k] = named->Value;
                }
                if (!valued)
                    break; // a token without value: the line keeps what it had
                qint32 flag = 0;
                const double v = f.Evaluate(values.constData(), flag);
                if (flag != 0) {
                    line.HasValue = line.Ok = false;
                    ix.states[i] = LineState::Failed;
                } else {
                    line.Value = v;
                    line.HasValue = line.Ok = true;
                    ix.states[i] = LineState::Calculated;
                }
                break;
            }
            case 4: {
                double sum = 0;
                bool ok = true;
                for (int j = s; j <= i; ++j) {
                    const TQRecord &l = lines[j];
                    if (l.QuoteVarType == 3 && l.Adder) {
                        if (!l.Ok) {
                            ok = false;
                            break;
                        }
                        sum += l.Value;
                    }
                    if (l.QuoteVarType == 3 && l.Ok)
                        AddValueToCe(q, l.QuoteCEID, l.Value);
                }
                // Finite results can add up to more than a number holds: such a total fails
                // as a formula that overflows does, rather than carry "inf" into the price.
                ok = ok && std::isfinite(sum);
                line.Value = sum;
                line.HasValue = line.Ok = ok;
                ix.states[i] = ok ? LineState::Calculated : LineState::Failed;
                if (!totalFailed) {
                    if (ok)
                        totals += sum;
                    else
                        totalFailed = true;
                }
                s = i + 1;
                break;
            }
            case 5: {
                const bool ok = !totalFailed && std::isfinite(totals);
                line.Value = totals;
                line.HasValue = line.Ok = ok;
                ix.states[i] = ok ? LineState::Calculated : LineState::Failed;
                hasPrice = true;
                if (!ok)
                    AllPricesOk = false;
                break;
            }
            default:
                break;
            }
        }
        // A quote without a price line has no price to share its costs by.
        if (!hasPrice)
            AllPricesOk = false;
    }
}

void QuoteDocument::AddValueToCe(int q, qint32 ceid, double value)
{
    const int k = FindSumItem(q, ceid);
    if (k >= 0) {
        Quotes[q].CeSums[k].Amount += value;
        return;
    }
    m_index[size_t(q)].sumOf.insert(ceid, int(Quotes[q].CeSums.size()));
    Quotes[q].CeSums.append({ceid, QString(), value});
}

int QuoteDocument::FindSumItem(int q, qint32 ceid) const
{
    return m_index[size_t(q)].sumOf.value(ceid, -1);
}

double QuoteDocument::GetPrice(int q) const
{
    const QVector<TQRecord> &lines = Quotes[q].QuoteLines;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].QuoteVarType == 5)
            return lines[i].Value;
    return -1;
}

bool QuoteDocument::priceOk(int q) const
{
    const QVector<TQRecord> &lines = Quotes[q].QuoteLines;
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].QuoteVarType == 5)
            return lines[i].Ok && m_index[size_t(q)].states[i] == LineState::Calculated;
    return false;
}

PnLFigures QuoteDocument::pnlFigures(const QVector<double> &volumes) const
{
    PnLFigures p;
    const int n = int(Quotes.size());
    for (int q = 0; q < n; ++q) {
        const double volume = q < volumes.size() ? volumes[q] : 1.0;
        p.prices.append(GetPrice(q));
        p.volumes.append(volume);
        p.revenues.append(priceOk(q) ? p.prices[q] * volume : 0.0);
        p.totalRevenue += p.revenues[q];
    }
    Sql::Statement st = m_db.prepare(kCostElementQuery);
    while (st.next()) {
        PnLFigures::Element e;
        e.id = qint32(st.integer(0));
        e.name = st.text(1);
        for (int q = 0; q < n; ++q) {
            const int k = FindSumItem(q, e.id);
            if (k < 0) {
                e.amounts.append(std::nullopt);
                continue;
            }
            e.amounts.append(Quotes[q].CeSums[k].Amount);
            e.total += Quotes[q].CeSums[k].Amount * p.volumes[q];
        }
        p.elements.append(e);
    }
    return p;
}

bool QuoteDocument::isEditable(int q, int line) const
{
    return m_options.editable && q >= 0 && q < int(Quotes.size()) && line >= 0
        && line < Quotes[q].QuoteLines.size() && Quotes[q].QuoteLines[line].QuoteVarType == 1;
}

QuoteDocument::Entry QuoteDocument::typeValue(int q, int line, const QString &text)
{
    if (!isEditable(q, line))
        return Entry::Refused;
    const auto number = Numbers::parse(text);
    if (!number)
        return Entry::Refused;
    TQRecord &l = Quotes[q].QuoteLines[line];
    // Only a value the line really has can be "the same": 0 typed into an empty cell counts.
    if (l.HasValue && *number == l.Value)
        return Entry::Unchanged;
    l.Value = *number;
    l.HasValue = true;
    m_saved = false;
    return Entry::Changed;
}

namespace {

// A value as the file holds it, read the way loading reads it, so that an unchanged value
// compares equal to what was loaded.
std::optional<double> storedValue(const Sql::Statement &st, int column)
{
    return st.isNull(column) ? std::nullopt : std::optional<double>(st.real(column));
}

bool isInput(const TQRecord &line) { return line.QuoteVarType <= 1; }

// A header without lines loads as one line without a key: it stands for no stored line.
bool isStoredLine(const TQRecord &line) { return line.QuoteID > 0; }

} // namespace

void QuoteDocument::requireAsLoaded(int q, Sql::Statement &header, Sql::Statement &lines) const
{
    const TQuoteBlock &block = Quotes[q];
    auto refuse = [&](StaleWrite::Cause cause) {
        header.reset();
        lines.reset();
        throw StaleWrite(StaleWrite::Subject::QuoteValues, cause, block.QuoteName);
    };
    header.reset();
    header.bind(QStringLiteral(":QSID"), block.QuoteSetupID);
    if (!header.next())
        refuse(StaleWrite::Cause::Gone);
    // Another model or date prices the same lines differently: the calculated values would
    // stand for a quote that is no longer stored.
    if (header.integer(0) != block.QuoteModel || header.text(1) != block.QuoteDate)
        refuse(StaleWrite::Cause::Changed);
    header.reset();

    // The stored lines and the loaded ones walked side by side in the loading's order: a line
    // regenerated, added, removed or moved, or an input whose value another window stored,
    // means the values in memory no longer belong where they would be written.
    lines.reset();
    lines.bind(QStringLiteral(":QSID"), block.QuoteSetupID);
    qint32 previous = 0;
    for (const TQRecord &line : block.QuoteLines) {
        // A line shown twice (a model cell stored twice) is one stored line.
        if (!isStoredLine(line) || line.QuoteID == previous)
            continue;
        previous = line.QuoteID;
        if (!lines.next())
            refuse(StaleWrite::Cause::Changed);
        const bool same = lines.integer(0) == line.QuoteID && lines.integer(1) == line.QuoteWCID
                          && lines.integer(2) == line.QuoteCEID
                          && lines.integer(3) == line.QuoteVariable
                          && lines.text(4) == line.QuoteVariableName
                          && lines.integer(5) == line.QuoteVarType
                          && (!isInput(line) || storedValue(lines, 6) == line.Stored);
        if (!same)
            refuse(StaleWrite::Cause::Changed);
    }
    if (lines.next())
        refuse(StaleWrite::Cause::Changed);
    lines.reset();
}

void QuoteDocument::SaveQuote()
{
    Sql::Transaction tr(m_db);
    Sql::Statement header =
        m_db.prepare(QStringLiteral("SELECT QS_Model, QS_Date FROM QuoteSetup WHERE QS_ID=:QSID"));
    Sql::Statement lines = m_db.prepare(QStringLiteral(
        "SELECT QuoteID, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, QuoteVarType, "
        "QuoteVariableValue FROM Quote WHERE QuoteSetupID=:QSID ORDER BY QuoteOrder ASC, QuoteID"));
    Sql::Statement st = m_db.prepare(kSaveLine);
    const QString pValue = QStringLiteral(":VarValue"), pId = QStringLiteral(":QuoteID");
    for (int q = 0; q < int(Quotes.size()); ++q) {
        requireAsLoaded(q, header, lines);
        for (const TQRecord &line : std::as_const(Quotes[q].QuoteLines)) {
            if (!isStoredLine(line))
                continue;
            st.bind(pValue, line.HasValue ? QVariant(line.Value) : QVariant());
            st.bind(pId, line.QuoteID);
            st.run();
            requireOneRowChanged(m_db.changes(), StaleWrite::Subject::QuoteValues,
                                 Quotes[q].QuoteName);
        }
    }
    tr.commit();
    for (TQuoteBlock &block : Quotes)
        for (TQRecord &line : block.QuoteLines)
            line.Stored = line.HasValue ? std::optional<double>(line.Value) : std::nullopt;
    m_typed.clear();
    m_saved = true;
}

void QuoteDocument::keepTypedValues()
{
    m_typed.clear();
    for (int q = 0; q < int(Quotes.size()); ++q) {
        const TQuoteBlock &block = Quotes[q];
        for (int i = 0; i < block.QuoteLines.size(); ++i) {
            const TQRecord &l = block.QuoteLines[i];
            const std::optional<double> now = l.HasValue ? std::optional<double>(l.Value) : std::nullopt;
            if (isEditable(q, i) && now && now != l.Stored)
                m_typed.insert(l.QuoteID, {block.QuoteSetupID, l.QuoteWCID, l.QuoteCEID,
                                           l.QuoteVariable, l.QuoteVariableName, *now});
        }
    }
}

void QuoteDocument::putBackTyped(TQuoteBlock &block)
{
    for (TQRecord &l : block.QuoteLines) {
        const auto it = m_typed.constFind(l.QuoteID);
        if (it == m_typed.cend())
            continue;
        const TypedValue &t = *it;
        // Only on the line it was typed for: the same quote, keys and name, still a manual one.
        if (t.quote == block.QuoteSetupID && t.wc == l.QuoteWCID && t.ce == l.QuoteCEID
            && t.variable == l.QuoteVariable && t.name == l.QuoteVariableName
            && l.QuoteVarType == 1 && m_options.editable) {
            l.Value = t.value;
            l.HasValue = true;
            m_saved = false;
        }
        m_typed.erase(it);
    }
}
