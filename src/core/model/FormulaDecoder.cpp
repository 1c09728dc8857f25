#include "core/model/FormulaDecoder.h"

#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "core/common/Numbers.h"

#include <QHash>
#include <QVarLengthArray>
#include <cmath>

// The engine works on spans of the formula text rather than on copied token strings: the
// quote calculation evaluates every line of every quote through here, so the hot path makes
// no allocation. The public list-returning operations build their strings from the same spans.

namespace {

enum class Kind : quint8 { Operand, Operator, Function, Open, Close };

struct Item
{
    qsizetype pos;
    qsizetype len;
    Kind kind;
    char code; // the operator character, or the function's initial ('s', 'c', 't', 'l', 'n')
};

using Items = QVarLengthArray<Item, 64>;

bool isWordChar(char16_t c)
{
    return c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')
        || (c >= u'a' && c <= u'z');
}

// Exactly nine: the closing brackets, the blank and the comma are deliberately not among them.
bool isBreakChar(char16_t c)
{
    switch (c) {
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u'-':
    case u'/':
    case u'[':
    case u'^':
    case u'{':
        return true;
    default:
        return false;
    }
}

char16_t asciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// The function's code, or 0 when the token is no function name.
char functionCode(QStringView t)
{
    if (t.size() != 3)
        return 0;
    const char16_t a = asciiLower(t[0].unicode()), b = asciiLower(t[1].unicode()),
                   c = asciiLower(t[2].unicode());
    if (a == u's' && b == u'i' && c == u'n')
        return 's';
    if (a == u'c' && b == u'o' && c == u's')
        return 'c';
    if (a == u't' && b == u'a' && c == u'n')
        return 't';
    if (a == u'l' && b == u'o' && c == u'g')
        return 'l';
    if (a == u'n' && b == u'e' && c == u'g')
        return 'n';
    return 0;
}

char operatorCode(QStringView t)
{
    if (t.size() != 1)
        return 0;
    switch (t[0].unicode()) {
    case u'+':
        return '+';
    case u'-':
        return '-';
    case u'*':
        return '*';
    case u'/':
        return '/';
    case u'^':
        return '^';
    default:
        return 0;
    }
}

Item classify(QStringView text, qsizetype pos, qsizetype len)
{
    const QStringView t = text.mid(pos, len);
    if (const char op = operatorCode(t))
        return {pos, len, Kind::Operator, op};
    if (const char fn = functionCode(t))
        return {pos, len, Kind::Function, fn};
    if (t.size() == 1 && t[0] == u'(')
        return {pos, len, Kind::Open, 0};
    if (t.size() == 1 && t[0] == u')')
        return {pos, len, Kind::Close, 0};
    return {pos, len, Kind::Operand, 0};
}

int precedence(char op)
{
    switch (op) {
    case '+':
    case '-':
        return 1;
    case '*':
    case '/':
        return 2;
    case '^':
        return 3;
    default:
        return 0;
    }
}

// Splits the text as the formula language defines tokens: a word runs to the next break
// character (glue characters such as a blank or a comma stay in it), a bracket token to the
// first closing bracket of either kind, anything else takes the glue characters after it.
void tokenize(QStringView text, Items &out)
{
    out.clear();
    const qsizetype n = text.size();
    qsizetype start = 0;
    bool word = false, bracket = false;
    for (qsizetype p = 0; p < n; ++p) {
        const char16_t c = text[p].unicode();
        if (!bracket) {
            if (isWordChar(c))
                word = true;
            if (c == u'[' || c == u'{')
                bracket = true;
        }
        if (p == n - 1) {
            out.append(classify(text, start, p + 1 - start));
            break;
        }
        const char16_t next = text[p + 1].unicode();
        bool split = false;
        if (word) {
            split = isBreakChar(next);
        } else if ((isBreakChar(next) || isWordChar(next)) && !bracket) {
            split = true;
        } else if (bracket && (c == u']' || c == u'}')) {
            split = true;
        }
        if (split) {
            out.append(classify(text, start, p + 1 - start));
            start = p + 1;
            word = false;
            bracket = false;
        }
    }
}

// Infix to postfix with an operator stack. An unmatched "(" ends up in the output, where it
// counts as an operand; an unmatched ")" empties the stack and is otherwise ignored.
void toRpn(const Items &tokens, Items &out)
{
    out.clear();
    Items stack;
    for (const Item &t : tokens) {
        switch (t.kind) {
        case Kind::Operand:
            out.append(t);
            break;
        case Kind::Function:
        case Kind::Open:
            stack.append(t);
            break;
        case Kind::Operator: {
            const bool right = t.code == '^';
            const int prec = precedence(t.code);
            while (!stack.isEmpty()) {
                const Item &top = stack.last();
                bool pop = false;
                if (top.kind == Kind::Operator) {
                    const int topPrec = precedence(top.code);
                    pop = right ? topPrec > prec : topPrec >= prec;
                } else if (top.kind == Kind::Function) {
                    pop = true;
                }
                if (!pop)
                    break;
                out.append(top);
                stack.removeLast();
            }
            stack.append(t);
            break;
        }
        case Kind::Close:
            while (!stack.isEmpty() && stack.last().kind != Kind::Open) {
                out.append(stack.last());
                stack.removeLast();
            }
            if (!stack.isEmpty()) {
                stack.removeLast(); // the matching "("
                if (!stack.isEmpty() && stack.last().kind == Kind::Function) {
                    out.append(stack.last());
                    stack.removeLast();
                }
            }
            break;
        }
    }
    while (!stack.isEmpty()) {
        Item t = stack.last();
        stack.removeLast();
        out.append(t);
    }
}

TStringArray toStrings(QStringView text, const Items &items)
{
    TStringArray list;
    list.reserve(items.size());
    for (const Item &t : items)
        list.append(text.mid(t.pos, t.len).toString());
    return list;
}

void traceRpn(const QString &formula, QStringView text, const Items &rpn)
{
    if (!lcTrace().isDebugEnabled())
        return;
    DebugLog(QStringLiteral("Original formula: ") + formula);
    DebugLog(QStringLiteral("RPN formula: ") + toStrings(text, rpn).join(QLatin1Char(' ')));
}

void traceNewCalc() { DebugLog("******** NEW CALC *******"); }

// The shape check: the postfix walk on a count of values. Every operand adds one value, an
// operator needs two and leaves one, a function needs one; one value must be left.
bool checkShape(const Items &rpn)
{
    qsizetype values = 0;
    for (const Item &t : rpn) {
        if (t.kind == Kind::Function) {
            if (values < 1)
                return false;
        } else if (t.kind == Kind::Operator) {
            if (values < 2)
                return false;
            --values;
        } else {
            ++values;
        }
    }
    return values == 1;
}

// One step of the evaluation, rounded to 15 significant digits as its text would be; nullopt
// for a step without a finite value (division by zero, log of zero or below, overflow, NaN).
std::optional<double> stepResult(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    return Numbers::roundGeneral(v);
}

std::optional<double> applyFunction(char fn, double x)
{
    switch (fn) {
    case 's':
        return stepResult(std::sin(x));
    case 'c':
        return stepResult(std::cos(x));
    case 't':
        return stepResult(std::tan(x));
    case 'l':
        return stepResult(std::log(x));
    default:
        return stepResult(-x);
    }
}

std::optional<double> applyOperator(char op, double a, double b)
{
    switch (op) {
    case '+':
        return stepResult(a + b);
    case '-':
        return stepResult(a - b);
    case '*':
        return stepResult(a * b);
    case '/':
        return stepResult(a / b);
    default:
        return stepResult(std::pow(a, b));
    }
}

// The value walk over a postfix list. Whatever cannot be computed ends in ErrorFlag 1 and 0:
// one bad formula fails its own line, never the calculation pass around it. `operand` gives the
// value of an operand item (nullopt: it is no number).
template<typename OperandValue>
double evaluateItems(const Items &rpn, OperandValue operand, qint32 &ErrorFlag)
{
    QVarLengthArray<double, 32> values;
    for (const Item &t : rpn) {
        std::optional<double> v;
        if (t.kind == Kind::Function) {
            if (values.isEmpty())
                break;
            v = applyFunction(t.code, values.last());
            values.removeLast();
        } else if (t.kind == Kind::Operator) {
            if (values.size() < 2)
                break;
            const double b = values.last();
            values.removeLast();
            const double a = values.last();
            values.removeLast();
            v = applyOperator(t.code, a, b);
        } else {
            v = operand(t);
        }
        if (!v)
            break;
        values.append(*v);
        if (&t == &rpn.last() && values.size() == 1) {
            ErrorFlag = 0;
            return values.first();
        }
    }
    ErrorFlag = 1;
    return 0;
}

// Tokenises the engine's formula into its Tokens and gives the postfix list, with the trace
// lines every conversion writes.
void formulaRpn(TFormulaDecode &d, Items &rpn)
{
    traceNewCalc();
    Items tokens;
    tokenize(d.Formula, tokens);
    d.Tokens = toStrings(d.Formula, tokens);
    toRpn(tokens, rpn);
    traceRpn(d.Formula, d.Formula, rpn);
}

} // namespace

