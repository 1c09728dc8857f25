#include "common/Numbers.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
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

std::optional<double> parse(const QString &text) { return parse(QStringView(text)); }

namespace {

// The locale's decimal separator when it is a single ASCII character, which lets plain digit
// strings skip QLocale's general parser. Refreshed whenever the default locale changes.
char asciiSeparator()
{
    thread_local QLocale cached(QLocale::c());
    thread_local char sep = '.';
    const QLocale now;
    if (!(now == cached)) {
        cached = now;
        const QString p = now.decimalPoint();
        sep = (p.size() == 1 && p.at(0).unicode() < 0x80) ? char(p.at(0).unicode()) : '\0';
    }
    return sep;
}

// Digits with at most one decimal separator: the one shape the formula engine meets almost
// always. Both this and QLocale round correctly, so the two paths give the same double; other
// shapes (exponents, signs, anything else) go to QLocale. nullopt = not this shape.
std::optional<double> parsePlainDigits(QStringView t)
{
    const char sep = asciiSeparator();
    if (sep == '\0' || t.size() > 64)
        return std::nullopt;
    char buf[64];
    bool seenSep = false, seenDigit = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c >= u'0' && c <= u'9') {
            buf[i] = char(c);
            seenDigit = true;
        } else if (c == char16_t(sep) && !seenSep) {
            buf[i] = '.';
            seenSep = true;
        } else {
            return std::nullopt;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    double v = 0;
    const auto r = std::from_chars(buf, buf + t.size(), v);
    if (r.ec != std::errc() || r.ptr != buf + t.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

std::optional<double> parse(QStringView text)
{
    // Characters up to and including the blank count as white space, as the classic Trim does.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 0x20)
        ++b;
    while (e > b && text[e - 1].unicode() <= 0x20)
        --e;
    const QStringView t = text.mid(b, e - b);
    if (t.isEmpty())
        return std::nullopt;
    if (const auto v = parsePlainDigits(t))
        return v;
    bool ok = false;
    const double v = numberLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<double> roundGeneral(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    if (v == 0)
        return 0.0; // general() writes -0 as "0"
    const double a = std::fabs(v);
    // Whole numbers of up to 15 digits are their own 15-digit rounding.
    if (a < 1e15 && v == std::trunc(v))
        return v;
    // Near the ends of the range the text may not read back (overflow, underflow rules of the
    // parser): take the text path itself there.
    if (a < 1e-290 || a > 1e290)
        return parse(general(v));
    // The correctly rounded 15 significant digits, read back correctly rounded: the same digits
    // and the same double as general() and parse() give, without the locale. The one place the
    // two writers differ is an exact tie at the 16th digit (general() rounds it away from zero,
    // to_chars to even); 17 digits ending in "50" may be one, and those take the text path.
    char buf[40];
    const auto d17 = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    const char *e = std::find(buf, d17.ptr, 'e');
    if (d17.ec != std::errc() || e - buf < 2 || (e[-2] == '5' && e[-1] == '0'))
        return parse(general(v));
    const auto w = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double r = 0;
    const auto p = std::from_chars(buf, w.ptr, r);
    if (w.ec != std::errc() || p.ec != std::errc())
        return parse(general(v));
    return r;
}

} // namespace Numbers
