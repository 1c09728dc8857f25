/*
 * Tests the schema code against real SQLite files in a temporary folder: making the fourteen
 * tables in a new or partly filled file, checking what a chosen file is before it is used, and
 * opening a file so that missing tables and the read indexes are added. Each check compares column
 * names, declared types and order, row counts or file bytes with what the code is expected to
 * leave. Tests that need a full disk run their writes in a child process under a file-size limit,
 * so the limit never reaches the test program itself. Files are also compared byte for byte before
 * and after a failing call, to show that nothing was half written.
 */
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "support/Child.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Columns = QVector<QPair<QString, QString>>; // name, declared type

// Lists a table's columns in their stored order as name and declared type. Types are upper-cased
// so that a comparison does not depend on how the type was spelled, and the test of exact spelling
// is made separately on the stored SQL.
Columns columnsOf(Sql::Connection &db, const QString &table)
{
    Columns out;
    // In the result of table_info, column 1 is the column name and column 2 the declared type. The
    // name is put in double quotes so that a table name that is also an SQL keyword or holds a
    // space still works.
    Sql::Statement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.next())
        out.append({st.text(1), st.text(2).toUpper()});
    return out;
}

// One table as users' files hold it, with its columns in the order that the file must have.
struct TableCase
{
    const char *table;
    Columns columns;
};

// The schema as users' files hold it: names, declared types and column order.
const TableCase kExpected[] = {
    {"WC", {{"WC_ID", "INTEGER"}, {"WC_Name", "VARCHAR(64)"}, {"WC_Description", "TEXT"}}},
    {"CostElement", {{"CostElementID", "INTEGER"}, {"CostElementOrder", "INTEGER"}, {"CostElementName", "VARCHAR(255)"}}},
    {"VariableTable", {{"VariableTableID", "INTEGER"}, {"VariableTableDateFrom", "TEXT"}, {"VariableTableDateTo", "TEXT"}, {"VariableTableVarID", "INTEGER"}, {"VariableTableVarValue", "FLOAT"}}},
    {"Variables", {{"VariableID", "INTEGER"}, {"VariableName", "VARCHAR(255)"}, {"VariableDescription", "VARCHAR(255)"}, {"VariableType", "INTEGER"}}},
    {"VariableType", {{"VariableTypeID", "INTEGER"}, {"VariableTypeName", "VARCHAR(128)"}}},
    {"ModelWC", {{"ModelWCID", "INTEGER"}, {"ModelWCModelID", "INTEGER"}, {"ModelWCWCID", "INTEGER"}, {"ModelWCCostElement", "INTEGER"}, {"ModelWCFormula", "TEXT"}, {"ModelWCOrder", "INTEGER"}, {"ModelWCisAdder", "INTEGER"}}},
    {"QuoteModel", {{"ModelID", "INTEGER"}, {"ModelName", "VARCHAR(128)"}, {"ModelDescription", "TEXT"}, {"ModelVersion", "INTEGER"}, {"ModelCurrency", "VARCHAR(3)"}}},
    {"QuoteModelSetup", {{"ModelSID", "INTEGER"}, {"ModelSModelID", "INTEGER"}, {"ModelSWCID", "INTEGER"}, {"ModelSWCOrder", "INTEGER"}}},
    {"Quote", {{"QuoteID", "INTEGER"}, {"QuoteSetupID", "INTEGER"}, {"QuoteLine", "INTEGER"}, {"QuoteWCID", "INTEGER"}, {"QuoteCEID", "INTEGER"}, {"QuoteVariable", "INTEGER"}, {"QuoteVariableName", "TEXT"}, {"QuoteVariableValue", "FLOAT"}, {"QuoteVarType", "INTEGER"}, {"QuoteAdder", "INTEGER"}, {"QuoteOk", "INTEGER"}, {"QuoteOrder", "INTEGER"}}},
    {"CalcVariable", {{"CalcVarID", "INTEGER"}, {"CalcVarVarID", "INTEGER"}, {"CalcVarModel", "INTEGER"}, {"CalcVarWC", "INTEGER"}, {"CalcVarCE", "INTEGER"}}},
    {"QuoteSetup", {{"QS_ID", "INTEGER"}, {"QS_Name", "TEXT"}, {"QS_Description", "TEXT"}, {"QS_Model", "INTEGER"}, {"QS_Date", "TEXT"}, {"QS_Package", "INTEGER"}, {"QS_Currency", "Text"}, {"QS_Locked", "INTEGER"}}},
    {"Package", {{"Pack_ID", "INTEGER"}, {"Pack_Name", "TEXT"}, {"Pack_Description", "TEXT"}}},
    {"VolumeQuotes", {{"VQ_ID", "INTEGER"}, {"VQ_VolumeID", "INTEGER"}, {"VQ_QuoteOrder", "INTEGER"}, {"VQ_QuoteSetupID", "INTEGER"}, {"VQ_QuoteVolume", "REAL"}}},
    {"Volumes", {{"VolumeID", "INTEGER"}, {"VolumeName", "TEXT"}, {"VolumePackage", "INTEGER"}, {"VolumeGenVolume", "REAL"}, {"VolumeOrder", "INTEGER"}}},
};