// ---------------------------------------------------------------------------------------------
TFormulaDecode::TFormulaDecode(const QString &formula)
    : Formula(formula)
{
}

void TFormulaDecode::Tokenize(const QString &text)
{
    traceNewCalc();
    Items items;
    tokenize(text, items);
    Tokens = toStrings(text, items);
}

TStringArray TFormulaDecode::GetTokens()
{
    Tokenize(Formula);
    return Tokens;
}

TStringArray TFormulaDecode::ConvertToRpn()
{
    Items rpn;
    formulaRpn(*this, rpn);
    return toStrings(Formula, rpn);
}

bool TFormulaDecode::CheckSyntax()
{
    Items rpn;
    formulaRpn(*this, rpn);
    return checkShape(rpn);
}

TStringArray TFormulaDecode::BracketTokens(const QString &formula, bool &SyntaxOk)
{
    traceNewCalc();
    Items tokens, rpn;
    tokenize(formula, tokens);
    toRpn(tokens, rpn);
    traceRpn(formula, formula, rpn);
    SyntaxOk = checkShape(rpn);
    if (SyntaxOk)
        traceNewCalc(); // the generator takes the tokens of a formula that passed: GetTokens
    TStringArray out;
    for (const Item &t : tokens)
        if (formula.at(t.pos) == u'[' || formula.at(t.pos) == u'{')
            out.append(formula.mid(t.pos, t.len));
    return out;
}

