/*
 * Exercises the Sql wrapper over SQLite and the Schema helpers built on it, using database files
 * in the temporary folder that TempEnvTest supplies. The tests check several behaviours. Opening
 * never creates a missing file and leaks no descriptor when it fails, and a "file:" name is a
 * plain path. Errors are classified by SQLite's result code. Step counting ends even when the
 * counted call throws. Sql::Transaction rolls back unless committed, and one opened inside another
 * acts as a savepoint of it.
 */
#include "core/app/Schema.h"
#include "core/app/Sql.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace {

class SqlTest : public TempEnvTest
{
};

class TransactionTest : public TempEnvTest
{
};

// Counts this process's open descriptors by listing /proc/self/fd, which exists on Linux; only the
// difference between two counts is used, never the absolute number.
qsizetype openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

} // namespace

TEST_F(SqlTest, OpeningAMissingFileNeverCreatesIt)
{
    const QString missing = path(QStringLiteral("missing.db"));
    // A missing file and an empty name must both throw, and the failed open must leave no file
    // behind.
    EXPECT_THROW(Sql::Connection{missing}, Sql::Error);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_THROW(Sql::Connection{QString()}, Sql::Error);
}

TEST_F(SqlTest, AFileThatFailsToOpenLeavesNoHandleOpen)
{
    // SQLite opens all of these; only the first read shows what they are.
    const QString junk = writeFile(QStringLiteral("junk.db"), QByteArray(4096, 'x'));
    const QString damaged = writeFile(QStringLiteral("damaged.db"),
                                  QByteArray("SQLite format 3\0", 16) + QByteArray(4096 - 16, '\xff'));
    const QString viewed = makeDatabaseWithView(QStringLiteral("view.db"));

    // Each case names itself for SCOPED_TRACE and wraps one failing open or check in a callable,
    // so the same descriptor count can run around any of them.
    struct Case
    {
        const char *what;
        std::function<void()> attempt;
    };
    const Case cases[] = {
        {"a connection on a file that is no database",
         [&] { EXPECT_THROW(Sql::Connection{junk}, Sql::Error); }},
        {"a connection on a damaged database", [&] { EXPECT_THROW(Sql::Connection{damaged}, Sql::Error); }},
        {"the application's open of a file that is no database", [&] { EXPECT_THROW(Schema::open(junk), Failure); }},
        {"the application's open of a damaged database", [&] { EXPECT_THROW(Schema::open(damaged), Failure); }},
        {"a missing file", [&] { EXPECT_THROW(Sql::Connection{path(QStringLiteral("missing.db"))}, Sql::Error); }},
        {"the check of a damaged database",
         [&] { EXPECT_EQ(Schema::checkFile(damaged).kind, Schema::FileCheck::Damaged); }},
        {"the check of a file whose table is a view",
         [&] { EXPECT_FALSE(Schema::chosenDatabaseRefusal(viewed).isEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.attempt(); // whatever a first use opens for good (a log file, say) is open before counting
        const qsizetype before = openDescriptors();
        // Fifty repeats turn a leak of even one descriptor per attempt into a difference of 50.
        for (int i = 0; i < 50; ++i)
            c.attempt();
        EXPECT_EQ(openDescriptors(), before);
    }
}

TEST_F(SqlTest, ANameThatLooksLikeAUriIsThatFile)
{
    // A path typed by hand is relative to the working folder and is opened as written.
    struct InFolder
    {
        // The default member initialiser runs before the constructor body, so the old working
        // folder is saved before it is changed; the destructor restores it however the test body
        // is left.
        QString saved = QDir::currentPath();
        explicit InFolder(const QString &dir) { QDir::setCurrent(dir); }
        ~InFolder() { QDir::setCurrent(saved); }
    } inFolder(m_dir.path());
    // Reads like an SQLite URI asking for an in-memory database; the test requires it to be taken
    // as a relative file name, so a file literally called this appears in the folder.
    const QString name = QStringLiteral("file:odd name.db?mode=memory");
    // createMissingTables returns what it created; on a fresh file that is 14 entries.
    EXPECT_EQ(Schema::createMissingTables(name).size(), 14);
    EXPECT_TRUE(QFile::exists(path(name)));
    Sql::Connection db(name);
    // A new connection on the same name shows the tables are on disk, with VariableType holding 2
    // rows after creation.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM VariableType")).toInt(), 2);
    // A "file:" name of a file that does not exist still throws rather than being created.
    EXPECT_THROW(Sql::Connection{QStringLiteral("file:missing.db")}, Sql::Error);
}

TEST_F(SqlTest, AnErrorIsToldBySQLitesResultCodeNotByItsWords)
{
    // busy and damaged are the expected results of isBusy() and isDamaged() for the error each
    // attempt throws.
    struct Case
    {
        const char *what;
        std::function<void(Sql::Connection &, const QString &file)> attempt;
        bool busy;
        bool damaged;
    };
    const Case cases[] = {
        {"a lock that another connection holds beyond the busy time",
         [](Sql::Connection &db, const QString &file) {
             Sql::Connection other(file);
             other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
             // A short busy timeout makes the read give up while the other connection's exclusive
             // lock is held, yielding SQLite's busy result.
             db.setBusyTimeout(20);
             db.scalar(QStringLiteral("SELECT count(*) FROM WC"));
         },
         true, false},
        {"a refusal whose words read like a lock",
         [](Sql::Connection &db, const QString &) {
             // The trigger aborts with the very words SQLite uses for a lock, so only the result
             // code can tell that this refusal is not busy.
             db.exec(QStringLiteral("CREATE TRIGGER t BEFORE INSERT ON WC BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
             db.exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES ('A')"), {});
         },
         false, false},
        {"damaged pages",
         [this](Sql::Connection &, const QString &file) {
             damageTable(file, QStringLiteral("WC"));
             Sql::Connection fresh(file); // the structure is sound: it opens
             // The read that reaches the damaged table is what throws.
             fresh.scalar(QStringLiteral("SELECT count(*) FROM WC"));
         },
         false, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own numbered file ("case 1.db" onward), so a lock or damage from one
        // case cannot reach the next.
        const QString file = path(QStringLiteral("case %1.db").arg(++n));
        Schema::createMissingTables(file);
        Sql::Connection db(file);
        db.exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES ('first')"), {});
        try {
            c.attempt(db, file);
            // Reached only if the attempt threw nothing.
            ADD_FAILURE() << "no error";
        } catch (const Sql::Error &e) {
            // The result code is streamed into the failure text, so a wrong classification shows
            // which code arrived.
            EXPECT_EQ(e.isBusy(), c.busy) << e.code();
            EXPECT_EQ(e.isDamaged(), c.damaged) << e.code();
            if (!c.damaged) {
                // Both non-damage cases carry "database is locked" as their message, one from
                // SQLite and one from the trigger.
                EXPECT_EQ(e.message(), QStringLiteral("database is locked"));
                continue;
            }
            // Wherever a statement meets the damage: the file named as damaged, and the way out.
            EXPECT_EQ(e.engineMessage(), QStringLiteral("database disk image is malformed"));
            // The user-facing message wraps SQLite's text, which engineMessage keeps as is, with
            // the file in native separators and the way out.
            EXPECT_EQ(e.message(), QStringLiteral("The database file \"") + QDir::toNativeSeparators(file)
                                       + QStringLiteral("\" is damaged: database disk image is malformed\n"
                                                        "Choose another database file, or a sound copy of this "
                                                        "one, with \"Open Database\" in the Settings menu."));
        }
    }
}

TEST_F(SqlTest, EngineStepsCountTheWorkOfWhatRunsAndStopWithItAlsoWhenItThrows)
{
    makeDatabase();
    Sql::Connection &c = *db();
    // A recursive CTE inserts 200 rows, W1 to W200, so LIMIT can pick 100 or 200 of them.
    c.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                          "INSERT INTO WC (WC_Name) SELECT 'W' || i FROM n"),
           {});
    const auto read = [&](int rows) {
        // engineSteps runs the callable and returns the engine steps counted while it ran; :n sets
        // how many rows are read.
        return c.engineSteps([&] { c.rows(QStringLiteral("SELECT * FROM WC LIMIT :n"), {{QStringLiteral("n"), rows}}); });
    };
    const qint64 hundred = read(100), twoHundred = read(200);
    EXPECT_GT(hundred, 0);
    // Twice the rows should cost about twice the steps, a ratio between 1.8 and 2.2.
    EXPECT_NEAR(double(twoHundred) / double(hundred), 2.0, 0.2);

    // The statement fails while engineSteps is counting, and the error must still reach the caller
    // as Sql::Error.
    EXPECT_THROW(c.engineSteps([&] { c.exec(QStringLiteral("SELECT * FROM NoSuchTable"), {}); }), Sql::Error);
    // Nothing counts any more into what the thrown-out call left behind.
    EXPECT_EQ(c.rows(QStringLiteral("SELECT * FROM WC")).size(), 200);
    // Had counting stayed attached after the throw, this read would differ from the first 100-row
    // count.
    EXPECT_EQ(read(100), hundred);
}

TEST_F(TransactionTest, TransactionRollsBackUnlessCommitted)
{
    makeDatabase();
    try {
        // When the second insert throws, the transaction is destroyed without commit, and that
        // must undo the first insert.
        Sql::Transaction tr(*db());
        db()->exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)"), {{QStringLiteral("n"), QStringLiteral("A")}});
        db()->exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"), {});
        tr.commit();
    } catch (const Sql::Error &e) {
        // Only the no-such-table failure is expected here; any other Sql::Error fails the check.
        EXPECT_TRUE(e.message().contains(QLatin1String("no such table"))) << e.what();
    }
    // Zero rows proves the insert of "A" was rolled back.
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM WC")).toInt(), 0);
}

TEST_F(TransactionTest, AStatementThatFailsWhileRunningIsAnErrorAndUndoesItsTransaction)
{
    // Prepared fine, refused only when it runs: a write that fails must not pass as done.
    makeDatabase();
    // RAISE(ABORT) in a BEFORE INSERT trigger lets the WC insert prepare fine and fail only when
    // it runs.
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON WC "
                              "BEGIN SELECT RAISE(ABORT, 'refused while running'); END"));
    const QString insertWC = QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)");
    const QVariantMap params{{QStringLiteral("n"), QStringLiteral("A")}};
    try {
        Sql::Transaction tr(*db());
        // This insert succeeds, so its absence later shows the whole transaction was undone, not
        // just the failing statement.
        db()->exec(QStringLiteral("INSERT INTO CostElement (CostElementName) VALUES (:n)"), params);
        Sql::Statement st = db()->prepare(insertWC);
        st.bindAll(params);
        // prepare, bindAll and run are called separately so the error comes from run, not from
        // prepare.
        st.run();
        tr.commit();
        FAIL() << "expected an error";
    } catch (const Sql::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("refused while running"));
    }
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM CostElement")).toInt(), 0);
    // The trigger is still in place, so the same insert through exec fails too and WC stays empty.
    EXPECT_THROW(db()->exec(insertWC, params), Sql::Error);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM WC")).toInt(), 0);
}

