// The words of the default error box for an error of the database engine.
#include "ui/common/ErrorGuard.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"

namespace {
class ErrorGuardTest : public TempEnvTest
{
};
} // namespace

TEST_F(ErrorGuardTest, AWriteRefusedForSpaceSaysThatNothingWasStored)
{
    // A database that may not grow is full for SQLite: the same error as a full disk.
    makeDatabase();
    const qint64 pages = db()->scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    db()->exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
    const struct
    {
        const char *what;
        QString sql;
        QString said;
    } cases[] = {
        {"no room", QStringLiteral("INSERT INTO WC (WC_Name) VALUES (zeroblob(100000))"),
         QStringLiteral("Error: database or disk is full\nNothing was stored: the database is as it was before. "
                        "Free some space on the disk, then try again.")},
        {"any other error keeps SQLite's words", QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"),
         QStringLiteral("Error: no such table: NoSuchTable")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogsScope dlg;
        EXPECT_FALSE(guarded([&] {
            Sql::Transaction tr(*db());
            db()->exec(QStringLiteral("INSERT INTO WC (WC_Name) VALUES ('first')"));
            db()->exec(c.sql);
            tr.commit();
        }));
        EXPECT_EQ(dlg->messages(), QStringList{c.said});
        EXPECT_EQ(db()->scalar(QStringLiteral("SELECT count(*) FROM WC")).toInt(), 0);
    }
}
