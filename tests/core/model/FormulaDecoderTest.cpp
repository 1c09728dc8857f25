/*
 * Tests the formula engine from several sides. A table of formulas gives the expected tokens,
 * postfix list, syntax verdict and value for each. Further tests cover the locale's decimal
 * separator, numbers written for formulas that must read back, and two seeded random generators.
 * One generator compares evaluation with a step-by-step text walk, the other compares prepared
 * formulas with their valued text. Postfix evaluation of malformed lists, single-token predicates,
 * trace output and variable lookup in a database complete the file. A failed evaluation is
 * expected to give error flag 1 and value 0, a successful one flag 0.
 */
#include "core/model/FormulaDecoder.h"

#include "core/app/Sql.h"
#include "core/common/Numbers.h"
#include "support/QtPrinters.h"
#include "support/TempEnv.h"

#include <QLocale>
#include <QLoggingCategory>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

namespace {

// Expands the tables' pipe-joined strings; an empty string gives an empty list rather than a list
// holding one empty item, which the cases with no tokens or no postfix items depend on.
QStringList split(const char *joined)
{
    const QString s = QString::fromUtf8(joined);
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char('|'));
}

struct EngineCase
{
    const char *formula;
    const char *tokens; // joined by '|'
    const char *rpn;    // joined by '|'
    // Expected CheckSyntax verdict, which does not imply a value: "2 3" passes the check but is
    // one operand that fails to convert.
    bool check;
    std::optional<double> value; // nullopt: ErrorFlag 1
};