double TFormulaDecode::Evaluate(qint32 &ErrorFlag)
{
    // The token strings are of no use to a value: the spans alone are converted.
    traceNewCalc();
    Items tokens, rpn;
    tokenize(Formula, tokens);
    toRpn(tokens, rpn);
    traceRpn(Formula, Formula, rpn);
    const QStringView text(Formula);
    return evaluateItems(
        rpn, [text](const Item &t) { return Numbers::parse(text.mid(t.pos, t.len)); }, ErrorFlag);
}

double TFormulaDecode::EvaluateRpn(const TStringArray &rpn, qint32 &ErrorFlag)
{
    Items items;
    for (qsizetype i = 0; i < rpn.size(); ++i) {
        Item t = classify(rpn.at(i), 0, rpn.at(i).size());
        t.pos = i; // the list index; the text is the whole string
        items.append(t);
    }
    return evaluateItems(
        items, [&rpn](const Item &t) { return Numbers::parse(QStringView(rpn.at(t.pos))); },
        ErrorFlag);
}

// ---------------------------------------------------------------------------------------------
// A prepared formula gives what the text route gives: every variable token replaced by its
// value written "%.16f" (negatives "neg(" + |v| + ")"), the text tokenised and evaluated. Where
// putting a number in place of a token cannot change how the text splits into tokens, that is
// the postfix list of the formula itself with the token's item fed the value the written text
// reads back as; elsewhere (a token glued to a word, "2[a]" or "sin[a]", or to the next one)
// the text is written and evaluated as before.

