#include "core/model/FormulaDecoder.h"

#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "core/common/Numbers.h"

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
// one bad formula fails its own line, never the calculation pass around it.
template<typename TextOf>
double evaluateItems(const Items &rpn, TextOf textOf, qint32 &ErrorFlag)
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
            v = Numbers::parse(textOf(t));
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
    Items rpn;
    formulaRpn(*this, rpn);
    const QStringView text(Formula);
    return evaluateItems(
        rpn, [text](const Item &t) { return text.mid(t.pos, t.len); }, ErrorFlag);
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
        items, [&rpn](const Item &t) { return QStringView(rpn.at(t.pos)); }, ErrorFlag);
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
