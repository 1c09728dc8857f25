#pragma once
// Every number the user sees or types goes through here, so that the locale's decimal
// separator is honoured in one place. The locale is QLocale() (the default locale), which a
// test can switch with QLocale::setDefault.

#include <QChar>
#include <QString>
#include <QStringView>
#include <optional>

namespace Numbers {

// The decimal separator of the current default locale.
QChar decimalSeparator();

// "0.####": up to four decimals, trailing zeros and a trailing separator dropped.
QString fmt4(double v);
// "0.##": up to two decimals.
QString fmt2(double v);
// The general format with 15 significant digits (also what a formula step is rounded through).
QString general(double v);
// "%.16f" in the locale; negative values as "neg(" + absolute value + ")" for formula texts.
QString fixed16(double v);
QString formulaValue(double v);
// The shortest text in the locale that parse() reads back as exactly v: what an editor opens
// with, as a spreadsheet's edit line shows the value itself rather than its rounded display.
// Written out from 1e-7 up to 1e15 ("0.00003", "1000000"), with an exponent beyond ("3e-18"),
// never with a group separator.
QString shortest(double v);
// What fixed16(v) reads back as through parse(): v rounded to 16 decimals. Without the text,
// for the quote calculation, which feeds every value of a pass into a formula this way.
double fixed16Value(double v);

// Locale-aware text-to-number: characters up to blank trimmed at both ends, the locale's decimal
// separator, an exponent allowed, no group separator, finite results only. Any other character
// outside ASCII (a no-break space, a Unicode minus) makes the text no number.
std::optional<double> parse(const QString &text);
std::optional<double> parse(QStringView text);

// The value that general(v) reads back as through parse(): v rounded to 15 significant digits.
// Computed without building the text, so the formula engine can round every step cheaply;
// nullopt where the text would not read back (it overflows the double range).
std::optional<double> roundGeneral(double v);

// Whether `text`, in a box or cell that was given `value` as format(value), still stands for that
// value: the very text it was shown as (fifteen digits or four decimals need not read back as the
// number stored) or a number equal to it. An entry ended so is no change, and nothing of it is
// written: a rounded display never replaces the stored number.
bool standsFor(const QString &text, double value, QString (*format)(double) = general);

// True when `text` is a number the way parse() reads it.
inline bool isNumber(const QString &text) { return parse(text).has_value(); }

} // namespace Numbers
