#include "support/TempEnv.h"

#include "core/app/Schema.h"

void TempEnvTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_saved = Glob;
    Glob = TGlobals();
    Glob.AppConfigDir = m_dir.filePath(QStringLiteral("config/Quorvane")) + QLatin1Char('/');
}

void TempEnvTest::TearDown() { Glob = m_saved; }

QString TempEnvTest::makeDatabase(const QString &name)
{
    const QString file = path(name);
    Schema::createMissingTables(file);
    Glob.DataBaseDir = file;
    return file;
}