// Formulas without decimal separators behave the same in every locale.
const EngineCase kCases[] = {
    {"2*[a]+neg(3)", "2|*|[a]|+|neg|(|3|)", "2|[a]|*|3|neg|+", true, std::nullopt},
    {"2*4+neg(3)", "2|*|4|+|neg|(|3|)", "2|4|*|3|neg|+", true, 5},
    {"(2+3)*4", "(|2|+|3|)|*|4", "2|3|+|4|*", true, 20},
    {"2+3*4", "2|+|3|*|4", "2|3|4|*|+", true, 14},
    {"sin(1+2)", "sin|(|1|+|2|)", "1|2|+|sin", true, 0.141120008059867},
    // Blanks are no separators: after a word they stay in it, elsewhere they spoil a token.
    {"2 * 3", "2 |* |3", "2 |* |3", false, std::nullopt},
    {"2 *3", "2 |*|3", "2 |3|*", true, 6},
    {"2*3", "2|*|3", "2|3|*", true, 6},
    {"1 + 2", "1 |+ |2", "1 |+ |2", false, std::nullopt},
    {"2 3", "2 3", "2 3", true, std::nullopt},
    {"sin (1)", "sin |(|1|)", "sin |1", false, std::nullopt},
    // Unmatched parentheses pass the check; the lone "(" is an operand that does not convert.
    {"(", "(", "(", true, std::nullopt},
    {"2+(", "2|+|(", "2|(|+", true, std::nullopt},
    {")", ")", "", false, std::nullopt},
    {"()", "(|)", "", false, std::nullopt},
    {"2)", "2|)", "2", true, 2},
    {"", "", "", false, std::nullopt},
    // No unary minus; negatives are written with neg.
    {"-5", "-|5", "5|-", false, std::nullopt},
    {"neg(5)", "neg|(|5|)", "5|neg", true, -5},
    {"NEG(5)", "NEG|(|5|)", "5|NEG", true, -5},
    {"neg(neg(1))", "neg|(|neg|(|1|)|)", "1|neg|neg", true, 1},
    {"2(3)", "2|(|3|)", "2|3", false, std::nullopt},
    {"a[b]", "a|[b]", "a|[b]", false, std::nullopt},
    {"[a][b]", "[a]|[b]", "[a]|[b]", false, std::nullopt},
    {"5+", "5|+", "5|+", false, std::nullopt},
    {"+", "+", "+", false, std::nullopt},
    {"neg", "neg", "neg", false, std::nullopt},
    // Left associativity and rounding of every step to 15 significant digits.
    {"2-3-4", "2|-|3|-|4", "2|3|-|4|-", true, -5},
    {"2/3*4", "2|/|3|*|4", "2|3|/|4|*", true, 2.66666666666667},
    {"1/3*3", "1|/|3|*|3", "1|3|/|3|*", true, 0.999999999999999},
    {"2^3^2", "2|^|3|^|2", "2|3|2|^|^", true, 512},
    {"2^(1/2)", "2|^|(|1|/|2|)", "2|1|2|/|^", true, 1.4142135623731},
    {"log(1)", "log|(|1|)", "1|log", true, 0},
    {"cos(0)+tan(0)", "cos|(|0|)|+|tan|(|0|)", "0|cos|0|tan|+", true, 1},
    // Steps without a finite value fail their formula.
    {"1/0", "1|/|0", "1|0|/", true, std::nullopt},
    {"0/0", "0|/|0", "0|0|/", true, std::nullopt},
    {"log(0)", "log|(|0|)", "0|log", true, std::nullopt},
    {"log(neg(1))", "log|(|neg|(|1|)|)", "1|neg|log", true, std::nullopt},
    {"neg(8)^(1/3)", "neg|(|8|)|^|(|1|/|3|)", "8|neg|1|3|/|^", true, std::nullopt},
    {"1e308*10", "1e308|*|10", "1e308|10|*", true, std::nullopt},
    {"1e3", "1e3", "1e3", true, 1000},
    {"1e400", "1e400", "1e400", true, std::nullopt}, // an operand beyond the double range
    {"1/1e300/1e300", "1|/|1e300|/|1e300", "1|1e300|/|1e300|/", true, 0}, // underflow is 0
    // Non-ASCII characters are glue: they stay in the number's token and spoil its conversion.
    {"2\xc2\xa0*3", "2\xc2\xa0|*|3", "2\xc2\xa0|3|*", true, std::nullopt},
    {"1e\xe2\x88\x92" "3*2", "1e\xe2\x88\x92" "3|*|2", "1e\xe2\x88\x92" "3|2|*", true, std::nullopt},
    // Bracket tokens run to the first closing bracket of either kind, blanks and all.
    {"[Rate (EUR)]*2", "[Rate (EUR)]|*|2", "[Rate (EUR)]|2|*", true, std::nullopt},
    {"[a}+1", "[a}|+|1", "[a}|1|+", true, std::nullopt},
    {"[a+1", "[a+1", "[a+1", true, std::nullopt},
    {"{s} ", "{s}| ", "{s}| ", false, std::nullopt},
    // Words and glue: all one operand each, which the check lets through.
    {"2x", "2x", "2x", true, std::nullopt},
    {"3.4.5", "3.4.5", "3.4.5", true, std::nullopt},
    {"a b", "a b", "a b", true, std::nullopt},
    {"\xc3\xb1+1", "\xc3\xb1|+|1", "\xc3\xb1|1|+", true, std::nullopt},
    {"1]*2", "1]|*|2", "1]|2|*", true, std::nullopt},
    {"*)", "*|)", "*", false, std::nullopt},
};

class FormulaDecoderTest : public ::testing::Test
{
};

} // namespace

