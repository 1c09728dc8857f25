#include "core/app/Globals.h"
#include "core/app/IniFile.h"
#include "core/app/Sql.h"
#include "core/model/FormulaDecoder.h"
#include "support/Child.h"
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <iostream>

#include <sys/resource.h>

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

TEST_F(GlobalsTest, ASettingsWriteThatFailsLeavesTheOldFileByteForByte)
{
    // The settings are written whole or not at all: on a full disk, or past a file-size limit,
    // the write raises with the system's reason and the database choice stored before stays.
    const auto contents = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const auto attempt = [](QByteArray &report) {
        Glob.DataBaseDir = QStringLiteral("/a/much/longer/name/of/the/new/database/file.sqlite");
        try {
            Glob.WriteIni();
            report = "written";
        } catch (const Failure &e) {
            report = e.message().toUtf8();
        }
    };
    struct Case
    {
        const char *what;
        const char *reason;
        std::function<int(const QString &folder)> fault; // in the child: 0, or 77 to skip
    };
    const Case cases[] = {
        // Needs no rights, so it runs everywhere (the program ignores SIGXFSZ, as the tests do).
        {"past a file-size limit", "File too large",
         [](const QString &) {
             const rlimit l{16, 16};
             return setrlimit(RLIMIT_FSIZE, &l) == 0 ? 0 : 2;
         }},
        // A real full disk: a small file system of its own, mounted privately, filled up.
        {"on a full disk", "No space left on device",
         [&](const QString &folder) {
             const QByteArray old = contents(Glob.iniFileName());
             if (!enterPrivateMounts() || !mountTmpfs(folder, "64k"))
                 return 77;
             QFile f(Glob.iniFileName());
             if (!f.open(QIODevice::WriteOnly) || f.write(old) != old.size() || !f.flush())
                 return 3;
             f.close();
             return fillDisk(folder, 0) ? 0 : 3;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Glob.DataBaseDir = path(QStringLiteral("current.db"));
        Glob.WriteIni();
        const QString folder = QFileInfo(Glob.iniFileName()).absolutePath();
        const QByteArray before = contents(Glob.iniFileName());
        const ChildResult r = runInChild([&](QByteArray &report) {
            if (const int skip = c.fault(folder))
                return skip;
            attempt(report);
            // Seen from inside, where the mounted file system is.
            QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
            files.sort();
            report += '\n' + contents(Glob.iniFileName()).toBase64() + '\n' + files.join(QLatin1Char(' ')).toUtf8();
            return 0;
        });
        ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
        if (r.exitCode == 77) {
            std::cout << "[ SKIPPED  ] " << c.what << ": no right to mount a file system here\n";
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.report.constData();
        const QList<QByteArray> said = r.report.split('\n');
        ASSERT_EQ(said.size(), 3) << r.report.constData();
        EXPECT_EQ(QString::fromUtf8(said[0]), QStringLiteral("Unable to write to \"") + Glob.iniFileName()
                                                  + QStringLiteral("\": ") + QString::fromLatin1(c.reason));
        EXPECT_EQ(QByteArray::fromBase64(said[1]), before);
        EXPECT_TRUE(said[2] == "Quorvane.ini" || said[2] == "Quorvane.ini filler") << said[2].constData();
        EXPECT_EQ(contents(Glob.iniFileName()), before);
    }
}
