// ctest gives a test no time limit of its own: one that hangs stalls the whole run instead of
// failing. Every test that this build registers must carry one.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

TEST(TestSuite, EveryTestHasATimeLimit)
{
    QProcess ctest;
    ctest.setWorkingDirectory(QStringLiteral(QUORVANE_BINARY_DIR));
    ctest.start(QStringLiteral(QUORVANE_CTEST), {QStringLiteral("--show-only=json-v1")});
    ASSERT_TRUE(ctest.waitForFinished(30000)) << ctest.errorString().toStdString();
    ASSERT_EQ(ctest.exitCode(), 0) << ctest.readAllStandardError().toStdString();
    const QJsonArray tests = QJsonDocument::fromJson(ctest.readAllStandardOutput()).object().value(QStringLiteral("tests")).toArray();
    QStringList without;
    for (const QJsonValue &t : tests) {
        double limit = 0;
        for (const QJsonValue &p : t.toObject().value(QStringLiteral("properties")).toArray())
            if (p.toObject().value(QStringLiteral("name")).toString() == QLatin1String("TIMEOUT"))
                limit = p.toObject().value(QStringLiteral("value")).toDouble();
        if (limit <= 0)
            without << t.toObject().value(QStringLiteral("name")).toString();
    }
    // This very test is among them, so an empty list means nothing was read.
    EXPECT_GT(tests.size(), 1);
    EXPECT_TRUE(without.isEmpty()) << without.join(QLatin1Char('\n')).toStdString();
}