TEST_F(FormulaDecoderTest, TokensPostfixCheckAndValue)
{
    // Each case checks GetTokens and the Tokens member it fills, the postfix list, the syntax
    // check, the static BracketTokens route and the value.
    for (const EngineCase &c : kCases) {
        SCOPED_TRACE(c.formula);
        TFormulaDecode e(QString::fromUtf8(c.formula));
        EXPECT_EQ(e.GetTokens(), split(c.tokens));
        EXPECT_EQ(e.Tokens, split(c.tokens));
        EXPECT_EQ(e.ConvertToRpn(), split(c.rpn));
        EXPECT_EQ(e.CheckSyntax(), c.check);
        // ok starts as the opposite of the expected verdict, so the comparison after the call
        // proves that BracketTokens wrote it.
        bool ok = !c.check;
        QStringList brackets;
        for (const QString &t : split(c.tokens))
            if (t.startsWith('[') || t.startsWith('{'))
                brackets << t;
        EXPECT_EQ(TFormulaDecode::BracketTokens(e.Formula, ok), brackets);
        EXPECT_EQ(ok, c.check);
        // -7 is not a flag Evaluate is expected to produce, so a call that leaves the flag
        // untouched fails the test.
        qint32 flag = -7;
        const double v = e.Evaluate(flag);
        if (c.value) {
            EXPECT_EQ(flag, 0);
            // Compared exactly, because the expected literals are already the engine's rounded
            // results.
            EXPECT_EQ(v, *c.value);
        } else {
            EXPECT_EQ(flag, 1);
            EXPECT_EQ(v, 0.0);
        }
        // Tokenizing, converting and evaluating must leave the stored formula text as it was
        // given.
        EXPECT_EQ(e.Formula, QString::fromUtf8(c.formula));
    }
}

TEST_F(FormulaDecoderTest, DecimalSeparatorFollowsTheLocale)
{
    struct Case
    {
        const char *formula;
        std::optional<double> point, comma;
    };
    const Case cases[] = {
        {"1,5+2", std::nullopt, 3.5},
        {"1.5+2", 3.5, std::nullopt},
        {"0.1+0.2", 0.3, std::nullopt}, // rounded through 15 digits, not 0.30000000000000004
        {"0,1+0,2", std::nullopt, 0.3},
        {"1.5e3", 1500, std::nullopt},
        {"1,5e3", std::nullopt, 1500},
        {"1.000*2", 2, std::nullopt}, // the comma locale's group separator is refused
        {"4,0000000000000000*neg(2,5000000000000000)", std::nullopt, -10},
    };
    // The current locale's separator chooses the column, so one run checks one locale only.
    const bool comma = Numbers::decimalSeparator() == QLatin1Char(',');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        TFormulaDecode e(QString::fromUtf8(c.formula));
        EXPECT_TRUE(e.CheckSyntax());
        // nullopt in the chosen column means the other locale's separator makes the formula fail
        // here; "1,5+2" fails under a point separator, even though CheckSyntax still passes it.
        const std::optional<double> want = comma ? c.comma : c.point;
        qint32 flag = -1;
        const double v = e.Evaluate(flag);
        EXPECT_EQ(flag, want ? 0 : 1);
        EXPECT_EQ(v, want.value_or(0));
    }
}

TEST_F(FormulaDecoderTest, ValuesWrittenForFormulasEvaluateBack)
{
    // What the quote calculation substitutes: "%.16f" in the locale, negatives as neg(...).
    const double values[] = {0, 1, -1, 0.1, -2.5, 1234.5678, 1e-7, -98765.4321, 1e15};
    for (const double a : values) {
        for (const double b : values) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(a).arg(b).toStdString());
            // Joins two written values with + as the quote calculation would write them; a
            // negative value appears as neg(...), which keeps the unsupported unary minus out of
            // the text.
            TFormulaDecode e(Numbers::formulaValue(a) + QLatin1Char('+') + Numbers::formulaValue(b));
            qint32 flag = -1;
            const double v = e.Evaluate(flag);
            EXPECT_EQ(flag, 0);
            // The expected value is the exact sum written with the general format and parsed back,
            // not the raw double sum.
            EXPECT_EQ(v, *Numbers::parse(Numbers::general(a + b)));
        }
    }
}

