#include "common/Numbers.h"

#include <QLocale>
#include <cmath>

namespace Numbers {

namespace {

QLocale numberLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return l;
}

QString fixedTrimmed(double v, int decimals)
{
    QLocale l = numberLocale();
    QString s = l.toString(v, 'f', decimals);
    const QString sep = l.decimalPoint();
    if (s.contains(sep)) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(sep))
            s.chop(sep.size());
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

QString trimBlanks(const QString &text)
{
    // Characters up to and including the blank count as white space, as the classic Trim does.
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

} // namespace

QChar decimalSeparator()
{
    const QString p = QLocale().decimalPoint();
    return p.isEmpty() ? QLatin1Char('.') : p.at(0);
}

QString fmt4(double v) { return fixedTrimmed(v, 4); }
QString fmt2(double v) { return fixedTrimmed(v, 2); }

QString general(double v)
{
    return numberLocale().toString(v, 'g', 15);
}

QString fixed16(double v) { return numberLocale().toString(v, 'f', 16); }

QString formulaValue(double v)
{
    if (v < 0)
        return QStringLiteral("neg(") + fixed16(-v) + QLatin1Char(')');
    return fixed16(v);
}

std::optional<double> parse(const QString &text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = numberLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace Numbers