namespace {

bool isBracketToken(QStringView text, const Item &t)
{
    return t.len > 0 && (text[t.pos] == u'[' || text[t.pos] == u'{');
}

// A value in place of a token splits off as its own token(s) when neither neighbour can run
// into it: the token before it holds no word character (a word would go on through the digits
// or the "neg" of the value), and the character after it breaks a token (the digits would
// otherwise go on into it).
bool substitutionKeepsTokens(QStringView text, const Items &tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Item &t = tokens[i];
        if (!isBracketToken(text, t))
            continue;
        if (i > 0) {
            const Item &prev = tokens[i - 1];
            if (isBracketToken(text, prev))
                return false;
            for (qsizetype k = prev.pos; k < prev.pos + prev.len; ++k)
                if (isWordChar(text[k].unicode()))
                    return false;
        }
        const qsizetype after = t.pos + t.len;
        if (after < text.size()) {
            const char16_t c = text[after].unicode();
            if (!isBreakChar(c))
                return false;
        }
    }
    return true;
}

} // namespace

struct TPreparedFormula::Data
{
    QString formula;
    Items tokens;
    QVector<qint32> slotOfToken; // -1 for a token that is no variable
    QStringList slotNames;
    bool direct = false; // the postfix route gives the text route's result
    Items rpn;
    // Per postfix item: the slot it is fed from, or -1 with the operand's own value.
    struct Operand
    {
        qint32 slot = -1;
        std::optional<double> value;
    };
    QVector<Operand> operands;
};

TPreparedFormula::TPreparedFormula(const QString &formula)
{
    const auto p = std::make_shared<Data>();
    p->formula = formula;
    tokenize(formula, p->tokens);
    const QStringView text(p->formula);
    for (const Item &t : p->tokens) {
        if (isBracketToken(text, t)) {
            p->slotOfToken.append(qint32(p->slotNames.size()));
            p->slotNames.append(TFormulaDecode::StripBrackets(formula.mid(t.pos, t.len)));
        } else {
            p->slotOfToken.append(-1);
        }
    }
    p->direct = substitutionKeepsTokens(text, p->tokens);
    d = p;
    if (!p->direct)
        return;
    // The postfix list keeps the token items, so an operand's slot is found by its position.
    QHash<qsizetype, qint32> slotAtPos;
    for (qsizetype i = 0; i < p->tokens.size(); ++i)
        if (p->slotOfToken[i] >= 0)
            slotAtPos.insert(p->tokens[i].pos, p->slotOfToken[i]);
    toRpn(p->tokens, p->rpn);
    p->operands.resize(p->rpn.size());
    for (qsizetype j = 0; j < p->rpn.size(); ++j) {
        const Item &t = p->rpn[j];
        if (t.kind == Kind::Function || t.kind == Kind::Operator)
            continue;
        const auto slot = slotAtPos.constFind(t.pos);
        if (slot != slotAtPos.cend() && (t.kind == Kind::Operand))
            p->operands[j].slot = *slot;
        else
            p->operands[j].value = Numbers::parse(text.mid(t.pos, t.len));
    }
}

const QStringList &TPreparedFormula::slotNames() const { return d->slotNames; }
QString TPreparedFormula::formula() const { return d->formula; }

QString TPreparedFormula::valuedText(const double *slotValues) const
{
    QString out;
    const QStringView text(d->formula);
    for (qsizetype i = 0; i < d->tokens.size(); ++i) {
        const Item &t = d->tokens[i];
        if (d->slotOfToken[i] >= 0)
            out += Numbers::formulaValue(slotValues[d->slotOfToken[i]]);
        else
            out += text.mid(t.pos, t.len);
    }
    return out;
}