namespace {

// The evaluation as a plain text walk over the postfix list, every step written with the
// general format and read back: the meaning the engine's fast path must keep.
double textWalk(TStringArray L, qint32 &flag)
{
    // The flag stays 1 until the final item converts, so every early return reports failure with
    // value 0.
    flag = 1;
    qsizetype i = 0;
    // Parses one list item; an empty optional, meaning the item is no number, fails the walk
    // wherever an operand is needed.
    auto num = [&](qsizetype k) { return Numbers::parse(L.at(k)); };
    // The list shrinks as each function or operator is replaced by its result, and the loop ends
    // once one item is left. If i runs off the end, operands were left without an operator, as in
    // "1|2".
    while (L.size() > 1) {
        if (i >= L.size())
            return 0;
        const QString t = L.at(i);
        double v;
        if (TFormulaDecode::IsFunction(t)) {
            // A function needs an operand before it; one at the head of the list, as in "neg|1",
            // fails.
            if (i < 1)
                return 0;
            const auto x = num(i - 1);
            if (!x)
                return 0;
            const QString f = t.toLower();
            // Every function name other than sin, cos, tan and log is negated here.
            v = f == QLatin1String("sin")   ? std::sin(*x)
                : f == QLatin1String("cos") ? std::cos(*x)
                : f == QLatin1String("tan") ? std::tan(*x)
                : f == QLatin1String("log") ? std::log(*x)
                                             : -*x;
            // The result replaces the operand as text and the function item is dropped, so i now
            // points at the item after the result.
            L[i - 1] = Numbers::general(v);
            TFormulaDecode::DeleteItems(L, qint32(i), 1);
        } else if (TFormulaDecode::IsOperator(t)) {
            if (i < 2)
                return 0;
            const auto a = num(i - 2), b = num(i - 1);
            if (!a || !b)
                return 0;
            v = t == QLatin1String("+")   ? *a + *b
                : t == QLatin1String("-") ? *a - *b
                : t == QLatin1String("*") ? *a * *b
                : t == QLatin1String("/") ? *a / *b
                                          : std::pow(*a, *b);
            // For operands at i-2 and i-1, the result overwrites the first, the second operand and
            // the operator are deleted, and i steps back one. Example: 2|3|+|4|* at i=2 becomes
            // 5|4|* with i=1, pointing at 4.
            L[i - 2] = Numbers::general(v);
            TFormulaDecode::DeleteItems(L, qint32(i - 1), 2);
            --i;
        } else {
            ++i;
            continue;
        }
        // A non-finite step fails the whole walk, as in the 1/0 and log(0) cases.
        if (!std::isfinite(v))
            return 0;
    }
    // Only an empty input list reaches this point empty.
    if (L.isEmpty())
        return 0;
    const auto r = num(0);
    if (!r)
        return 0;
    flag = 0;
    return *r;
}

} // namespace

TEST_F(FormulaDecoderTest, RandomFormulasMatchTheTextWalk)
{
    const char *const pieces[] = {"1", "2", "7", "0", "13", "3,25", "3.25", "0.1", "0,1", "1e3",
                                  "+", "-", "*", "/", "^", "(", ")", "neg(", "sin(", "log(",
                                  "cos(", "[a]", " ", "x"};
    // A fixed seed makes the 20000 formulas the same on every run, so any failure can be
    // reproduced from the printed formula.
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1), len(1, 14);
    int evaluated = 0;
    for (int n = 0; n < 20000; ++n) {
        QString f;
        // Formulas of 1 to 14 pieces mix both decimal separators, blanks, unmatched brackets,
        // variables and functions, so most fail and some compute.
        for (int k = len(rng); k > 0; --k)
            f += QString::fromUtf8(pieces[pick(rng)]);
        TFormulaDecode e(f);
        qint32 flag = -1, want = -1;
        const double v = e.Evaluate(flag);
        const double w = textWalk(e.ConvertToRpn(), want);
        // The engine's evaluation and the text walk over the engine's own postfix list must agree
        // on both the flag and the value.
        ASSERT_EQ(flag, want) << f.toStdString();
        ASSERT_EQ(v, w) << f.toStdString();
        if (flag == 0) {
            ++evaluated;
            // A formula that evaluates must also pass the syntax check; the reverse is not
            // required.
            ASSERT_TRUE(e.CheckSyntax()) << f.toStdString();
        }
    }
    EXPECT_GT(evaluated, 500); // the generator reaches the computing paths, not only errors
}