// Adds helpers that read a file's raw bytes, list its tables, and build a database that stops part
// way through the schema.
class SchemaTest : public TempEnvTest
{
protected:
    // Gives an empty array when the file cannot be opened. A missing file and an empty one
    // therefore compare equal, and the tests rely on this only when the file is known to exist.
    static QByteArray contents(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Counts only real tables. sqlite_sequence is left out because SQLite adds it itself once an
    // AUTOINCREMENT table holds a row, so it is not part of the schema.
    static QStringList tablesOf(const QString &file)
    {
        Sql::Connection db(file);
        QStringList names;
        for (const QVariantList &r : db.rows(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name<>'sqlite_sequence' ORDER BY name")))
            names << r.at(0).toString();
        return names;
    }
    // A database of this program as a creation cut off part way left it: its first tables only.
    QString makeHalfDatabase(const QString &name)
    {
        const QString file = path(name);
        Sql::Connection db(file, Sql::Connection::Mode::CreateIfMissing);
        // Takes the first three names of tableNames(), which are WC, CostElement and
        // VariableTable. mid(3) later gives the eleven that such a file lacks.
        for (const QString &t : Schema::tableNames().mid(0, 3))
            db.exec(Schema::createStatement(t));
        // A row of the user's own, so that completing the file can be shown to keep it.
        db.exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES ('kept')"));
        return file;
    }
};

} // namespace

TEST_F(SchemaTest, NewFileHasEveryTableExactlyAndOnlyTheTwoTypeRows)
{
    const QString file = path(QStringLiteral("new db ünï 'q'"));
    // A new file gets every table, so the call returns one name for each of the fourteen entries
    // of kExpected.
    EXPECT_EQ(Schema::createMissingTables(file).size(), 14);
    Sql::Connection db(file);
    for (const TableCase &t : kExpected) {
        const QString table = QString::fromLatin1(t.table);
        SCOPED_TRACE(t.table);
        Columns expected;
        // The expected type is upper-cased as columnsOf does it. The raw spelling, such as "Text"
        // for QS_Currency, is checked against the stored SQL below.
        for (const auto &c : t.columns)
            expected.append({c.first, c.second.toUpper()});
        EXPECT_EQ(columnsOf(db, table), expected);
        // AUTOINCREMENT keys, so keys are never reused.
        const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=:n"),
                                      {{QStringLiteral("n"), table}})
                                .toString();
        EXPECT_TRUE(sql.contains(QLatin1String("AUTOINCREMENT"))) << sql.toStdString();
        // Declared types as written, letter case included.
        for (const auto &c : t.columns)
            EXPECT_TRUE(sql.contains(c.second)) << sql.toStdString();
        // Only VariableType is given rows at creation: the two type rows that are checked after
        // the loop.
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
        EXPECT_EQ(rows, table == QLatin1String("VariableType") ? 2 : 0);
    }
    const auto types = db.rows(QStringLiteral("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1"));
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0][1].toString(), QStringLiteral("Rate Table"));
    // Only the second row's key is pinned to 1. The first row's key is left unchecked, and only
    // its name is checked.
    EXPECT_EQ(types[1][0].toInt(), 1);
    EXPECT_EQ(types[1][1].toString(), QStringLiteral("Manual Entry"));
}

