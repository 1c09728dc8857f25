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

// Creates (or opens) the file and creates every table it lacks, in creation order, all in one
// transaction: a kill or a full disk part way leaves the file as it was, and a file that did not
// exist before is removed again. Existing tables are left untouched. VariableType gets its two
// rows only when it is created here. Returns the tables created. Throws Sql::Error.
QStringList createMissingTables(const QString &fileName);
// The same on an open connection: every table it lacks, or none.
QStringList createMissingTables(Sql::Connection &db);

// The indexes the quote calculation, the generator and the scenario lists read through. They
// change no table definition and are invisible to any other reader of the file. Each is made
// only where its table exists; one that cannot be made (a read-only or locked file) is left
// out, since it only makes reading faster.
void addIndexes(Sql::Connection &db);

// Opens an existing database file for the application, completes its tables (checkForUse) and
// adds the indexes. A file that is no database of this program, as checkFile sees it without
// reading every page, is refused with the check's words and the way out (a Failure): the
// windows would fail on it, or run without end on a view in place of a table.
Sql::Database open(const QString &fileName);

// What a file is, seen as the database the windows are to work on. It is only read: the check
// writes nothing and leaves no file behind.
struct FileCheck
{
    enum Kind {
        Database,    // an SQLite database holding tables of this program (some may be missing)
        Empty,       // an empty file: creating the database makes its tables
        NoTables,    // a sound SQLite database without any table of this program
        NotTable,    // a database in which a name of our tables is taken by a view, an index or
                     // a table of other columns (another program's)
        Incomplete,  // a database of this program that lacks tables which cannot be added now
        NotDatabase, // any other file: text, a workbook, an archive, ...
        Damaged,     // an SQLite file that cannot be read whole, such as a truncated copy
        InUse,       // a database that another program keeps locked beyond the busy time
        Unreadable,  // a file that cannot be opened or read
        Missing,
        Folder,
    };
    Kind kind = Missing;
    // In plain words, naming the file; empty for a database.
    QString problem;
    // The tables of this program that a database lacks, in creation order: a creation that
    // ended part way (in an earlier version, which committed each table on its own).
    QStringList missing;
};
// How much of the file the check reads. Its structure (the header, and what each name of our
// tables is) costs about a millisecond at any size; its pages as well cost time in proportion
// to the file (0.15 s for a million quote lines, about 1 s when they are not in the cache), so
// start-up and every opening check the structure, and a file chosen as the database is read
// whole.
enum class Depth { Structure, Pages };
FileCheck checkFile(const QString &fileName, Depth depth = Depth::Pages);

// The check of the file the windows are to work on, at start-up and at every opening: its
// structure, and then the tables of this program that it lacks are made, all or none. When they
// cannot be made (a read-only file, one locked by another program) the file is Incomplete, or
// InUse, with the reason: a database is never taken half.
FileCheck checkForUse(const QString &fileName);

// Why a file chosen as the database to open cannot be taken, or an empty text when it can: the
// check's words, naming the file. A name that does not exist or names a folder is taken, since
// the database check that follows asks for a file then. An empty file or one without the tables
// is refused here: only creating the database makes its tables.
QString chosenDatabaseRefusal(const QString &fileName);
// The same for a file chosen to create the database in: a new name, an empty file, or a database
// (of this program, or one without any of its tables) is taken, and gains the tables it lacks.
// Anything else, a folder included, is refused before the settings name it.
QString newDatabaseRefusal(const QString &fileName);

} // namespace Schema