TEST_F(TransactionTest, ATransactionInsideAnotherIsASavepointOfIt)
{
    makeDatabase();
    // A connection of its own on the test.db that makeDatabase made, used instead of db().
    Sql::Connection db(path(QStringLiteral("test.db")));
    const QString insertWC = QStringLiteral("INSERT INTO WC (WC_Name) VALUES (:n)");
    auto count = [&] { return db.scalar(QStringLiteral("SELECT count(*) FROM WC")).toInt(); };
    auto insert = [&](const char *name) { db.exec(insertWC, {{QStringLiteral("n"), QString::fromLatin1(name)}}); };

    // An inner unit that fails undoes only itself; the outer one goes on and commits.
    {
        Sql::Transaction outer(db);
        insert("kept");
        try {
            // Opened while outer is active, so it is a savepoint: the thrown error rolls back
            // "undone" only.
            Sql::Transaction inner(db);
            insert("undone");
            db.exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"), {});
            inner.commit();
        } catch (const Sql::Error &) {
        }
        // The inner failure must not end the outer transaction.
        EXPECT_TRUE(db.inTransaction());
        outer.commit();
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(count(), 1);

    // A committed inner unit still goes with an outer one that fails.
    try {
        Sql::Transaction outer(db);
        {
            Sql::Transaction inner(db);
            insert("inner");
            inner.commit();
        }
        insert("outer");
        // Thrown after the inner commit, so outer is destroyed uncommitted and takes "inner" with
        // it; the count stays at 1.
        throw Sql::Error(QStringLiteral("later step failed"));
    } catch (const Sql::Error &) {
    }
    EXPECT_EQ(count(), 1);

    // A second connection sees nothing of an open unit, and all of it after the outer commit.
    {
        Sql::Transaction outer(db);
        for (int k = 0; k < 3; ++k) {
            Sql::Transaction inner(db);
            insert("step");
            inner.commit();
        }
        Sql::Connection other(path(QStringLiteral("test.db")));
        // A busy timeout of 0 makes the write fail at once instead of waiting for the lock.
        other.setBusyTimeout(0);
        EXPECT_THROW(other.exec(insertWC, {{QStringLiteral("n"), QStringLiteral("x")}}), Sql::Error)
            << "the outer transaction holds the write lock";
        outer.commit();
        // The 1 earlier row plus the 3 "step" rows reach the other connection only after outer
        // commits.
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM WC")).toInt(), 4);
    }
}