TEST_F(FormulaDecoderTest, PreparedFormulasGiveWhatTheirValuedTextGives)
{
    // Formulas with variable tokens in every neighbourhood (glued to numbers, words, functions,
    // blanks and each other), fed values of every kind: the prepared evaluation must equal the
    // text route bit for bit, error flag included.
    const char *const pieces[] = {"1", "2", "0,5", "0.5", "1e3", "+", "-", "*", "/", "^", "(", ")",
                                  "neg(", "sin(", "log(", "[a]", "[b]", "{S}", "[a]", "{S}", " ",
                                  ",", "x", "[c", "{T}]"};
    // Values of both signs include negative zero and the most negative double, so the written text
    // has to carry sign and magnitude without changing the result.
    const double values[] = {2.5, -3, 0, -0.0, 1e-20, -1e-20, 0.03125, 1.0 / 131072, -3.0 / 131072,
                             123456.789, -0.1, 1e300, -1.7976931348623157e308, 7, 0.1 + 0.2,
                             1.0 / 3, -2.0 / 3, 4503599627370495.5};
    // Neighbourhoods where a value runs into the text beside it, and plain ones.
    const char *const fixedFormulas[] = {"[a][b]-", "[a]{S}*", "sin[a]", "2[a]", "[a]2", "[a] *[b]",
                                         " [a]", "[a],", "(neg[a])", "[a]-[b]", "[a]^[b]",
                                         "[c", "x[a]", "[a]x", "neg([a])", "[a]*([b]-{S})"};
    std::mt19937 rng(1212);
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1), len(1, 12);
    std::uniform_int_distribution<int> pickValue(0, int(std::size(values)) - 1);
    int computed = 0;
    for (int n = 0; n < 30000; ++n) {
        QString f;
        // The first 50 rounds per fixed formula cycle through the fixed list (800 rounds); the
        // remaining rounds build random formulas.
        if (n < 50 * int(std::size(fixedFormulas)))
            f = QString::fromUtf8(fixedFormulas[n % std::size(fixedFormulas)]);
        else
            for (int k = len(rng); k > 0; --k)
                f += QString::fromUtf8(pieces[pick(rng)]);
        const TPreparedFormula prepared(f);
        QVector<double> vals;
        for (qsizetype k = 0; k < prepared.slotNames().size(); ++k)
            vals << values[pickValue(rng)];
        qint32 flag = -1, want = -1;
        const double v = prepared.Evaluate(vals.constData(), flag);
        // The reference route writes the values into the formula text and evaluates that text from
        // scratch.
        const double w = TFormulaDecode(prepared.valuedText(vals.constData())).Evaluate(want);
        ASSERT_EQ(flag, want) << f.toStdString();
        // memcmp compares bit patterns, so a -0.0 result must meet a -0.0 result where == would
        // accept +0.0.
        ASSERT_EQ(std::memcmp(&v, &w, sizeof v), 0) << f.toStdString() << " " << v << " " << w;
        // The same formula evaluated through its own text and tokens.
        QString byTokens;
        qsizetype slot = 0;
        // Rebuilds the valued text by hand: each bracket token, in token order, takes the next
        // value as formulaValue writes it. The comparison with valuedText therefore ties slot
        // order to the order of the bracket tokens.
        for (const QString &t : TFormulaDecode(f).GetTokens())
            byTokens += (t.startsWith('[') || t.startsWith('{')) ? Numbers::formulaValue(vals[slot++]) : t;
        ASSERT_EQ(byTokens, prepared.valuedText(vals.constData()));
        // Counts only rounds that computed with at least one substituted value, so the final check
        // shows that the generator reaches real evaluations.
        computed += flag == 0 && slot > 0;
    }
    EXPECT_GT(computed, 1000);
}