TEST_F(SchemaTest, ExistingFileGainsOnlyMissingTablesAndKeepsData)
{
    const QString file = path(QStringLiteral("old.db"));
    {
        Sql::Connection db(file, Sql::Connection::Mode::CreateIfMissing);
        // "wc" in another letter case counts as WC, as do its columns; an empty VariableType
        // stays empty.
        db.exec(QStringLiteral("CREATE TABLE wc (wc_id INTEGER PRIMARY KEY, wc_name TEXT, wc_description TEXT)"));
        db.exec(QStringLiteral("INSERT INTO wc VALUES (7, 'x', '')"));
        // VariableType is made from the schema's own statement but without its two rows. The test
        // then shows that rows go in only when the table itself is created.
        db.exec(Schema::createStatement(QStringLiteral("VariableType")));
    }
    const QStringList created = Schema::createMissingTables(file);
    EXPECT_FALSE(created.contains(QStringLiteral("WC")));
    EXPECT_FALSE(created.contains(QStringLiteral("VariableType")));
    // Fourteen tables less the two that were present gives twelve.
    EXPECT_EQ(created.size(), 12);
    Sql::Connection db(file);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT WC_ID FROM wc")).toInt(), 7);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VariableType")).toInt(), 0);
    // A second call on the completed file makes nothing, so the call can be repeated safely.
    EXPECT_TRUE(Schema::createMissingTables(file).isEmpty());
}

TEST_F(SchemaTest, NotADatabaseOrUncreatableFileRaisesSqliteMessage)
{
    const QString junk = path(QStringLiteral("junk.txt"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' have no SQLite header, which SQLite reports as "file is not a database".
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Schema::createMissingTables(junk);
        FAIL() << "expected an error";
    } catch (const Sql::Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("not a database"))) << e.what();
    }
    // The folders on the path do not exist, so the file cannot be created and the error comes from
    // SQLite.
    EXPECT_THROW(Schema::createMissingTables(path(QStringLiteral("no/such/dir/x.db"))), Sql::Error);
}

