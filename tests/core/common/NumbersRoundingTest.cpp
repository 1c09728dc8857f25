#include "core/common/Numbers.h"
#include "support/QtPrinters.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

// The formula engine rounds every step with roundGeneral and reads operands with parse's fast
// path; both must give exactly what the text route (general() written, QLocale read) gives.

namespace {

std::optional<double> textRoute(double v) { return Numbers::parse(Numbers::general(v)); }

std::optional<double> qlocaleParse(const QString &t)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(t.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool sameDouble(std::optional<double> a, std::optional<double> b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::memcmp(&*a, &*b, sizeof(double)) == 0; // also tells -0 from 0
}

} // namespace

TEST(NumbersRounding, RoundGeneralEqualsTheTextRoute)
{
    const double specials[] = {0.0, -0.0, 1.0 / 3, 2.0 / 3 * 4, 0.1 + 0.2, 1e15, 1e15 + 1,
                               999999999999999.5, 123456789012345678.0, 1e-5, 5e-324, 1e-310,
                               2.2250738585072014e-308, 1e-291, 1e291, 1.7976931348623157e308,
                               -1.7976931348623157e308, 9.999999999999995e307, 0.5, 2.5e-15,
                               10908329190170250.0, 123456789012345.5, -0.1234567890123455,
                               std::nextafter(1e37, 0.0), 1e37, 1e-8, std::nextafter(1e-8, 0.0),
                               std::nextafter(1e-8, 1.0), -9999999999999949950099999999994995000.0,
                               std::numeric_limits<double>::infinity(), std::nan("")};
    for (const double v : specials)
        EXPECT_TRUE(sameDouble(Numbers::roundGeneral(v), textRoute(v))) << v;

    std::mt19937_64 rng(7);
    std::uniform_int_distribution<int> exp10(-320, 308);
    std::uniform_real_distribution<double> mant(-10, 10);
    for (int i = 0; i < 40000; ++i) {
        const double v = mant(rng) * std::pow(10.0, exp10(rng));
        ASSERT_TRUE(sameDouble(Numbers::roundGeneral(v), textRoute(v))) << v;
        // Whole numbers above 1e15 and halves of 15-digit ones hit exact ties at the 16th digit.
        const double t = std::round(mant(rng) * 1e16);
        ASSERT_TRUE(sameDouble(Numbers::roundGeneral(t), textRoute(t))) << t;
        const double h = std::trunc(mant(rng) * 1e13) + 0.5;
        ASSERT_TRUE(sameDouble(Numbers::roundGeneral(h), textRoute(h))) << h;
        // The magnitudes that costs have, where the rounding is done by arithmetic.
        std::uniform_int_distribution<int> usual(-9, 37);
        const double u = mant(rng) * std::pow(10.0, usual(rng));
        ASSERT_TRUE(sameDouble(Numbers::roundGeneral(u), textRoute(u))) << u;
        // Just beside a 16th-digit half: (D + 0.5 +- a few ulps) / 10^k.
        const double d = std::trunc(std::fabs(mant(rng)) * 1e14) + 0.5;
        const double near = std::nextafter(d, (i % 2) ? 0.0 : 1e300) / std::pow(10.0, i % 23);
        ASSERT_TRUE(sameDouble(Numbers::roundGeneral(near), textRoute(near))) << near;
    }
}

TEST(NumbersRounding, ParseEqualsQLocaleOnAnyText)
{
    const char *const fixed[] = {"5", "5.", "5,", ".5", ",5", "05", "1.5", "1,5", " 2 ", "",
                                 ".", ",", "1.000", "1,000.5", "+5", "-5", "1e3", "1,5e3",
                                 "0000000000000000000000000000000000000000000000000000000000000001.5",
                                 "12345678901234567890123456789", "0.1000000000000000"};
    for (const char *t : fixed)
        EXPECT_TRUE(sameDouble(Numbers::parse(QString::fromLatin1(t)),
                               qlocaleParse(QString::fromLatin1(t))))
            << t;
    const char alphabet[] = "0123456789.,,..e+- ";
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 2), len(1, 24);
    for (int i = 0; i < 50000; ++i) {
        QString t;
        for (int k = len(rng); k > 0; --k)
            t += QLatin1Char(alphabet[pick(rng)]);
        ASSERT_TRUE(sameDouble(Numbers::parse(t), qlocaleParse(t))) << t.toStdString();
    }
}

