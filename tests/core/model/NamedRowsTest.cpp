/*
 * Checks that NamedRows::nameExists matches a work-centre name only exactly, with case, a trailing
 * space and a percent sign all making a miss, and that an id passed as except leaves that row out
 * of the test.
 */
#include "core/app/Sql.h"
#include "core/model/NamedRows.h"
#include "core/model/QuoteModelData.h"
#include "core/model/VariableData.h"
#include "core/model/WorkCenterData.h"
#include "core/quotes/PackageData.h"
#include "support/TempEnv.h"

namespace {

class NamedRowsTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
    }
};

TEST_F(NamedRowsTest, NameTestIsExactAndCanSkipOneRow)
{
    const NamedRows::Table &t = WorkCenters::table();
    // The apostrophes and the non-ASCII letter put quoting and case handling into the exact match.
    const qint64 a = NamedRows::insert(*db(), t, QStringLiteral("Säge 'A'"), QString());
    struct Case
    {
        QString name;
        qint64 except;
        bool exists;
    } cases[] = {
        {QStringLiteral("Säge 'A'"), -1, true},
        {QStringLiteral("säge 'a'"), -1, false},
        {QStringLiteral("Säge 'A' "), -1, false},
        {QStringLiteral("Säge%"), -1, false},
        {QStringLiteral("Säge 'A'"), a, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NamedRows::nameExists(*db(), t, c.name, c.except), c.exists) << c.name.toStdString();
}

} // namespace