TEST_F(FormulaDecoderTest, EvaluateRpnNeverReadsOutsideTheList)
{
    struct Case
    {
        const char *rpn;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"", std::nullopt},       {"+", std::nullopt},    {"1|+", std::nullopt},
        {"sin", std::nullopt},    {"1|2", std::nullopt},  {"1|2|+|+", std::nullopt},
        {"neg|1", std::nullopt},  {"1|2|+", 3},           {"4|neg", -4},
        {"[a]", std::nullopt},    {"(", std::nullopt},    {"2|3|^", 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rpn);
        qint32 flag = -1;
        // The postfix lists go in directly, including ones with too few operands or leftover
        // operands; each of those must end with flag 1 and value 0 instead of reading past either
        // end of the list.
        const double v = TFormulaDecode::EvaluateRpn(split(c.rpn), flag);
        EXPECT_EQ(flag, c.value ? 0 : 1);
        EXPECT_EQ(v, c.value.value_or(0));
    }
}

TEST_F(FormulaDecoderTest, TokenTests)
{
    struct Case
    {
        const char *token;
        bool variable;
        const char *stripped;
        bool op, fn;
        int precedence;
    };
    const Case cases[] = {
        {"[a]", true, "a", false, false, 0},
        {"{Sum 1}", true, "Sum 1", false, false, 0},
        {"[Rate (EUR)]", true, "Rate (EUR)", false, false, 0},
        {"[my_var2]", true, "my_var2", false, false, 0},
        {"[1a]", false, "1a", false, false, 0},
        {"[_a]", false, "_a", false, false, 0},
        {"[a-b]", false, "a-b", false, false, 0},
        {"[\xc3\xa4]", false, "\xc3\xa4", false, false, 0},
        {"[a}", false, "[a}", false, false, 0},
        {"[]", false, "[]", false, false, 0},
        {"{ab}", true, "ab", false, false, 0},
        {"[a", false, "[a", false, false, 0},
        {"+", false, "+", true, false, 1},
        {"-", false, "-", true, false, 1},
        {"*", false, "*", true, false, 2},
        {"/", false, "/", true, false, 2},
        {"^", false, "^", true, false, 3},
        {"* ", false, "* ", false, false, 0},
        {"sIn", false, "sIn", false, true, 0},
        {"LOG", false, "LOG", false, true, 0},
        {"neg ", false, "neg ", false, false, 0},
        {"sqrt", false, "sqrt", false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token);
        const QString t = QString::fromUtf8(c.token);
        EXPECT_EQ(TFormulaDecode::IsVariable(t), c.variable);
        EXPECT_EQ(TFormulaDecode::StripBrackets(t), QString::fromUtf8(c.stripped));
        EXPECT_EQ(TFormulaDecode::IsOperator(t), c.op);
        EXPECT_EQ(TFormulaDecode::IsFunction(t), c.fn);
        EXPECT_EQ(TFormulaDecode::GetPrecedence(t), c.precedence);
        // Only ^ is right associative, which the 2^3^2 = 512 case depends on.
        EXPECT_EQ(TFormulaDecode::IsRightAssociative(t), t == QLatin1String("^"));
    }
    EXPECT_TRUE(TFormulaDecode::IsLetter(QLatin1Char('z')));
    // IsLetter and IsDigit accept ASCII only, which is why "[ä]" is not a variable.
    EXPECT_FALSE(TFormulaDecode::IsLetter(QChar(0xe4)));
    EXPECT_TRUE(TFormulaDecode::IsDigit(QLatin1Char('0')));
    EXPECT_FALSE(TFormulaDecode::IsDigit(QChar(0x0663))); // Arabic-Indic three

    TStringArray list = split("a|b|c|d|e");
    // Removes 2 items starting at index 1, leaving a|d|e.
    TFormulaDecode::DeleteItems(list, 1, 2);
    EXPECT_EQ(list, split("a|d|e"));
    TFormulaDecode::DeleteItems(list, 2, 5); // clipped at the end
    EXPECT_EQ(list, split("a|d"));
    // A start past the end or below zero changes nothing.
    TFormulaDecode::DeleteItems(list, 5, 1);
    TFormulaDecode::DeleteItems(list, -1, 1);
    EXPECT_EQ(list, split("a|d"));
}

