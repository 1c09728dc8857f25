/*
 * Gives each test a temporary folder and, once makeDatabase is called, one database handle there,
 * released at TearDown. SettingsEnvTest also swaps the global settings for defaults pointed into
 * the folder and puts them back afterwards. Other helpers make files that are not a sound
 * database: raw bytes, a table replaced by an endless view, a table with overwritten pages.
 */
#include "support/TempEnv.h"

#include "core/app/Schema.h"

#include <QFile>

void TempEnvTest::SetUp() { ASSERT_TRUE(m_dir.isValid()); }

void TempEnvTest::TearDown() { m_db.reset(); }

QString TempEnvTest::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    f.write(bytes);
    return path(name);
}

QString TempEnvTest::makeDatabaseWithView(const QString &name) const
{
    const QString file = path(name);
    Schema::createMissingTables(file);
    Sql::Connection db(file);
    db.exec(QStringLiteral("DROP TABLE QuoteSetup"));
    // The view keeps the table's name and its QS_ID column, but its recursive query has no stop,
    // so reading all of it never ends.
    db.exec(QStringLiteral("CREATE VIEW QuoteSetup AS WITH RECURSIVE n(i) AS "
                           "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i AS QS_ID FROM n"));
    return file;
}

void TempEnvTest::damageTable(const QString &file, const QString &table)
{
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        Sql::Connection db(file);
        root = db.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type='table' AND name=:t"),
                         {{QStringLiteral("t"), table}})
                   .toLongLong();
        pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    ASSERT_GT(root, 1) << table.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Pages are numbered from 1: with root 3 and 4096-byte pages the page starts at byte 8192; a
    // missing table reads 0 and fails the check above.
    ASSERT_TRUE(f.seek((root - 1) * pageSize));
    f.write(QByteArray(pageSize, '\xff'));
}

QString TempEnvTest::makeDatabase(const QString &name)
{
    const QString file = path(name);
    Schema::createMissingTables(file);
    m_db = Schema::open(file);
    return file;
}

void SettingsEnvTest::SetUp()
{
    TempEnvTest::SetUp();
    m_saved = Glob;
    // Defaults keep values from earlier tests or the real settings out.
    Glob = TGlobals();
    Glob.AppConfigDir = m_dir.filePath(QStringLiteral("config/Quorvane")) + QLatin1Char('/');
}

void SettingsEnvTest::TearDown()
{
    Glob = m_saved;
    TempEnvTest::TearDown();
}

QString SettingsEnvTest::makeDatabase(const QString &name)
{
    const QString file = TempEnvTest::makeDatabase(name);
    Glob.DataBaseDir = file;
    return file;
}
