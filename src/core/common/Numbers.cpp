#include "core/common/Numbers.h"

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

// The default locale's number symbols when they are plain ASCII digits, an ASCII minus and a
// one-character decimal separator: then fixed notation can be written without QLocale, which
// the grids do for every value of every pass. Refreshed whenever the default locale changes.
struct PlainSymbols
{
    bool plain = false;
    char16_t separator = u'.';
};

const PlainSymbols &plainSymbols()
{
    thread_local QLocale cached(QLocale::c());
    thread_local PlainSymbols symbols{true, u'.'};
    const QLocale now;
    if (!(now == cached)) {
        cached = now;
        const QString point = now.decimalPoint();
        symbols.plain = point.size() == 1 && now.zeroDigit() == QLatin1String("0")
                        && now.negativeSign() == QLatin1String("-");
        symbols.separator = point.isEmpty() ? u'.' : point.at(0).unicode();
    }
    return symbols;
}

// v in fixed notation with `decimals` digits after a '.', rounded as QLocale rounds: to the
// nearest, an exact tie away from zero (std::to_chars alone would round a tie to even, so
// 0.03125 would give 0.0312 where the locale writes 0.0313). Returns the length, or 0 when
// the value needs the general path (too long, not finite).
int fixedAscii(double v, int decimals, char *buf, int size)
{
    if (!std::isfinite(v))
        return 0;
    const double a = std::fabs(v);
    // A tie needs the exact decimal expansion to end one digit after the last kept one, so
    // a * 2^(decimals + 1) is a whole number; its digits are then a * 10^(decimals + 1).
    if (a < 0x1p52) {
        const double scaled = std::ldexp(a, decimals + 1);
        if (scaled == std::floor(scaled) && scaled < 0x1p63) {
            unsigned __int128 n = static_cast<unsigned __int128>(static_cast<quint64>(scaled));
            for (int k = 0; k <= decimals; ++k)
                n *= 5;
            if (n % 10 == 5) {
                n = n / 10 + 1; // the tie, away from zero
                char digits[64];
                int len = 0;
                do {
                    digits[len++] = char('0' + int(n % 10));
                    n /= 10;
                } while (n != 0 || len <= decimals);
                if (len + 3 > size)
                    return 0;
                int out = 0;
                if (v < 0)
                    buf[out++] = '-';
                for (int k = len - 1; k >= 0; --k) {
                    buf[out++] = digits[k];
                    if (k == decimals && decimals > 0)
                        buf[out++] = '.';
                }
                return out;
            }
        }
    }
    const auto r = std::to_chars(buf, buf + size, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? int(r.ptr - buf) : 0;
}

QString fixedTrimmed(double v, int decimals)
{
    QString s;
    char buf[400];
    const PlainSymbols &sym = plainSymbols();
    if (const int n = sym.plain ? fixedAscii(v, decimals, buf, sizeof buf) : 0) {
        int end = n;
        if (decimals > 0) {
            while (buf[end - 1] == '0')
                --end;
            if (buf[end - 1] == '.')
                --end;
        }
        if (end == 2 && buf[0] == '-' && buf[1] == '0')
            return QStringLiteral("0");
        s.resize(end);
        QChar *out = s.data();
        for (int k = 0; k < end; ++k)
            out[k] = buf[k] == '.' ? QChar(sym.separator) : QChar(QLatin1Char(buf[k]));
        return s;
    }
    QLocale l = numberLocale();
    s = l.toString(v, 'f', decimals);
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

QString shortest(double v)
{
    if (v == 0 || !std::isfinite(v))
        return general(v); // "0" also for -0, which reads back as equal
    // The fewest significant digits that read back as v, and the power of ten of the first.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char *e = std::find(buf, r.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), r.ptr, exponent);
    const int digits = int(std::count_if(static_cast<const char *>(buf), e, [](char c) { return c >= '0' && c <= '9'; }));
    // Written out in full from a ten-millionth up to 10^15, as an edit line shows a number and
    // as the number keys can type it; beyond that with an exponent. Below 10^15 a double whose
    // digits end before the separator is that whole number exactly, so the fixed text shows no
    // digit more.
    const QLocale l = numberLocale();
    const QString text = exponent >= -7 && exponent < 15
                             ? l.toString(v, 'f', std::max(0, digits - 1 - exponent))
                             : l.toString(v, 'e', digits - 1);
    // Those digits are v correctly rounded, so the text reads back; seventeen always do.
    return parse(text) == v ? text : l.toString(v, 'g', 17);
}

bool standsFor(const QString &text, double value, QString (*format)(double))
{
    if (text == format(value))
        return true;
    const std::optional<double> v = parse(text);
    return v && *v == value;
}

QString fixed16(double v)
{
    char buf[400];
    const PlainSymbols &sym = plainSymbols();
    // The locale writes -0 without its sign.
    const double x = v == 0 ? 0.0 : v;
    if (const int n = sym.plain ? fixedAscii(x, 16, buf, sizeof buf) : 0) {
        QString s(n, Qt::Uninitialized);
        QChar *out = s.data();
        for (int k = 0; k < n; ++k)
            out[k] = buf[k] == '.' ? QChar(sym.separator) : QChar(QLatin1Char(buf[k]));
        return s;
    }
    return numberLocale().toString(v, 'f', 16);
}

double fixed16Value(double v)
{
    const double a = std::fabs(v);
    // From 1 up, the 16 decimals are finer than half the spacing of doubles there, so the
    // value reads back as itself.
    if (a >= 1 || !std::isfinite(v))
        return v;
    char buf[64];
    const int n = fixedAscii(v, 16, buf, sizeof buf);
    double r = 0;
    if (n == 0 || std::from_chars(buf, buf + n, r).ec != std::errc())
        return parse(fixed16(v)).value_or(0);
    return r == 0 ? 0.0 : r;
}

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

// A number is ASCII text, apart from the locale's own number symbols. QLocale alone would also
// trim Unicode spaces (a no-break space after a number in a formula) and read a Unicode minus
// (a negative exponent, which the formula language has no way to write), so such text would
// give a value where it must fail to convert.
bool onlyNumberCharacters(QStringView t)
{
    const auto nonAscii = [](QChar c) { return c.unicode() >= 0x80; };
    if (std::none_of(t.begin(), t.end(), nonAscii))
        return true;
    const QLocale l;
    QString allowed = l.decimalPoint() + l.negativeSign() + l.positiveSign() + l.exponential();
    const QString zero = l.zeroDigit();
    if (zero.size() == 1 && nonAscii(zero.at(0)))
        for (char16_t d = 0; d < 10; ++d)
            allowed += QChar(char16_t(zero.at(0).unicode() + d));
    return std::all_of(t.begin(), t.end(),
                       [&](QChar c) { return !nonAscii(c) || allowed.contains(c); });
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
    if (!onlyNumberCharacters(t))
        return std::nullopt;
    bool ok = false;
    const double v = numberLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

namespace {

// 10^0 .. 10^22: every one of them is an exact double.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The correctly rounded 15 significant digits, read back correctly rounded, through text
// without the locale. general() rounds an exact tie at the 16th digit away from zero where
// to_chars rounds it to even, so 17 digits ending in "50" (a possible tie) go through general().
std::optional<double> roundThroughText(double v)
{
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

} // namespace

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
    if (a < 1e-8 || a >= 1e37)
        return (a < 1e-290 || a > 1e290) ? parse(general(v)) : roundThroughText(v);

    // Scale by an exact power of ten so that the 15 digits are the integer part, y in
    // [1e14, 1e15]; err is what that one rounded operation lost (exact through fma), so
    // frac = y + err - R is the true distance to the nearest integer R.
    const int e = int(std::floor(std::log10(a)));
    const int k = 14 - e;
    // log10 may round across a power of ten at the ends of the range, past the exact powers.
    if (k < -22 || k > 22)
        return roundThroughText(v);
    double y, err;
    if (k >= 0) {
        y = a * kExactPow10[k];
        err = std::fma(a, kExactPow10[k], -y);
    } else {
        y = a / kExactPow10[-k];
        err = std::fma(-y, kExactPow10[-k], a) / kExactPow10[-k];
    }
    if (y < 1e14 || y > 1e15) // log10 was one off next to a power of ten
        return roundThroughText(v);
    double R = std::nearbyint(y);
    const double frac = (y - R) + err;
    if (std::fabs(std::fabs(frac) - 0.5) < 1e-6) // a tie, or too close to one to tell
        return roundThroughText(v);
    if (frac > 0.5)
        R += 1;
    else if (frac < -0.5)
        R -= 1;
    // R and the power are exact, so one correctly rounded operation gives the double nearest
    // to the 15-digit decimal, as reading its text would.
    const double r = k >= 0 ? R / kExactPow10[k] : R * kExactPow10[-k];
    return std::copysign(r, v);
}

} // namespace Numbers
