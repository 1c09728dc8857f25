#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "core/sheet/Sheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using Columns = QVector<QPair<QString, QString>>; // name, declared type

Columns columnsOf(Sql::Connection &db, const QString &table)
{
    Columns out;
    Sql::Statement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.next())
        out.append({st.text(1), st.text(2).toUpper()});
    return out;
}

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

class SchemaTest : public TempEnvTest
{
};

} // namespace

TEST_F(SchemaTest, NewFileHasEveryTableExactlyAndOnlyTheTwoTypeRows)
{
    const QString file = path(QStringLiteral("new db ünï 'q'"));
    EXPECT_EQ(Schema::createMissingTables(file).size(), 14);
    Sql::Connection db(file);
    for (const TableCase &t : kExpected) {
        const QString table = QString::fromLatin1(t.table);
        SCOPED_TRACE(t.table);
        Columns expected;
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
        const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong();
        EXPECT_EQ(rows, table == QLatin1String("VariableType") ? 2 : 0);
    }
    const auto types = db.rows(QStringLiteral("SELECT VariableTypeID, VariableTypeName FROM VariableType ORDER BY 1"));
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0][1].toString(), QStringLiteral("Rate Table"));
    EXPECT_EQ(types[1][0].toInt(), 1);
    EXPECT_EQ(types[1][1].toString(), QStringLiteral("Manual Entry"));
}

TEST_F(SchemaTest, ExistingFileGainsOnlyMissingTablesAndKeepsData)
{
    const QString file = path(QStringLiteral("old.db"));
    {
        Sql::Connection db(file, Sql::Connection::Mode::CreateIfMissing);
        // "wc" in another letter case counts as WC; an empty VariableType stays empty.
        db.exec(QStringLiteral("CREATE TABLE wc (x INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO wc VALUES (7)"));
        db.exec(Schema::createStatement(QStringLiteral("VariableType")));
    }
    const QStringList created = Schema::createMissingTables(file);
    EXPECT_FALSE(created.contains(QStringLiteral("WC")));
    EXPECT_FALSE(created.contains(QStringLiteral("VariableType")));
    EXPECT_EQ(created.size(), 12);
    Sql::Connection db(file);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT x FROM wc")).toInt(), 7);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VariableType")).toInt(), 0);
    EXPECT_TRUE(Schema::createMissingTables(file).isEmpty());
}

TEST_F(SchemaTest, NotADatabaseOrUncreatableFileRaisesSqliteMessage)
{
    const QString junk = path(QStringLiteral("junk.txt"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    try {
        Schema::createMissingTables(junk);
        FAIL() << "expected an error";
    } catch (const Sql::Error &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("not a database"))) << e.what();
    }
    EXPECT_THROW(Schema::createMissingTables(path(QStringLiteral("no/such/dir/x.db"))), Sql::Error);
}