TEST_F(FormulaDecoderTest, TraceLines)
{
    // Static so that the captureless lambda, which has to convert to a plain message handler, can
    // append to it.
    static QStringList lines;
    lines.clear();
    // Turns on debug output of the trace category for this test only; the rule is switched off
    // again below.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvane.trace.debug=true"));
    const QtMessageHandler old = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &ctx, const QString &msg) {
            if (QLatin1String(ctx.category) == QLatin1String("quorvane.trace"))
                lines << msg;
        });
    TFormulaDecode(QStringLiteral("2*[a]+neg(3)")).CheckSyntax();
    TFormulaDecode(QStringLiteral("1")).GetTokens();
    // The generator's look at a cell: CheckSyntax, then GetTokens only when the check passed.
    bool ok = false;
    TFormulaDecode::BracketTokens(QStringLiteral("[x]*2"), ok);
    TFormulaDecode::BracketTokens(QStringLiteral("[x]*"), ok);
    // The previous handler is restored before the assertion, so a failure is reported through the
    // normal handler.
    qInstallMessageHandler(old);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvane.trace.debug=false"));
    const QString newCalc = QStringLiteral("******** NEW CALC *******");
    // In the expected log, a checked decoder writes the separator line, the formula and its
    // postfix list joined by blanks. GetTokens alone writes only the separator. Each BracketTokens
    // call writes two separators and then the formula and postfix list, also for the incomplete
    // "[x]*".
    EXPECT_EQ(lines, QStringList({newCalc, QStringLiteral("Original formula: 2*[a]+neg(3)"),
                                  QStringLiteral("RPN formula: 2 [a] * 3 neg +"), newCalc,
                                  newCalc, QStringLiteral("Original formula: [x]*2"),
                                  QStringLiteral("RPN formula: [x] 2 *"), newCalc, newCalc,
                                  QStringLiteral("Original formula: [x]*"),
                                  QStringLiteral("RPN formula: [x] *")}));
}

class FormulaDecoderDbTest : public TempEnvTest
{
};

TEST_F(FormulaDecoderDbTest, GetVarInfo)
{
    makeDatabase();
    // ID 7 repeats the name Rate, and O'Brien carries a quote, so a name containing a quote must
    // still match exactly and the last case's quoted text must match nothing.
    db()->exec(QStringLiteral(
        "INSERT INTO Variables (VariableID, VariableName, VariableDescription, VariableType) VALUES "
        "(4, 'Rate', 'Hourly rate', 0), (5, 'Qty', 'Quantity', 1), (6, 'Sum', 'A sum', 2), "
        "(7, 'Rate', 'Second of the name', 1), (8, 'O''Brien', 'Quote in the name', 1)"));
    struct Case
    {
        const char *token;
        int id, type;
        const char *name, *description;
    };
    const Case cases[] = {
        {"[Rate]", 4, 0, "Rate", "Hourly rate"}, // the first row of the name
        {"{Rate}", 4, 0, "Rate", "Hourly rate"},
        {"[Qty]", 5, 1, "Qty", "Quantity"},
        {"{Sum}", 6, 2, "Sum", "A sum"},
        {"[O'Brien]", 8, 1, "O'Brien", "Quote in the name"},
        {"[rate]", -1, -1, "Missing variable", "Missing variable"}, // exact case
        {"[x]", -1, -1, "Missing variable", "Missing variable"},
        {"[x' OR '1'='1]", -1, -1, "Missing variable", "Missing variable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token);
        // Both bracket kinds look up the same table by the stripped name and take the first row
        // for it. A miss gives ID and type -1 and "Missing variable" as both name and description.
        const TVarInfo v = TFormulaDecode::GetVarInfo(QString::fromUtf8(c.token), *db());
        EXPECT_EQ(v.VariableID, c.id);
        EXPECT_EQ(v.VariableType, c.type);
        EXPECT_EQ(v.VariableName, QString::fromUtf8(c.name));
        EXPECT_EQ(v.VariableDescription, QString::fromUtf8(c.description));
    }
}
