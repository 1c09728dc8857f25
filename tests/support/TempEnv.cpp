#include "support/TempEnv.h"

#include "core/app/Schema.h"

void TempEnvTest::SetUp() { ASSERT_TRUE(m_dir.isValid()); }

void TempEnvTest::TearDown() { m_db.reset(); }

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
