// libFuzzer target over the whole formula engine: tokenise, convert, check, evaluate, in a
// decimal-point and a decimal-comma locale. Beyond "no crash, hang, leak or bad access" it
// checks the engine's own invariants, so a wrong answer aborts like a crash would.

#include "core/model/FormulaDecoder.h"

#include <QLocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the locale and how the bytes become text.
    const uint8_t mode = data[0];
    static const QLocale comma(QLocale::German, QLocale::Germany), point = QLocale::c();
    static int current = -1;
    if (current != (mode & 1)) {
        current = mode & 1;
        QLocale::setDefault(current ? comma : point);
    }
    const char *text = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);
    const QString formula = (mode & 2) ? QString::fromLatin1(text, n) : QString::fromUtf8(text, n);

    TFormulaDecode engine(formula);
    const TStringArray tokens = engine.GetTokens();
    // The tokens cut the text into pieces without losing or adding a character.
    require(tokens.join(QString()) == formula);
    for (const QString &t : tokens) {
        require(!t.isEmpty());
        const QString bare = TFormulaDecode::StripBrackets(t);
        require(bare == t || bare.size() == t.size() - 2);
        if (TFormulaDecode::IsVariable(t))
            require(bare.size() == t.size() - 2);
        (void)TFormulaDecode::GetPrecedence(t);
    }
    const TStringArray rpn = engine.ConvertToRpn();
    require(rpn.size() <= tokens.size());
    const bool shapeOk = engine.CheckSyntax();

    qint32 flag = -1;
    const double v = engine.Evaluate(flag);
    require(flag == 0 || flag == 1);
    require(std::isfinite(v));
    if (flag == 1)
        require(v == 0);
    else
        require(shapeOk); // a value needs a formula of the right shape

    qint32 flag2 = -1;
    const double w = TFormulaDecode::EvaluateRpn(rpn, flag2);
    require(flag2 == flag && (w == v || (std::isnan(w) && std::isnan(v))));

    TStringArray copy = rpn;
    TFormulaDecode::DeleteItems(copy, qint32(mode) - 128, qint32(size % 5) - 1);
    return 0;
}