TEST_F(SchemaTest, OpeningAddsTheReadIndexesOnlyWhereTheirTablesExist)
{
    const QString file = makeDatabase();
    Sql::Connection plain(file);
    plain.exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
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
    EXPECT_EQ(indexes(), QStringList({"QuorvaneCentreInModel", "QuorvaneModelCells", "QuorvaneModelCentres", "QuorvaneQuoteLines",
                                      "QuorvaneQuotesOfPackage", "QuorvaneRatePeriods", "QuorvaneSumLinks"}));
    // The tables keep their exact definitions.
    for (const QString &t : Schema::tableNames())
        if (t != QLatin1String("Volumes") && t != QLatin1String("VolumeQuotes"))
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name=:n"),
                                 {{QStringLiteral("n"), t}}).toString(),
                      Schema::createStatement(t));
    // A file another program holds locked opens without them (as does a read-only one).
    plain.exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
    Sql::Connection holder(file);
    Sql::Transaction lock(holder);
    Sql::Database ro = Schema::open(file);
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
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Names of our tables taken by something that is no table; a view that never ends must not
    // even be read by the check.
    const QString viewed = makeDatabaseWithView(QStringLiteral("view.db"));
    const QString indexed = makeDatabase(QStringLiteral("index.db"));
    db()->exec(QStringLiteral("DROP TABLE package"));
    db()->exec(QStringLiteral("CREATE INDEX package ON WC (WC_Name)"));
    // A user's own trigger changes nothing of what the file is.
    const QString triggered = makeDatabase(QStringLiteral("trigger.db"));
    db()->exec(QStringLiteral("CREATE TRIGGER Quote AFTER INSERT ON WC BEGIN SELECT 1; END"));

    struct Case
    {
        const char *what;
        QString file;
        K kind;
        bool refusedWhenChosen;
        bool refusedWhenCreated; // chosen to create the database in
        bool seenOnlyInItsPages = false; // the structure alone looks like a database
    };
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
        {"a missing file", path(QStringLiteral("missing.db")), K::Missing, false, false},
        {"no name at all", QString(), K::Missing, false, false},
        {"a folder", path(QStringLiteral("folder.db")), K::Folder, false, true},
        {"a pipe, which no reading may wait on", pipe, K::NotDatabase, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QFileInfo before(c.file);
        const Schema::FileCheck check = Schema::checkFile(c.file);
        EXPECT_EQ(check.kind, c.kind);
        EXPECT_EQ(Schema::checkFile(c.file, Schema::Depth::Structure).kind,
                  c.seenOnlyInItsPages ? K::Database : c.kind);
        if (c.kind == K::Database)
            EXPECT_TRUE(check.problem.isEmpty());
        else
            EXPECT_TRUE(check.problem.contains(QLatin1Char('"') + QDir::toNativeSeparators(c.file) + QLatin1Char('"')))
                << check.problem.toStdString();
        const QString refusal = Schema::chosenDatabaseRefusal(c.file);
        EXPECT_EQ(!refusal.isEmpty(), c.refusedWhenChosen);
        if (c.refusedWhenChosen)
            EXPECT_EQ(refusal, check.problem + QStringLiteral("\nIt was not taken as the database; the current one stays."));
        const QString createRefusal = Schema::newDatabaseRefusal(c.file);
        EXPECT_EQ(!createRefusal.isEmpty(), c.refusedWhenCreated);
        if (c.refusedWhenCreated)
            EXPECT_EQ(createRefusal, check.problem + QStringLiteral("\nIt was not taken as the database; the current one stays."));
        // Only read: no file made, none changed, nothing left beside it.
        const QFileInfo after(c.file);
        EXPECT_EQ(after.exists(), before.exists());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(QFile::exists(c.file + QStringLiteral("-journal")));
    }
    EXPECT_EQ(Schema::checkFile(writeFile(QStringLiteral("notes2.txt"), "x")).problem,
              QStringLiteral("The file \"") + QDir::toNativeSeparators(path(QStringLiteral("notes2.txt")))
                  + QStringLiteral("\" is not a database file."));
    EXPECT_EQ(Schema::checkFile(viewed).problem,
              QStringLiteral("The file \"") + QDir::toNativeSeparators(viewed)
                  + QStringLiteral("\" is not a database of this program: QuoteSetup is a view, not a table."));
    EXPECT_TRUE(Schema::checkFile(indexed).problem.endsWith(QLatin1String(": Package is an index, not a table.")));
}

TEST_F(SchemaTest, AFileLockedByAnotherProgramIsInUseNotDamaged)
{
    const QString file = makeDatabase(QStringLiteral("busy.db"));
    // Another program in the middle of writing it, for longer than the busy time.
    Sql::Connection other(file);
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
    other.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Schema::checkFile(file, Schema::Depth::Structure).kind, Schema::FileCheck::Database);
}

TEST_F(SchemaTest, OpeningAFileWhoseIndexCannotBeMadeForDamageSaysSoAtOnce)
{
    // A file made elsewhere, without our indexes: making one reads the damaged table. Leaving
    // the index out would only put the same error off until a window reads the table.
    const QString file = makeDatabase(QStringLiteral("damaged.db"));
    db()->exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID) VALUES (1)"));
    db()->exec(QStringLiteral("DROP INDEX QuorvaneQuoteLines"));
    damageTable(file, QStringLiteral("Quote"));
    try {
        Schema::open(file);
        ADD_FAILURE() << "a damaged file was opened";
    } catch (const Sql::Error &e) {
        EXPECT_TRUE(e.isDamaged());
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The database file \"") + QDir::toNativeSeparators(file)
                                           + QStringLiteral("\" is damaged: ")))
            << e.message().toStdString();
    }
}
