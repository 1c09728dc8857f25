/*
 * Writes a package's quotes and volume scenarios straight into the test database with SQL, and
 * reads them back as short strings a test can compare in one assertion. SetUp must run first: it
 * opens db(), which every helper uses, and makes the package whose key is kept in `package`.
 */
#include "support/ScenarioFixture.h"

#include "core/app/Sql.h"

void ScenarioFixture::SetUp()
{
    TempEnvTest::SetUp();
    // Must come before addPackage, because the insert goes through db(), which stays null until a
    // database is made.
    makeDatabase();
    package = addPackage(QStringLiteral("Family"));
}

qint32 ScenarioFixture::addPackage(const QString &name)
{
    db()->exec(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES (:n, 'range')"),
               {{QStringLiteral("n"), name}});
    return qint32(db()->lastInsertId());
}

QVector<qint32> ScenarioFixture::addQuotes(qint32 pack, const QStringList &names)
{
    QVector<qint32> ids;
    for (const QString &n : names)
        ids << header(n, QStringLiteral("2026-02-01"), 0, pack);
    return ids;
}

qint32 ScenarioFixture::addScenario(qint32 pack, const QString &name, qint32 order, double genVolume)
{
    // Written as it stands: a test may build the scenarios in any order, or a damaged file.
    db()->exec(QStringLiteral("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder) "
                              "VALUES (:n, :p, :v, :o)"),
               {{QStringLiteral("n"), name}, {QStringLiteral("p"), pack}, {QStringLiteral("v"), genVolume},
                {QStringLiteral("o"), order}});
    return qint32(db()->lastInsertId());
}

QStringList ScenarioFixture::stored(qint32 volumeId)
{
    QStringList out;
    for (const QVariantList &r : db()->rows(
             QStringLiteral("SELECT QS_Name, VQ_QuoteOrder, VQ_QuoteVolume FROM VolumeQuotes JOIN QuoteSetup "
                            "ON QS_ID=VQ_QuoteSetupID WHERE VQ_VolumeID=:v ORDER BY VQ_QuoteOrder"),
             {{QStringLiteral("v"), volumeId}}))
        out << r[0].toString() + QLatin1Char('@') + r[1].toString() + QLatin1Char('=')
                   + QString::number(r[2].toDouble());
    return out;
}

QStringList ScenarioFixture::scenarios(qint32 pack)
{
    QStringList out;
    for (const QVariantList &r : db()->rows(
             QStringLiteral("SELECT VolumeName, VolumeOrder FROM Volumes WHERE VolumePackage=:p ORDER BY VolumeOrder"),
             {{QStringLiteral("p"), pack}}))
        out << r[0].toString() + QLatin1Char('@') + r[1].toString();
    return out;
}

int ScenarioFixture::count(const char *table)
{
    // The table name is pasted into the statement, not bound, so it must be a plain table name.
    return db()->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
}
