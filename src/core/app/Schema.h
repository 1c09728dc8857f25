#pragma once
// The fourteen tables of a Quorvane database.

#include "core/app/Sql.h"

#include <QString>
#include <QStringList>

namespace Schema {

// Table names in creation order.
QStringList tableNames();
// The CREATE TABLE text of one table.
QString createStatement(const QString &table);
// The column names of one of the fourteen tables, in definition order; empty for any other name.
QStringList columnNames(const QString &table);

// Creates (or opens) the file and creates every table it lacks, in creation order. Existing
// tables are left untouched whatever their columns. VariableType gets its two rows only when it
// is created here, in the same transaction as the table. Returns the tables created.
// Throws Sql::Error; the tables created before the error remain.
QStringList createMissingTables(const QString &fileName);

// The indexes the quote calculation, the generator and the scenario lists read through. They
// change no table definition and are invisible to any other reader of the file. Each is made
// only where its table exists; one that cannot be made (a read-only or locked file) is left
// out, since it only makes reading faster.
void addIndexes(Sql::Connection &db);

// Opens an existing database file for the application and adds the indexes.
Sql::Database open(const QString &fileName);

} // namespace Schema