TEST(NumbersParse, ReadsAsciiTextOnly)
{
    // Only blanks and control characters are trimmed, and a sign or an exponent is written in
    // ASCII: what QLocale would also accept beyond that must not become a value.
    const QChar sep = Numbers::decimalSeparator();
    struct Case
    {
        QString text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {QStringLiteral(" \t2\n"), 2},
        {QStringLiteral("1") + sep + QStringLiteral("5\x1f"), 1.5},
        {QString::fromUtf8("2\xc2\xa0"), std::nullopt},         // no-break space after
        {QString::fromUtf8("\xc2\xa0" "2"), std::nullopt},      // and before
        {QString::fromUtf8("2\xe3\x80\x80"), std::nullopt},     // ideographic space
        {QString::fromUtf8("2\xc2\x85"), std::nullopt},         // next-line control
        {QString::fromUtf8("1e\xe2\x88\x92" "3"), std::nullopt}, // Unicode minus in the exponent
        {QString::fromUtf8("\xe2\x88\x92" "3"), std::nullopt},
        {QStringLiteral("-3"), -3},
        {QStringLiteral("1e3"), 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(sameDouble(Numbers::parse(c.text), c.value));
    }
}

TEST(NumbersRounding, FixedFormatsEqualTheLocaleText)
{
    // fmt4, fmt2 and fixed16 write without QLocale where its symbols are plain; the texts must
    // be the locale's to the last character, exact ties (rounded away from zero) included.
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    auto trimmed = [&](double v, int decimals) {
        QString s = l.toString(v, 'f', decimals);
        if (s.contains(l.decimalPoint())) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(l.decimalPoint()))
                s.chop(1);
        }
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    };
    auto check = [&](double v) {
        ASSERT_EQ(Numbers::fmt4(v), trimmed(v, 4)) << v;
        ASSERT_EQ(Numbers::fmt2(v), trimmed(v, 2)) << v;
        ASSERT_EQ(Numbers::fixed16(v), l.toString(v, 'f', 16)) << v;
        ASSERT_TRUE(sameDouble(Numbers::fixed16Value(v),
                               Numbers::parse(Numbers::fixed16(v)).value_or(-1) + 0.0))
            << v;
    };
    const double specials[] = {0.0, -0.0, 0.03125, -0.03125, 0.00125, 1.0 / 131072, -3.0 / 131072,
                               0.5, 1.5, 2.5, 0.005, 0.015, 0.125, 123456.78125, 1e-17, -1e-20,
                               1e15 + 0.5, 4503599627370495.5, 9007199254740993.0, 1e300, -1e-300,
                               0.1, 0.7, 99.995, 0.99995, -0.00005};
    for (const double v : specials)
        check(v);
    std::mt19937_64 rng(23);
    std::uniform_int_distribution<int> exp10(-20, 20);
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<qint64> whole(-(qint64(1) << 40), qint64(1) << 40);
    std::uniform_int_distribution<int> bits(1, 20);
    for (int i = 0; i < 30000; ++i) {
        check(mant(rng) * std::pow(10.0, exp10(rng)));
        // Dyadic fractions: the values whose decimal expansion ends, where ties happen.
        check(std::ldexp(double(whole(rng)), -bits(rng)));
    }
}

TEST(NumbersShortest, ReadsBackAsTheValueItselfInTheFewestDigits)
{
    // What a value cell's editor opens with: a text that parse() reads as exactly the value,
    // where the four-decimal display would read as another number.
    const QString sep = QString(Numbers::decimalSeparator());
    const QString exponent = QLocale().exponential();
    auto local = [&](const char *text) {
        return QString::fromLatin1(text).replace(QLatin1Char('.'), sep).replace(QLatin1Char('e'), exponent);
    };
    const struct
    {
        double value;
        const char *text; // with '.' for the locale's separator
    } cases[] = {
        {0.00003, "0.00003"},
        {-3e-18, "-3e-18"},
        {58.84456, "58.84456"},
        {1000.0 / 3, "333.3333333333333"},
        {1e300, "1e+300"},
        {0.1 + 0.2, "0.30000000000000004"}, // seventeen digits
        {-0.0, "0"},
        {200, "200"},
        {1e6, "1000000"},
        {-2.5, "-2.5"},
        {1.5e-7, "0.00000015"},
        {1e-8, "1e-08"},
        {123456789012345.6, "123456789012345.6"},
        {1e14, "100000000000000"},
        {1e15, "1e+15"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = Numbers::shortest(c.value);
        EXPECT_EQ(text, local(c.text));
        EXPECT_EQ(Numbers::parse(text), std::optional<double>(c.value));
    }
    // Random doubles of every magnitude: each reads back, and with one significant digit fewer
    // no text would.
    std::mt19937_64 rng(28);
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = rng();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0)
            continue;
        const QString text = Numbers::shortest(v);
        ASSERT_EQ(Numbers::parse(text), std::optional<double>(v)) << text.toStdString();
        // From the first to the last digit other than 0.
        QString digits = text.section(exponent, 0, 0);
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        digits.remove(QRegularExpression(QStringLiteral("^0+|0+$")));
        const qsizetype significant = digits.size();
        if (significant > 1)
            ASSERT_NE(Numbers::parse(l.toString(v, 'e', int(significant) - 2)), std::optional<double>(v))
                << text.toStdString();
    }
}
