#pragma once
// Input variables (table Variables, types 0 "Rate Table" and 1 "Manual Entry"): the name test,
// the formula in-use test and the writes of their editor.

#include <QString>
#include <QVariant>

namespace Variables {

// A row of any type (also a calculated sum) has exactly this name.
bool isNameExists(const QString &name);
// Some model formula names the variable in brackets. The match is SQL LIKE's: ASCII letters
// without regard to case, and "_" or "%" inside the name match as wildcards.
bool isVariableNameUsed(const QString &name);
qint64 insert(const QString &name, const QString &description, int type);
void update(qint64 id, const QString &name, const QString &description, const QVariant &type);
// Deletes the variable's row only: its rate periods and quote lines stay.
void remove(qint64 id);
// The grid text of a type: its name for 0 and 1, else the number.
QString typeText(const QVariant &type);

} // namespace Variables
