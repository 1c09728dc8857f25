#include "core/app/Schema.h"

#include "core/app/Sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <iterator>

namespace Schema {

namespace {

struct TableDef
{
    const char *name;
    const char *sql;
};

// Twelve tables quote their identifiers and name the key in a table-level clause; the two
// volume tables were declared inline. Files made by earlier versions look like this, so the
// texts stay as they are.
const TableDef kTables[] = {
    {"WC", R"(CREATE TABLE "WC" ("WC_ID" INTEGER, "WC_Name" VARCHAR(64), "WC_Description" TEXT, PRIMARY KEY("WC_ID" AUTOINCREMENT)))"},
    {"CostElement", R"(CREATE TABLE "CostElement" ("CostElementID" INTEGER, "CostElementOrder" INTEGER, "CostElementName" VARCHAR(255), PRIMARY KEY("CostElementID" AUTOINCREMENT)))"},
    {"VariableTable", R"(CREATE TABLE "VariableTable" ("VariableTableID" INTEGER, "VariableTableDateFrom" TEXT, "VariableTableDateTo" TEXT, "VariableTableVarID" INTEGER, "VariableTableVarValue" FLOAT, PRIMARY KEY("VariableTableID" AUTOINCREMENT)))"},
    {"Variables", R"(CREATE TABLE "Variables" ("VariableID" INTEGER, "VariableName" VARCHAR(255), "VariableDescription" VARCHAR(255), "VariableType" INTEGER, PRIMARY KEY("VariableID" AUTOINCREMENT)))"},
    {"VariableType", R"(CREATE TABLE "VariableType" ("VariableTypeID" INTEGER, "VariableTypeName" VARCHAR(128), PRIMARY KEY("VariableTypeID" AUTOINCREMENT)))"},
    {"ModelWC", R"(CREATE TABLE "ModelWC" ("ModelWCID" INTEGER, "ModelWCModelID" INTEGER, "ModelWCWCID" INTEGER, "ModelWCCostElement" INTEGER, "ModelWCFormula" TEXT, "ModelWCOrder" INTEGER, "ModelWCisAdder" INTEGER, PRIMARY KEY("ModelWCID" AUTOINCREMENT)))"},
    {"QuoteModel", R"(CREATE TABLE "QuoteModel" ("ModelID" INTEGER, "ModelName" VARCHAR(128), "ModelDescription" TEXT, "ModelVersion" INTEGER, "ModelCurrency" VARCHAR(3), PRIMARY KEY("ModelID" AUTOINCREMENT)))"},
    {"QuoteModelSetup", R"(CREATE TABLE "QuoteModelSetup" ("ModelSID" INTEGER, "ModelSModelID" INTEGER, "ModelSWCID" INTEGER, "ModelSWCOrder" INTEGER, PRIMARY KEY("ModelSID" AUTOINCREMENT)))"},
    {"Quote", R"(CREATE TABLE "Quote" ("QuoteID" INTEGER, "QuoteSetupID" INTEGER, "QuoteLine" INTEGER, "QuoteWCID" INTEGER, "QuoteCEID" INTEGER, "QuoteVariable" INTEGER, "QuoteVariableName" TEXT, "QuoteVariableValue" FLOAT, "QuoteVarType" INTEGER, "QuoteAdder" INTEGER, "QuoteOk" INTEGER, "QuoteOrder" INTEGER, PRIMARY KEY("QuoteID" AUTOINCREMENT)))"},
    {"CalcVariable", R"(CREATE TABLE "CalcVariable" ("CalcVarID" INTEGER, "CalcVarVarID" INTEGER, "CalcVarModel" INTEGER, "CalcVarWC" INTEGER, "CalcVarCE" INTEGER, PRIMARY KEY("CalcVarID" AUTOINCREMENT)))"},
    {"QuoteSetup", R"(CREATE TABLE "QuoteSetup" ("QS_ID" INTEGER, "QS_Name" TEXT, "QS_Description" TEXT, "QS_Model" INTEGER, "QS_Date" TEXT, "QS_Package" INTEGER, "QS_Currency" Text, "QS_Locked" INTEGER, PRIMARY KEY("QS_ID" AUTOINCREMENT)))"},
    {"Package", R"(CREATE TABLE "Package" ("Pack_ID" INTEGER, "Pack_Name" TEXT, "Pack_Description" TEXT, PRIMARY KEY("Pack_ID" AUTOINCREMENT)))"},
    {"VolumeQuotes", R"(CREATE TABLE VolumeQuotes (VQ_ID INTEGER PRIMARY KEY AUTOINCREMENT, VQ_VolumeID INTEGER, VQ_QuoteOrder INTEGER, VQ_QuoteSetupID INTEGER, VQ_QuoteVolume REAL))"},
    {"Volumes", R"(CREATE TABLE Volumes (VolumeID INTEGER PRIMARY KEY AUTOINCREMENT, VolumeName TEXT, VolumePackage INTEGER, VolumeGenVolume REAL, VolumeOrder INTEGER))"},
};

struct IndexDef
{
    const char *table;
    const char *sql;
};

const IndexDef kIndexes[] = {
    {"Quote", "CREATE INDEX IF NOT EXISTS QuorvaneQuoteLines ON Quote (QuoteSetupID, QuoteOrder)"},
    {"ModelWC", "CREATE INDEX IF NOT EXISTS QuorvaneModelCells ON ModelWC (ModelWCModelID, "
                "ModelWCWCID, ModelWCCostElement)"},
    {"VariableTable", "CREATE INDEX IF NOT EXISTS QuorvaneRatePeriods ON VariableTable "
                      "(VariableTableVarID, VariableTableDateFrom)"},
    {"QuoteModelSetup", "CREATE INDEX IF NOT EXISTS QuorvaneModelCentres ON QuoteModelSetup "
                        "(ModelSModelID, ModelSWCOrder)"},
    // Whether a centre is in a model: the list of centres still to insert asks it once a centre,
    // which through the index by position searched every row of the model each time.
    {"QuoteModelSetup", "CREATE INDEX IF NOT EXISTS QuorvaneCentreInModel ON QuoteModelSetup "
                        "(ModelSModelID, ModelSWCID)"},
    {"CalcVariable", "CREATE INDEX IF NOT EXISTS QuorvaneSumLinks ON CalcVariable "
                     "(CalcVarModel, CalcVarWC, CalcVarCE)"},
    {"QuoteSetup", "CREATE INDEX IF NOT EXISTS QuorvaneQuotesOfPackage ON QuoteSetup (QS_Package)"},
    {"VolumeQuotes", "CREATE INDEX IF NOT EXISTS QuorvaneScenarioQuotes ON VolumeQuotes "
                     "(VQ_VolumeID, VQ_QuoteOrder)"},
};

} // namespace

void addIndexes(Sql::Connection &db)
{
    for (const IndexDef &ix : kIndexes) {
        try {
            if (Sql::tableExists(db, QString::fromLatin1(ix.table)))
                db.exec(QString::fromLatin1(ix.sql));
        } catch (const Sql::Error &e) {
            // A read-only or locked file works without them, only slower. A damaged one does
            // not work at all: said now, before a window reads as far as the damage.
            if (e.isDamaged())
                throw;
        }
    }
}

namespace {

// What the user can do about a file that the check refuses, in one sentence.
QString wayOut(FileCheck::Kind kind)
{
    switch (kind) {
    case FileCheck::InUse:
        return QStringLiteral("Try again once the other program has let it go, or choose another "
                              "database with \"Open Database\" in the Settings menu.");
    case FileCheck::Damaged:
        return Sql::damageWayOut();
    case FileCheck::Incomplete:
        return QStringLiteral("Open it once where it may be written, so that they are added, or choose "
                              "another database with \"Open Database\" in the Settings menu.");
    default:
        return QStringLiteral("Choose the database with \"Open Database\" in the Settings menu.");
    }
}

QString inUseText(const QString &fileName)
{
    return QStringLiteral("The database file %1 is in use by another program, which keeps it locked.")
        .arg(Sql::shownFileName(fileName));
}

bool sameNames(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).compare(b.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// What the file's catalogue holds under the names of our tables: Database with the tables it
// lacks, NoTables when it holds none of them, or NotTable when a name is taken by anything the
// windows cannot work on as that table. Reads the catalogue only, never a row.
FileCheck readStructure(Sql::Connection &db, const QString &fileName)
{
    const auto notOurs = [&](const QString &detail) {
        return FileCheck{FileCheck::NotTable,
                         QStringLiteral("The file %1 is not a database of this program: ")
                                 .arg(Sql::shownFileName(fileName))
                             + detail};
    };
    // The windows read and write these names as tables: a view there (one that never ends
    // freezes the program) or an index is refused. The user's own triggers are theirs.
    Sql::Statement other = db.prepare(QStringLiteral(
        "SELECT type FROM sqlite_master WHERE name=:name COLLATE NOCASE "
        "AND type NOT IN ('table', 'trigger')"));
    for (const TableDef &t : kTables) {
        other.reset();
        other.bind(QStringLiteral(":name"), QString::fromLatin1(t.name));
        if (!other.next())
            continue;
        const QString type = other.text(0);
        const QString what = type == QLatin1String("index") ? QStringLiteral("an index")
                                                            : QStringLiteral("a ") + type;
        return notOurs(QString::fromLatin1(t.name) + QStringLiteral(" is ") + what
                       + QStringLiteral(", not a table."));
    }
    // A table of ours has our columns in our order: another program may keep a table of the
    // same name (a Package of its own), on which every window would fail with "no such
    // column". Column names compare as SQLite compares them, without regard to letter case.
    Sql::Statement columns = db.prepare(
        QStringLiteral("SELECT name FROM pragma_table_info(:name) ORDER BY cid"));
    FileCheck found{FileCheck::Database, {}, {}};
    for (const TableDef &t : kTables) {
        const QString table = QString::fromLatin1(t.name);
        columns.reset();
        columns.bind(QStringLiteral(":name"), table);
        QStringList held;
        while (columns.next())
            held << columns.text(0);
        if (held.isEmpty()) {
            found.missing << table;
            continue;
        }
        const QStringList ours = columnNames(table);
        if (!sameNames(held, ours))
            return notOurs(QStringLiteral("its table %1 has the columns %2, not %3.")
                               .arg(table, held.join(QStringLiteral(", ")), ours.join(QStringLiteral(", "))));
    }
    if (found.missing.size() == qsizetype(std::size(kTables)))
        found.kind = FileCheck::NoTables;
    return found;
}

} // namespace

Sql::Database open(const QString &fileName)
{
    const FileCheck check = checkForUse(fileName);
    if (check.kind != FileCheck::Database)
        throw Failure(check.problem + QLatin1Char('\n') + wayOut(check.kind));
    Sql::Database db = Sql::open(fileName);
    addIndexes(*db);
    return db;
}

FileCheck checkFile(const QString &fileName, Depth depth)
{
    const QString shown = Sql::shownFileName(fileName);
    // The detail (an error text) goes after the file name is put in, so that nothing in it
    // is read as a place holder.
    const auto verdict = [&](FileCheck::Kind kind, const QString &text, const QString &detail = {}) {
        return FileCheck{kind, text.arg(shown) + detail};
    };
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return verdict(FileCheck::Missing, QStringLiteral("The file %1 does not exist."));
    if (info.isDir())
        return verdict(FileCheck::Folder, QStringLiteral("%1 is a folder, not a database file."));
    // A pipe or a device is never a database, and reading one can wait for ever.
    if (!info.isFile())
        return {FileCheck::NotDatabase, Sql::notADatabaseFileText(fileName)};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return verdict(FileCheck::Unreadable, QStringLiteral("The file %1 cannot be read: "),
                       file.errorString());
    // Every SQLite database begins with this text and a header of 100 bytes; anything else is
    // known to be no database without asking SQLite, which would not say so before a statement.
    const QByteArray header = file.read(100);
    file.close();
    if (header.isEmpty())
        return verdict(FileCheck::Empty, QStringLiteral("The file %1 is empty. \"Create Database\" "
                                                        "makes the tables in it."));
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return {FileCheck::NotDatabase, Sql::notADatabaseFileText(fileName)};
    if (header.size() < 100)
        return {FileCheck::Damaged, Sql::damagedFileText(fileName, QStringLiteral("it ends inside its header."))};
    try {
        Sql::Connection db(fileName);
        // A truncated or overwritten file opens like any other; only reading its pages shows
        // what is missing.
        if (depth == Depth::Pages) {
            const QString result = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
            if (result != QLatin1String("ok"))
                return {FileCheck::Damaged, Sql::damagedFileText(fileName, result)};
        }
        const FileCheck structure = readStructure(db, fileName);
        if (structure.kind != FileCheck::NoTables)
            return structure;
    } catch (const Sql::Error &e) {
        // Told by SQLite's result code: its message texts are for people and may change.
        if (e.isBusy())
            return {FileCheck::InUse, inUseText(fileName)};
        if (e.isDamaged())
            return {FileCheck::Damaged, Sql::damagedFileText(fileName, e.engineMessage())};
        return verdict(FileCheck::Unreadable, QStringLiteral("The database file %1 cannot be read: "),
                       e.engineMessage());
    }
    return verdict(FileCheck::NoTables,
                   QStringLiteral("The file %1 is a database without the tables of this program. "
                                  "\"Create Database\" adds them."));
}

FileCheck checkForUse(const QString &fileName)
{
    const FileCheck check = checkFile(fileName, Depth::Structure);
    if (check.kind != FileCheck::Database || check.missing.isEmpty())
        return check;
    try {
        Sql::Connection db(fileName);
        createMissingTables(db);
        return {FileCheck::Database, {}, {}};
    } catch (const Sql::Error &e) {
        if (e.isBusy())
            return {FileCheck::InUse, inUseText(fileName)};
        if (e.isDamaged())
            return {FileCheck::Damaged, Sql::damagedFileText(fileName, e.engineMessage())};
        return {FileCheck::Incomplete,
                QStringLiteral("The database file %1 lacks the tables %2, and they cannot be added: ")
                        .arg(Sql::shownFileName(fileName), check.missing.join(QStringLiteral(", ")))
                    + e.engineMessage(),
                check.missing};
    } catch (const Failure &e) {
        // Another program took one of the names meanwhile.
        return {FileCheck::NotTable, e.message(), {}};
    }
}

QString chosenDatabaseRefusal(const QString &fileName)
{
    const FileCheck check = checkFile(fileName);
    switch (check.kind) {
    case FileCheck::Database:
    case FileCheck::Missing:
    case FileCheck::Folder:
        return {};
    default:
        return check.problem;
    }
}

QString newDatabaseRefusal(const QString &fileName)
{
    const FileCheck check = checkFile(fileName);
    switch (check.kind) {
    case FileCheck::Database: // gains the tables it lacks
    case FileCheck::Missing:  // made here
    case FileCheck::Empty:    // SQLite takes an empty file as an empty database
    case FileCheck::NoTables: // another program's database gains our tables beside its own
        return {};
    default:
        return check.problem;
    }
}

QStringList tableNames()
{
    QStringList names;
    for (const TableDef &t : kTables)
        names << QString::fromLatin1(t.name);
    return names;
}

QString createStatement(const QString &table)
{
    for (const TableDef &t : kTables)
        if (table == QLatin1String(t.name))
            return QString::fromLatin1(t.sql);
    return {};
}

QStringList columnNames(const QString &table)
{
    // Every definition lists "name TYPE" items separated by commas at the outer level; the key
    // clause is the only item that names no column.
    const QString sql = createStatement(table);
    QStringList names;
    if (sql.isEmpty())
        return names;
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    QString item;
    int depth = 0;
    const auto take = [&] {
        const QString first = item.trimmed().section(QLatin1Char(' '), 0, 0);
        if (!first.isEmpty() && first.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) != 0)
            names << QString(first).remove(QLatin1Char('"'));
        item.clear();
    };
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        if (c == QLatin1Char(')') && depth-- == 0)
            break;
        if (c == QLatin1Char(',') && depth == 0)
            take();
        else
            item += c;
    }
    take();
    return names;
}

