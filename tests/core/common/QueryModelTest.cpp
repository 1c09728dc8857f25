/*
 * Checks QueryModel, a read-only table model filled from a bound SQL query on a Sql::Connection.
 * Columns are chosen by field with a title and alignment, numbers are shown in the locale, and
 * rows are found through a key field. reload() reruns the kept query; when that fails the model
 * empties but keeps the query for the next reload.
 */
#include "core/app/Sql.h"
#include "core/common/QueryModel.h"
#include "support/TempEnv.h"

namespace {

class QueryModelTest : public TempEnvTest
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        // Three rows with IDs 1 to 3; 'O''Neil' is SQL's escaped quote, and the NULL value tests
        // empty display.
        db()->exec(QStringLiteral("INSERT INTO VariableTable (VariableTableVarID, VariableTableDateFrom, VariableTableVarValue) "
                                  "VALUES (1, 'O''Neil', 1.5), (2, '2024', NULL), (2, '2025', 1234567.125)"));
    }
};

TEST_F(QueryModelTest, ReadsBoundQueryShowsLocaleNumbersAndFindsKeys)
{
    QueryModel m(db());
    m.setKeyField(QStringLiteral("VariableTableID"));
    m.setColumns({{QStringLiteral("VariableTableDateFrom"), QStringLiteral("From")},
                  {QStringLiteral("VariableTableVarValue"), QStringLiteral("Value"), Qt::AlignRight},
                  {QStringLiteral("NoSuchField"), QStringLiteral("Empty")}});
    // v=2 matches rows 2 and 3 and d matches row 1, so all three come back in ID order.
    m.setQuery({QStringLiteral("SELECT * FROM VariableTable WHERE VariableTableVarID=:v OR VariableTableDateFrom=:d ORDER BY VariableTableID"),
                {{QStringLiteral("v"), 2}, {QStringLiteral("d"), QStringLiteral("O'Neil")}}});
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(m.displayText(0, 0), QStringLiteral("O'Neil"));
    EXPECT_EQ(m.displayText(0, 1), QLocale().toString(1.5));
    EXPECT_EQ(m.displayText(1, 1), QString());
    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("1234567") + QLocale().decimalPoint() + QStringLiteral("125"));
    // A column whose field the query lacks shows empty text.
    EXPECT_EQ(m.displayText(2, 2), QString());
    EXPECT_EQ(m.key(2), 3);
    // key() of a row past the end is -1, as is rowOfKey() of an unknown key.
    EXPECT_EQ(m.key(3), -1);
    EXPECT_EQ(m.rowOfKey(2), 1);
    EXPECT_EQ(m.rowOfKey(99), -1);
    EXPECT_EQ(m.value(1, QStringLiteral("VariableTableDateFrom")).toString(), QStringLiteral("2024"));
    EXPECT_EQ(m.index(0, 0).flags() & Qt::ItemIsEditable, Qt::NoItemFlags);

    // setDisplay replaces the text of one field with the callable's result.
    m.setDisplay(QStringLiteral("VariableTableDateFrom"), [](const QVariant &v) { return QStringLiteral("<") + v.toString() + QStringLiteral(">"); });
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), QStringLiteral("<2024>"));

    {
        db()->exec(QStringLiteral("DELETE FROM VariableTable WHERE VariableTableID=1"));
    }
    m.reload();
    EXPECT_EQ(m.rowCount(), 2);
}

TEST_F(QueryModelTest, FailedQueryLeavesAnEmptyModelAndKeepsTheQuery)
{
    QueryModel m(db());
    m.setQuery({QStringLiteral("SELECT * FROM VariableTable"), {}});
    ASSERT_EQ(m.rowCount(), 3);
    // Without setColumns, each of VariableTable's five fields becomes a column.
    EXPECT_EQ(m.columnCount(), 5); // without columns: every field, titled by its name
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("VariableTableID"));
    {
        db()->exec(QStringLiteral("ALTER TABLE VariableTable RENAME TO Gone"));
    }
    // With the table renamed the kept query fails, and the model is left with no rows.
    EXPECT_THROW(m.reload(), Sql::Error);
    EXPECT_EQ(m.rowCount(), 0);
    {
        db()->exec(QStringLiteral("ALTER TABLE Gone RENAME TO VariableTable"));
    }
    m.reload();
    EXPECT_EQ(m.rowCount(), 3);
}

} // namespace
