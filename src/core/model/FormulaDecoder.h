#pragma once
// The formula engine. Create one TFormulaDecode on a formula text for one task and ask it:
// CheckSyntax() for the shape check a model cell must pass; GetTokens() for the token list
// (a variable token keeps its brackets: "[Rate]", "{Sum}"; StripBrackets() gives the bare name);
// Evaluate(flag) for the value of a formula whose variable tokens the caller has already
// replaced by numbers (write values with Numbers::formulaValue, negatives as "neg(...)").
// Evaluate never throws: anything it cannot compute (a token that is no number, a division by
// zero, a logarithm of zero or below, an overflow, a list that does not reduce to one value)
// comes back as 0 with flag 1, and every intermediate result is rounded to 15 significant
// digits as the text of the general number format would be. Numbers follow the locale's
// decimal separator. GetVarInfo() looks a token up in table Variables of the connection it is
// given, or of Glob.DataBaseDir (VariableID/VariableType -1 and "Missing variable" when absent). IsVariable(), IsOperator(),
// IsFunction(), GetPrecedence() and the other small tests are static and need no engine.

#include <QString>
#include <QStringList>
#include <memory>

namespace Sql {
class Connection;
}

// The token list and the postfix list.
using TStringArray = QStringList;

// A row of table Variables as GetVarInfo returns it.
struct TVarInfo
{
    qint32 VariableID = -1;
    QString VariableName;
    QString VariableDescription;
    qint32 VariableType = -1;
};

// A variable token found in a model's formulas: once per centre, attached to the cell in which
// the centre first uses it (filled by TQuoteCreator::getVariableList).
struct TVariables
{
    qint32 VariableID = -1;
    qint32 VariableType = -1;
    QString Token; // as written in the formula, brackets included
    qint32 ModelID = 0;
    qint32 WCID = 0;
    qint32 CEID = 0;
};

class TFormulaDecode
{
public:
    explicit TFormulaDecode(const QString &formula);

    QString Formula;     // never changed after construction
    TStringArray Tokens; // the token list of the last Tokenize

    void Tokenize(const QString &text);
    TStringArray GetTokens();
    TStringArray ConvertToRpn();
    bool CheckSyntax();
    double Evaluate(qint32 &ErrorFlag);

    // CheckSyntax of a formula and its tokens that begin with "[" or "{", in order, without
    // building the whole token list: what the quote-line generator needs of every cell. The
    // trace is that of CheckSyntax, followed by that of GetTokens when the check passes.
    static TStringArray BracketTokens(const QString &formula, bool &SyntaxOk);
    // Evaluates a postfix list the way Evaluate evaluates the one of its formula.
    static double EvaluateRpn(const TStringArray &rpn, qint32 &ErrorFlag);

    static TVarInfo GetVarInfo(const QString &token);
    // The same look-up on a connection the caller already holds.
    static TVarInfo GetVarInfo(const QString &token, Sql::Connection &db);
    static QString StripBrackets(const QString &token);
    static void DeleteItems(TStringArray &list, qint32 index, qint32 count);

    static bool IsLetter(QChar c);
    static bool IsDigit(QChar c);
    static bool IsVariable(const QString &token);
    static bool IsOperator(const QString &token);
    static bool IsFunction(const QString &token);
    static qint32 GetPrecedence(const QString &token);
    static bool IsRightAssociative(const QString &token);
};

// A formula prepared once and evaluated many times with new values of its variable tokens: the
// quote calculation's passes. Evaluate(values) gives exactly what writing each value into the
// text (Numbers::formulaValue) and evaluating that text with TFormulaDecode gives, without
// tokenising anything per evaluation. Copies share the prepared data.
class TPreparedFormula
{
public:
    explicit TPreparedFormula(const QString &formula);

    QString formula() const;
    // One slot per token that begins with "[" or "{", in token order: the name without brackets.
    const QStringList &slotNames() const;
    // The formula with slot k's token replaced by slotValues[k].
    QString valuedText(const double *slotValues) const;
    double Evaluate(const double *slotValues, qint32 &ErrorFlag) const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};