TEST_F(SchemaTest, OpeningCompletesTheTablesAndAddsTheReadIndexes)
{
    const QString file = makeDatabase();
    Sql::Connection plain(file);
    // Without this index and these two tables, the test shows that open() puts back both the
    // tables and the indexes that depend on them.
    plain.exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
    // A file that lacks tables gains them on opening, and then their indexes too.
    plain.exec(QStringLiteral("DROP TABLE Volumes"));
    plain.exec(QStringLiteral("DROP TABLE VolumeQuotes"));
    Sql::Database db = Schema::open(file);
    auto indexes = [&] {
        QStringList names;
        for (const QVariantList &r : db->rows(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'Quorvane%' ORDER BY name")))
            names << r.at(0).toString();
        return names;
    };
    // All eight indexes with the program's prefix are present after opening, sorted by name.
    EXPECT_EQ(indexes(), QStringList({"QuorvaneCentreInModel", "QuorvaneModelCells", "QuorvaneModelCentres", "QuorvaneQuoteLines",
                                      "QuorvaneQuotesOfPackage", "QuorvaneRatePeriods", "QuorvaneScenarioQuotes",
                                      "QuorvaneSumLinks"}));
    // The tables keep their exact definitions.
    for (const QString &t : Schema::tableNames())
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=:n"),
                             {{QStringLiteral("n"), t}}).toString(),
                  Schema::createStatement(t));
    // A file another program holds locked opens without them (as does a read-only one).
    plain.exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
    // An open transaction on a second connection keeps the file locked. open() must still succeed,
    // only without adding the dropped index.
    Sql::Connection holder(file);
    Sql::Transaction lock(holder);
    Sql::Database ro = Schema::open(file);
    // No row comes back for the index, so the value is invalid: the locked file was opened
    // unchanged.
    EXPECT_FALSE(ro->scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name='QuorvaneQuoteLines'")).isValid());
}

TEST_F(SchemaTest, AFileIsCheckedBeforeItIsTakenAsTheDatabase)
{
    using K = Schema::FileCheck::Kind;
    const QString valid = makeDatabase(QStringLiteral("valid.db"));
    // Enough rows for many pages, so that a copy cut in half misses some of them.
    Sql::Transaction fill(*db());
    for (int i = 0; i < 200; ++i)
        db()->exec(QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, :d)"),
                   {{QStringLiteral("n"), QString::number(i)}, {QStringLiteral("d"), QString(900, QLatin1Char('d'))}});
    fill.commit();
    QFile validFile(valid);
    ASSERT_TRUE(validFile.open(QIODevice::ReadOnly));
    const QByteArray whole = validFile.readAll();
    validFile.close();
    ASSERT_GT(whole.size(), 100 * 1024);

    // A file with only the WC table still counts as a database of this program; the tables it
    // lacks are added when it is opened.
    const QString older = path(QStringLiteral("older.db")); // made before the volume tables
    {
        Sql::Connection db(older, Sql::Connection::Mode::CreateIfMissing);
        db.exec(Schema::createStatement(QStringLiteral("WC")));
    }
    const QString foreign = path(QStringLiteral("other program.sqlite"));
    {
        Sql::Connection db(foreign, Sql::Connection::Mode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE addresses (name TEXT)"));
    }
    const QString workbook = path(QStringLiteral("prices.xlsx"));
    {
        Sheet sheet;
        sheet.setText(0, 0, QStringLiteral("price"));
        WorkbookWriter::save(sheet, workbook);
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.db"));
    const QString pipe = path(QStringLiteral("pipe.db"));
    // A named pipe would block any read until a writer appears, so checking it shows that the
    // check never waits on a read.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Names of our tables taken by something that is no table; a view that never ends must not
    // even be read by the check.
    const QString viewed = makeDatabaseWithView(QStringLiteral("view.db"));
    const QString indexed = makeDatabase(QStringLiteral("index.db"));
    // The name Package now belongs to an index, so the check must report it as not a table.
    db()->exec(QStringLiteral("DROP TABLE package"));
    db()->exec(QStringLiteral("CREATE INDEX package ON WC (WC_Name)"));
    // A user's own trigger changes nothing of what the file is.
    const QString triggered = makeDatabase(QStringLiteral("trigger.db"));
    // A trigger that bears the name of one of our tables leaves the file a plain Database.
    db()->exec(QStringLiteral("CREATE TRIGGER Quote AFTER INSERT ON WC BEGIN SELECT 1; END"));
    // Another program's file with a table named like ours, and one of ours whose table has its
    // columns in another order: the windows would fail on either with "no such column" or write
    // values into the wrong columns. Our columns in another letter case are ours, as SQLite
    // reads them.
    const QString foreignPackage = path(QStringLiteral("shop.sqlite"));
    {
        Sql::Connection db(foreignPackage, Sql::Connection::Mode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE Package (id INTEGER, label TEXT, weight REAL)"));
    }
    const QString reordered = makeDatabase(QStringLiteral("reordered.db"));
    db()->exec(QStringLiteral("DROP TABLE Package"));
    db()->exec(QStringLiteral("CREATE TABLE Package (Pack_Name TEXT, Pack_ID INTEGER, Pack_Description TEXT)"));
    const QString lettered = makeDatabase(QStringLiteral("lettered.db"));
    db()->exec(QStringLiteral("DROP TABLE Package"));
    // The same columns in other letter cases. SQLite matches column names without regard to case,
    // so this file counts as ours.
    db()->exec(QStringLiteral("CREATE TABLE PACKAGE (pack_id INTEGER, PACK_NAME TEXT, Pack_description TEXT)"));

    // Expected results for one file: its kind, and whether it is refused when chosen as the
    // database or as the place to create one.
    struct Case
    {
        const char *what;
        QString file;
        K kind;
        bool refusedWhenChosen;
        bool refusedWhenCreated; // chosen to create the database in
        bool seenOnlyInItsPages = false; // the structure alone looks like a database
    };
    // The two refusals differ by case. An empty or foreign file is refused when chosen but may be
    // created into, a folder is the other way round, and a missing or unnamed file passes both.
    // Only the copy whose later pages hold 0xff bytes keeps a valid header and first half, so a
    // structure-only check takes it for a database while the full check finds the damage.
    const Case cases[] = {
        {"a database", valid, K::Database, false, false},
        {"a database of an older version", older, K::Database, false, false},
        {"an empty file", writeFile(QStringLiteral("empty.db"), {}), K::Empty, true, false},
        {"a text file", writeFile(QStringLiteral("notes.txt"), "Quote notes\nline two\n"), K::NotDatabase, true, true},
        {"a truncated copy", writeFile(QStringLiteral("half.db"), whole.left(whole.size() / 2)), K::Damaged, true, true},
        {"a copy whose later pages were overwritten",
         writeFile(QStringLiteral("overwritten.db"), whole.left(whole.size() / 2) + QByteArray(whole.size() - whole.size() / 2, '\xff')),
         K::Damaged, true, true, true},
        {"a copy cut inside its header", writeFile(QStringLiteral("head.db"), whole.left(60)), K::Damaged, true, true},
        {"a workbook", workbook, K::NotDatabase, true, true},
        {"a zip archive", writeFile(QStringLiteral("a.zip"), QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z')),
         K::NotDatabase, true, true},
        {"a database without our tables", foreign, K::NoTables, true, false},
        {"a database with a view in place of a table", viewed, K::NotTable, true, true},
        {"a database with an index in place of a table", indexed, K::NotTable, true, true},
        {"a database with a trigger of its user", triggered, K::Database, false, false},
        {"another program's table named like ours", foreignPackage, K::NotTable, true, true},
        {"a table of ours with its columns in another order", reordered, K::NotTable, true, true},
        {"our columns in another letter case", lettered, K::Database, false, false},
        {"a missing file", path(QStringLiteral("missing.db")), K::Missing, false, false},
        {"no name at all", QString(), K::Missing, false, false},
        {"a folder", path(QStringLiteral("folder.db")), K::Folder, false, true},
        {"a pipe, which no reading may wait on", pipe, K::NotDatabase, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The size and existence noted here are compared after the checks, to show that checking
        // only reads.
        const QFileInfo before(c.file);
        const Schema::FileCheck check = Schema::checkFile(c.file);
        EXPECT_EQ(check.kind, c.kind);
        // At Structure depth only the overwritten copy changes kind, because its damage lies in
        // pages that this depth does not read.
        EXPECT_EQ(Schema::checkFile(c.file, Schema::Depth::Structure).kind,
                  c.seenOnlyInItsPages ? K::Database : c.kind);
        // Every kind other than Database comes with a message that names the file in double
        // quotes, with the platform's own separators.
        if (c.kind == K::Database)
            EXPECT_TRUE(check.problem.isEmpty());
        else
            EXPECT_TRUE(check.problem.contains(QLatin1Char('"') + QDir::toNativeSeparators(c.file) + QLatin1Char('"')))
                << check.problem.toStdString();
        // Each refusal function returns either checkFile's own message or an empty string, never
        // words of its own.
        EXPECT_EQ(Schema::chosenDatabaseRefusal(c.file), c.refusedWhenChosen ? check.problem : QString());
        EXPECT_EQ(Schema::newDatabaseRefusal(c.file), c.refusedWhenCreated ? check.problem : QString());
        // Only read: no file made, none changed, nothing left beside it.
        const QFileInfo after(c.file);
        EXPECT_EQ(after.exists(), before.exists());
        EXPECT_EQ(after.size(), before.size());
        // A journal file beside the database would show that a write transaction had been started.
        EXPECT_FALSE(QFile::exists(c.file + QStringLiteral("-journal")));
    }
    // The full wording for a file that is no database at all.
    EXPECT_EQ(Schema::checkFile(writeFile(QStringLiteral("notes2.txt"), "x")).problem,
              QStringLiteral("The file \"") + QDir::toNativeSeparators(path(QStringLiteral("notes2.txt")))
                  + QStringLiteral("\" is not a database file."));
    // QuoteSetup is reported for the view, which makeDatabaseWithView is expected to put in that
    // table's place.
    EXPECT_EQ(Schema::checkFile(viewed).problem,
              QStringLiteral("The file \"") + QDir::toNativeSeparators(viewed)
                  + QStringLiteral("\" is not a database of this program: QuoteSetup is a view, not a table."));
    EXPECT_TRUE(Schema::checkFile(indexed).problem.endsWith(QLatin1String(": Package is an index, not a table.")));
    // At Structure depth a foreign table of one of our names is described by listing its columns
    // and ours, in stored order.
    EXPECT_EQ(Schema::checkFile(foreignPackage, Schema::Depth::Structure).problem,
              QStringLiteral("The file \"") + QDir::toNativeSeparators(foreignPackage)
                  + QStringLiteral("\" is not a database of this program: its table Package has the columns id, "
                                   "label, weight, not Pack_ID, Pack_Name, Pack_Description."));
}

TEST_F(SchemaTest, AFileLockedByAnotherProgramIsInUseNotDamaged)
{
    const QString file = makeDatabase(QStringLiteral("busy.db"));
    // Another program in the middle of writing it, for longer than the busy time.
    Sql::Connection other(file);
    // An exclusive transaction blocks even readers, and stays open until the rollback below,
    // longer than the busy wait.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    const Schema::FileCheck check = Schema::checkFile(file, Schema::Depth::Structure);
    EXPECT_EQ(check.kind, Schema::FileCheck::InUse);
    EXPECT_EQ(check.problem, QStringLiteral("The database file \"") + QDir::toNativeSeparators(file)
                                 + QStringLiteral("\" is in use by another program, which keeps it locked."));
    // A window opened on it says so, and what to do.
    try {
        Schema::open(file);
        ADD_FAILURE() << "a locked file was opened";
    } catch (const Failure &e) {
        EXPECT_EQ(e.message(), check.problem + QStringLiteral("\nTry again once the other program has let it go, or "
                                                              "choose another database with \"Open Database\" in the "
                                                              "Settings menu."));
    }
    // Once the lock is let go, the same file checks as a database again, so InUse is not a lasting
    // verdict.
    other.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Schema::checkFile(file, Schema::Depth::Structure).kind, Schema::FileCheck::Database);
}

TEST_F(SchemaTest, OpeningAFileWhoseIndexCannotBeMadeForDamageSaysSoAtOnce)
{
    // A file made elsewhere, without our indexes: making one reads the damaged table. Leaving
    // the index out would only put the same error off until a window reads the table.
    const QString file = makeDatabase(QStringLiteral("damaged.db"));
    db()->exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID) VALUES (1)"));
    // Without this index, open() must build it, and building it reads the damaged Quote table, so
    // the damage shows on opening.
    db()->exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
    damageTable(file, QStringLiteral("Quote"));
    try {
        Schema::open(file);
        ADD_FAILURE() << "a damaged file was opened";
    } catch (const Sql::Error &e) {
        // The error is marked as damage and its message begins with the file's name, not only
        // SQLite's own words.
        EXPECT_TRUE(e.isDamaged());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The database file \"") + QDir::toNativeSeparators(file)
                                           + QStringLiteral("\" is damaged: ")))
            << e.message().toStdString();
    }
}