double TPreparedFormula::Evaluate(const double *slotValues, qint32 &ErrorFlag) const
{
    // The trace shows the valued text of every evaluation; it is written only by the text route.
    if (!d->direct || lcTrace().isDebugEnabled())
        return TFormulaDecode(valuedText(slotValues)).Evaluate(ErrorFlag);
    const Data::Operand *operands = d->operands.constData();
    const Item *first = d->rpn.constData();
    return evaluateItems(
        d->rpn,
        [&](const Item &t) -> std::optional<double> {
            const Data::Operand &o = operands[&t - first];
            if (o.slot < 0)
                return o.value;
            const double v = slotValues[o.slot];
            // "neg(" + |v| + ")" is one operand whose value is the negation step of |v| read back.
            if (v < 0)
                return stepResult(-Numbers::fixed16Value(-v));
            return Numbers::fixed16Value(v);
        },
        ErrorFlag);
}

// ---------------------------------------------------------------------------------------------
TVarInfo TFormulaDecode::GetVarInfo(const QString &token)
{
    Sql::Connection db(Glob.DataBaseDir);
    return GetVarInfo(token, db);
}

TVarInfo TFormulaDecode::GetVarInfo(const QString &token, Sql::Connection &db)
{
    // Names compare exactly and case-sensitively; of several rows of one name the first in
    // table order counts.
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VariableID, VariableType, VariableName, VariableDescription FROM Variables "
        "WHERE VariableName=:name ORDER BY VariableID LIMIT 1"));
    st.bind(QStringLiteral(":name"), StripBrackets(token));
    TVarInfo info;
    if (!st.next()) {
        info.VariableName = QStringLiteral("Missing variable");
        info.VariableDescription = QStringLiteral("Missing variable");
        return info;
    }
    info.VariableID = qint32(st.integer(0));
    info.VariableType = qint32(st.integer(1));
    info.VariableName = st.text(2);
    info.VariableDescription = st.text(3);
    return info;
}

QString TFormulaDecode::StripBrackets(const QString &token)
{
    if (token.size() > 2
        && ((token.startsWith(QLatin1Char('[')) && token.endsWith(QLatin1Char(']')))
            || (token.startsWith(QLatin1Char('{')) && token.endsWith(QLatin1Char('}')))))
        return token.mid(1, token.size() - 2);
    return token;
}

void TFormulaDecode::DeleteItems(TStringArray &list, qint32 index, qint32 count)
{
    // Out-of-range requests are clipped instead of reading past the list.
    if (index < 0 || count <= 0 || index >= list.size())
        return;
    list.remove(index, qMin<qsizetype>(count, list.size() - index));
}

bool TFormulaDecode::IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool TFormulaDecode::IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool TFormulaDecode::IsVariable(const QString &token)
{
    if (token.size() <= 2)
        return false;
    const QChar first = token.front(), last = token.back();
    if (!((first == u'[' && last == u']') || (first == u'{' && last == u'}')))
        return false;
    if (!IsLetter(token.at(1)))
        return false;
    for (qsizetype i = 1; i < token.size() - 1; ++i) {
        const QChar c = token.at(i);
        if (!(IsLetter(c) || IsDigit(c) || c == u'_' || c == u' ' || c == u'(' || c == u')'))
            return false;
    }
    return true;
}

bool TFormulaDecode::IsOperator(const QString &token) { return operatorCode(token) != 0; }
bool TFormulaDecode::IsFunction(const QString &token) { return functionCode(token) != 0; }

qint32 TFormulaDecode::GetPrecedence(const QString &token)
{
    return precedence(operatorCode(token));
}

bool TFormulaDecode::IsRightAssociative(const QString &token) { return token == u"^"; }
