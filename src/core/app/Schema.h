#pragma once
// The fourteen tables of a Quorvane database.

#include <QString>
#include <QStringList>

namespace Schema {

// Table names in creation order.
QStringList tableNames();
// The CREATE TABLE text of one table.
QString createStatement(const QString &table);

// Creates (or opens) the file and creates every table it lacks, in creation order. Existing
// tables are left untouched whatever their columns. VariableType gets its two rows only when it
// is created here, in the same transaction as the table. Returns the tables created.
// Throws Sql::Error; the tables created before the error remain.
QStringList createMissingTables(const QString &fileName);

} // namespace Schema