TEST_F(SchemaTest, CreatingMakesEveryTableOrNoneAndNeverWritesIntoAnotherProgramsTable)
{
    // Another program's table of one of our names: refused, and the file is not touched.
    const QString shop = path(QStringLiteral("shop.sqlite"));
    {
        Sql::Connection db(shop, Sql::Connection::Mode::CreateIfMissing);
        db.exec(QStringLiteral("CREATE TABLE Package (id INTEGER, label TEXT, weight REAL)"));
    }
    // Snapshot of the foreign file, compared after the refusal to show that it was not touched at
    // all.
    const QByteArray shopBefore = contents(shop);
    try {
        Schema::createMissingTables(shop);
        ADD_FAILURE() << "tables were added to another program's file";
    } catch (const Failure &e) {
        // The refusal uses the same message that checkFile gives for this file.
        EXPECT_EQ(e.message(), Schema::checkFile(shop).problem);
    }
    EXPECT_EQ(contents(shop), shopBefore);

    // The disk fills part way through (a file-size limit, as a full disk does, and needing no
    // rights): a new name is not left behind, an empty file stays empty, and a database that
    // lacked tables still lacks the same ones. Nothing is ever half made.
    const QString fresh = path(QStringLiteral("fresh.db"));
    const QString empty = writeFile(QStringLiteral("empty.db"), {});
    const QString half = makeHalfDatabase(QStringLiteral("half.db"));
    const QByteArray halfBefore = contents(half);
    // Three limits stop the writing at different points of creating the tables, so each point must
    // leave nothing behind.
    for (const rlim_t limit : {rlim_t(4096), rlim_t(16384), rlim_t(40960)}) {
        SCOPED_TRACE(limit);
        // Run in a child so that the file-size limit applies to the child alone. A return of 2
        // tells the parent that the limit could not be set.
        const ChildResult r = runInChild([&](QByteArray &report) {
            const rlimit l{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &l) != 0)
                return 2;
            for (const QString &file : {fresh, empty, half}) {
                try {
                    Schema::createMissingTables(file);
                    report += "made ";
                } catch (const Sql::Error &) {
                    report += "refused ";
                }
            }
            return 0;
        });
        ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
        ASSERT_EQ(r.exitCode, 0);
        // All three files are refused under every limit; none is reported as made.
        EXPECT_EQ(r.report, "refused refused refused ");
        // The new name is gone again, the empty file is still empty and the half file is byte for
        // byte as before. No journal is left, so no rollback is pending.
        EXPECT_FALSE(QFile::exists(fresh));
        EXPECT_EQ(QFileInfo(empty).size(), 0);
        EXPECT_EQ(contents(half), halfBefore);
        EXPECT_FALSE(QFile::exists(fresh + QStringLiteral("-journal")));
    }
    // With room, the same file gains exactly what it lacked.
    EXPECT_EQ(Schema::createMissingTables(half), Schema::tableNames().mid(3));
    EXPECT_EQ(tablesOf(half).size(), 14);
}

