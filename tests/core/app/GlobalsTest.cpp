#include "core/app/Globals.h"
#include "core/app/IniFile.h"
#include "core/app/Sql.h"
#include "core/model/FormulaDecoder.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

namespace {
class GlobalsTest : public SettingsEnvTest
{
};
} // namespace

TEST_F(GlobalsTest, MissingSettingsFileReadsEmpty)
{
    Glob.DataBaseDir = QStringLiteral("stale");
    Glob.QuoteDir = QStringLiteral("stale");
    Glob.ReadIni();
    EXPECT_TRUE(Glob.DataBaseDir.isEmpty());
    EXPECT_TRUE(Glob.QuoteDir.isEmpty());
    EXPECT_FALSE(QDir(Glob.AppConfigDir).exists()); // nothing is created by reading
}

TEST_F(GlobalsTest, WriteCreatesFolderKeepsKeyOrderAndRoundTripsAnyPath)
{
    const QStringList paths = {
        QStringLiteral("/home/a b/\"quoted\" 'db'.sqlite"),
        QStringLiteral("/tmp/ünïcödé/データ.db"),
        QStringLiteral("C:\\data\\x.db"),
        QStringLiteral("line\nbreak\\n"),
        QStringLiteral(" leading and trailing "),
        QStringLiteral("\"starts and ends with quotes\""),
        QStringLiteral("\t/tab first"),
        QStringLiteral("\""),
    };
    for (const QString &p : paths) {
        Glob.DataBaseDir = p;
        Glob.QuoteDir = p + QStringLiteral("/quotes");
        Glob.WriteIni();
        TGlobals read;
        read.AppConfigDir = Glob.AppConfigDir;
        read.ReadIni();
        EXPECT_EQ(read.DataBaseDir, p);
        EXPECT_EQ(read.QuoteDir, p + QStringLiteral("/quotes"));
    }
    QFile f(Glob.iniFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith(QLatin1String("[Locations]\nDataBaseDir=")));
    EXPECT_LT(text.indexOf(QLatin1String("DataBaseDir=")), text.indexOf(QLatin1String("QuoteDir=")));
}

TEST_F(GlobalsTest, HandWrittenSettingsFileReadsAsMeant)
{
    // Saved by an editor with a byte-order mark and Windows line ends, blanks around '=', a
    // quoted value, and the keys in another letter case.
    QDir().mkpath(Glob.AppConfigDir);
    QFile f(Glob.iniFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xEF\xBB\xBF; my settings\r\n[Locations]\r\ndatabasedir = /data/my quotes.db \r\n"
            "QuoteDir = \"  /q  \"\r\n");
    f.close();
    Glob.ReadIni();
    EXPECT_EQ(Glob.DataBaseDir, QStringLiteral("/data/my quotes.db"));
    EXPECT_EQ(Glob.QuoteDir, QStringLiteral("  /q  "));
}

TEST_F(GlobalsTest, UncreatableSettingsFolderRaises)
{
    QFile blocker(path(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Glob.AppConfigDir = path(QStringLiteral("blocker/sub/"));
    try {
        Glob.WriteIni();
        FAIL() << "expected an error";
    } catch (const Failure &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Could not create directory \""))) << e.what();
    }
}

TEST_F(GlobalsTest, SqlHelpers)
{
    makeDatabase();
    db()->exec(QStringLiteral("INSERT INTO QuoteModel (ModelID, ModelName, ModelCurrency) VALUES (5, 'M', 'EUR')"));
    db()->exec(QStringLiteral("INSERT INTO QuoteSetup (QS_ID, QS_Model) VALUES (9, 5)"));
    EXPECT_EQ(Glob.GetModelCurrency(5), QStringLiteral("EUR"));
    EXPECT_EQ(Glob.GetModelCurrency(6), QString());
    EXPECT_FALSE(Glob.IsModelUsedInQuotes(5)); // a header without lines does not count
    db()->exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID) VALUES (9)"));
    EXPECT_TRUE(Glob.IsModelUsedInQuotes(5));
    EXPECT_EQ(Glob.GetFirstRateDate(3), QString());
    db()->exec(QStringLiteral("INSERT INTO VariableTable (VariableTableVarID, VariableTableDateFrom) VALUES (3, '2024-05-01'), (3, '2023-01-01')"));
    EXPECT_EQ(Glob.GetFirstRateDate(3), QStringLiteral("2023-01-01"));
    // The formula engine's variable look-up without a connection reads the same file.
    db()->exec(QStringLiteral("INSERT INTO Variables (VariableID, VariableName, VariableType) VALUES (4, 'Rate', 0)"));
    EXPECT_EQ(TFormulaDecode::GetVarInfo(QStringLiteral("[Rate]")).VariableID, 4);

    // The look-ups on a connection the caller holds give the same, whatever the settings name.
    Glob.DataBaseDir = path(QStringLiteral("elsewhere.db"));
    EXPECT_EQ(GetModelCurrency(*db(), 5), QStringLiteral("EUR"));
    EXPECT_TRUE(IsModelUsedInQuotes(*db(), 5));
    EXPECT_FALSE(IsModelUsedInQuotes(*db(), 6));
    EXPECT_EQ(GetFirstRateDate(*db(), 3), QStringLiteral("2023-01-01"));
    EXPECT_THROW(Glob.GetModelCurrency(5), Sql::Error); // the settings' file is not there
}