QStringList createMissingTables(Sql::Connection &db)
{
    // One transaction for every table and the seed rows: a creation cut off by a kill, a full
    // disk or a read-only file leaves the file as it was, never a database with some tables.
    Sql::Transaction tr(db);
    // What the file holds is read again under the write lock, so that the tables made are the
    // ones it lacks now, and a name taken meanwhile by something else is refused.
    const FileCheck structure = readStructure(db, db.fileName());
    if (structure.kind == FileCheck::NotTable)
        throw Failure(structure.problem);
    for (const QString &name : structure.missing) {
        db.exec(createStatement(name));
        if (name == QLatin1String("VariableType")) {
            db.exec(QStringLiteral("INSERT INTO VariableType (VariableTypeID, VariableTypeName) "
                                   "VALUES (0, 'Rate Table')"));
            db.exec(QStringLiteral("INSERT INTO VariableType (VariableTypeID, VariableTypeName) "
                                   "VALUES (1, 'Manual Entry')"));
        }
    }
    tr.commit();
    return structure.missing;
}

QStringList createMissingTables(const QString &fileName)
{
    const bool existed = QFileInfo::exists(fileName);
    try {
        Sql::Connection db(fileName, Sql::Connection::Mode::CreateIfMissing);
        const QStringList created = createMissingTables(db);
        addIndexes(db);
        return created;
    } catch (...) {
        // The file made here holds nothing once the transaction is undone; it would only be
        // taken for a database later. One that another program filled meanwhile stays.
        if (!existed && QFileInfo(fileName).isFile() && QFileInfo(fileName).size() == 0)
            QFile::remove(fileName);
        throw;
    }
}

} // namespace Schema