TEST_F(SchemaTest, AHalfMadeDatabaseOfOursIsCompletedWhenOpenedOrRefusedWithTheWayOut)
{
    using K = Schema::FileCheck::Kind;
    const QString half = makeHalfDatabase(QStringLiteral("half.db"));
    const Schema::FileCheck seen = Schema::checkFile(half, Schema::Depth::Structure);
    EXPECT_EQ(seen.kind, K::Database);
    // A structure check counts the half file as ours and lists in missing the eleven tables it
    // lacks.
    EXPECT_EQ(seen.missing, Schema::tableNames().mid(3));

    // Where the missing tables cannot be written, the file is refused, named with what it
    // lacks and the way out, and left as it was.
    const QByteArray before = contents(half);
    const ChildResult r = runInChild([&](QByteArray &report) {
        // A limit equal to the file's current size makes any write that would grow the file fail.
        const rlimit l{rlim_t(before.size()), rlim_t(before.size())};
        if (setrlimit(RLIMIT_FSIZE, &l) != 0)
            return 2;
        const Schema::FileCheck check = Schema::checkForUse(half);
        // The report holds the kind, the check's message and open()'s message. open()'s message is
        // the problem, a newline and the hint, so splitting the report gives four parts: kind,
        // problem, problem, hint.
        report = QByteArray::number(int(check.kind)) + '\n' + check.problem.toUtf8() + '\n';
        try {
            Schema::open(half);
        } catch (const Failure &e) {
            report += e.message().toUtf8();
        }
        return 0;
    });
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    ASSERT_EQ(r.exitCode, 0);
    const QStringList said = QString::fromUtf8(r.report).split(QLatin1Char('\n'));
    ASSERT_EQ(said.size(), 4) << r.report.constData();
    EXPECT_EQ(said[0].toInt(), int(K::Incomplete));
    const QString problem = QStringLiteral("The database file \"") + QDir::toNativeSeparators(half)
                            + QStringLiteral("\" lacks the tables Variables, VariableType, ModelWC, QuoteModel, "
                                             "QuoteModelSetup, Quote, CalcVariable, QuoteSetup, Package, VolumeQuotes, "
                                             "Volumes, and they cannot be added: ");
    // SQLite's words for the write that crossed the limit follow.
    EXPECT_TRUE(said[1].startsWith(problem) && said[1].size() > problem.size()) << said[1].toStdString();
    // open() repeats the check's problem word for word before its hint line.
    EXPECT_EQ(said[2], said[1]);
    EXPECT_EQ(said[3], QStringLiteral("Open it once where it may be written, so that they are added, or choose "
                                      "another database with \"Open Database\" in the Settings menu."));
    // The refused file is left exactly as it was.
    EXPECT_EQ(contents(half), before);

    // With room, opening completes it: every table, the type rows, and what it held.
    Sql::Database db = Schema::open(half);
    EXPECT_EQ(tablesOf(half).size(), 14);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM VariableType")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT WC_Name FROM WC")).toString(), QStringLiteral("kept"));
    EXPECT_TRUE(Schema::checkFile(half).missing.isEmpty());
}
