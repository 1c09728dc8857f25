/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so these overloads sit in Qt's namespace
 * beside the types.
 */
#pragma once
// Readable failure output for Qt values in GoogleTest.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}
// A null QVariant prints NULL, apart from an empty string.
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << (v.isNull() ? std::string("NULL") : v.toString().toStdString());
}
QT_END_NAMESPACE
