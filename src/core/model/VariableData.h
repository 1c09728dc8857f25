#pragma once
// Input variables (table Variables, types 0 "Rate Table" and 1 "Manual Entry"): the name test,
// the formula in-use test and the writes of their editor, and the lists of the formula editor.

#include "core/model/NamedRows.h"

#include <QString>
#include <QVariant>

namespace Variables {

const NamedRows::Table &table();

// A row of any type (also a calculated sum) has exactly this name.
bool isNameExists(Sql::Connection &db, const QString &name);
// Some model formula names the variable in brackets. The match is SQL LIKE's: ASCII letters
// without regard to case, and "_" or "%" inside the name match as wildcards.
bool isVariableNameUsed(Sql::Connection &db, const QString &name);
// The name must be free among variables of every type, as stored now (StaleWrite otherwise).
qint64 insert(Sql::Connection &db, const QString &name, const QString &description, int type);
// Writes the row the window loaded as `shownName`. A new name or type is refused (StaleWrite,
// nothing written) while formulas use the variable under its stored name, and so is a row that
// is gone.
void update(Sql::Connection &db, qint64 id, const QString &shownName, const QString &name,
            const QString &description, const QVariant &type);
// Deletes the variable's row only (its rate periods and quote lines stay), unless a formula
// uses its stored name (false, nothing deleted). A row that is gone already is no error.
bool removeUnused(Sql::Connection &db, qint64 id);
// The grid text of a type: its name for 0 and 1, else the number.
QString typeText(const QVariant &type);

// The editor's list: rate-table and manual variables, by name without regard to letter case.
Sql::Query listQuery();

struct Listed
{
    QString name;
    QString description;
};
// The variables of one type, by name in character-code order.
QVector<Listed> ofType(Sql::Connection &db, int type);

} // namespace Variables
