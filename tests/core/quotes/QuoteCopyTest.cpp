/*
 * Exercises QuoteCopy's two paths, which either copy a quote onto its own model or first copy the
 * model and then the quote. The tests run against the fixture's database. Most tests snapshot
 * every table before copying and then compare the new header, lines and model rows with the
 * source's, read without their own keys so that copies and sources compare equal. Failure cases
 * install a trigger that aborts one chosen insert, then check that the snapshot is unchanged and
 * that no transaction is left open.
 */
#include "core/app/Schema.h"
#include "core/quotes/QuoteCopy.h"
#include "support/CopySourceFixture.h"

#include <QMap>

namespace {

using QuoteCopy::Outcome;

class QuoteCopyTest : public CopySourceFixture
{
protected:
    // Every row of every table, in row order.
    QMap<QString, QVector<QVariantList>> snapshot()
    {
        QMap<QString, QVector<QVariantList>> all;
        // Rows are taken in rowid order so two snapshots compare row by row, and rows added by a
        // copy come last, which the new-model test relies on when it cuts off the old rows.
        for (const QString &t : Schema::tableNames())
            all[t] = db()->rows("SELECT * FROM " + t + " ORDER BY rowid");
        return all;
    }

    // The lines of a quote without their own keys, in row order.
    QVector<QVariantList> linesOf(qint32 quote)
    {
        return db()->rows("SELECT QuoteLine, QuoteWCID, QuoteCEID, QuoteVariable, QuoteVariableName, "
                          "QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, QuoteOrder FROM Quote "
                          "WHERE QuoteSetupID=:q ORDER BY QuoteID",
                          {{"q", quote}});
    }
    // A model's structure and sum links without the model's key.
    QVector<QVariantList> structureOf(qint32 m)
    {
        return db()->rows("SELECT ModelSWCID, ModelSWCOrder FROM QuoteModelSetup WHERE ModelSModelID=:m "
                          "ORDER BY ModelSWCOrder",
                          {{"m", m}});
    }
    QVector<QVariantList> cellsOf(qint32 m)
    {
        return db()->rows("SELECT ModelWCWCID, ModelWCCostElement, ModelWCFormula, ModelWCOrder, "
                          "ModelWCisAdder FROM ModelWC WHERE ModelWCModelID=:m ORDER BY ModelWCID",
                          {{"m", m}});
    }
    QVector<QVariantList> sumsOf(qint32 m)
    {
        return db()->rows("SELECT CalcVarVarID, CalcVarWC, CalcVarCE FROM CalcVariable "
                          "WHERE CalcVarModel=:m ORDER BY CalcVarID",
                          {{"m", m}});
    }
    QVariantList headerOf(qint32 q)
    {
        const auto rows = db()->rows("SELECT QS_Name, QS_Description, QS_Model, QS_Date, QS_Package, "
                                     "QS_Currency, QS_Locked FROM QuoteSetup WHERE QS_ID=:q",
                                     {{"q", q}});
        // An empty list when no header row exists, so a comparison fails instead of indexing past
        // the end.
        return rows.isEmpty() ? QVariantList() : rows[0];
    }

    // Both paths get the same name and description, "Copy" and "Copied"; the prefix is passed only
    // to the new-model path.
    static QuoteCopy::Result copy(Sql::Connection &db, bool sameModel, qint32 id, const QString &prefix = "New ")
    {
        const QuoteCopy::NewHeader h{"Copy", "Copied"};
        return sameModel ? QuoteCopy::copySameModel(db, id, h) : QuoteCopy::copyNewModel(db, id, h, prefix);
    }
};

} // namespace

TEST_F(QuoteCopyTest, AMissingHeaderOrModelWritesNothing)
{
    const qint32 gone = header("Gone", "2026-01-01", housing);
    // The header is created and then deleted, so its id names no row.
    db()->exec("DELETE FROM QuoteSetup WHERE QS_ID=:q", {{"q", gone}});
    const qint32 modelless = header("Modelless", "2026-01-01", 9999);
    // One snapshot serves every case, since each case must leave the database exactly as it found
    // it.
    const auto before = snapshot();
    struct Case
    {
        const char *what;
        bool sameModel;
        qint32 id;
        Outcome outcome;
    } cases[] = {
        {"no row chosen, same model", true, 0, Outcome::QuoteMissing},
        {"no row chosen, new model", false, 0, Outcome::QuoteMissing},
        {"deleted header, same model", true, gone, Outcome::QuoteMissing},
        {"deleted header, new model", false, gone, Outcome::QuoteMissing},
        {"model gone, new model", false, modelless, Outcome::ModelMissing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Besides the outcome, a refused copy must write nothing and must not leave a transaction
        // open.
        EXPECT_EQ(copy(*db(), c.sameModel, c.id).outcome, c.outcome);
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db()->inTransaction());
    }
}

TEST_F(QuoteCopyTest, SameModelCopiesHeaderAndLinesAndLeavesEveryModelTableAlone)
{
    const auto before = snapshot();
    const QuoteCopy::Result r = copy(*db(), true, source);
    ASSERT_EQ(r.outcome, Outcome::Copied);
    EXPECT_EQ(r.modelID, housing);
    // Name and description come from NewHeader, while model, date, package, currency and lock flag
    // are expected as they stand on the source.
    EXPECT_EQ(headerOf(r.quoteID), QVariantList({"Copy", "Copied", housing, "2026-03-04", 7, "", 0}));
    EXPECT_EQ(linesOf(r.quoteID), linesOf(source));
    const auto after = snapshot();
    // The same-model path must leave every model table as it was; only QuoteSetup gains a row.
    for (const char *t : {"QuoteModel", "QuoteModelSetup", "ModelWC", "CalcVariable", "Variables"})
        EXPECT_EQ(after[t], before[t]) << t;
    EXPECT_EQ(after["QuoteSetup"].size(), before["QuoteSetup"].size() + 1);
}

TEST_F(QuoteCopyTest, NewModelCopiesCentresCellsAndSumLinksOfTheWholeModel)
{
    const auto before = snapshot();
    const QuoteCopy::Result r = copy(*db(), false, source, "Copy of ");
    ASSERT_EQ(r.outcome, Outcome::Copied);
    ASSERT_NE(r.modelID, housing);
    EXPECT_EQ(db()->rows("SELECT ModelName, ModelDescription, ModelVersion, ModelCurrency FROM QuoteModel "
                         "WHERE ModelID=:m", {{"m", r.modelID}}),
              QVector<QVariantList>({{"Copy of Housing", "Housing model", 1, "USD"}}));
    EXPECT_EQ(structureOf(r.modelID), structureOf(housing));
    // Every cell of the structure's centres, formulas (NULL included) and flags as they were;
    // the cell of the centre outside the structure stays behind.
    QVector<QVariantList> cells = cellsOf(housing);
    // The last cell of the source model belongs to the centre outside the structure, so dropping
    // it leaves the five cells the copy should have.
    cells.removeLast();
    EXPECT_EQ(cellsOf(r.modelID), cells);
    EXPECT_EQ(cells.size(), 5);
    EXPECT_TRUE(cells[2][2].isNull());
    // A cell sum keeps its cost element, a centre sum -1; both name the same variables.
    EXPECT_EQ(sumsOf(r.modelID), sumsOf(housing));
    // The second sum link is a centre sum, so its cost element column holds -1.
    EXPECT_EQ(sumsOf(r.modelID)[1][2].toInt(), -1);

    EXPECT_EQ(headerOf(r.quoteID), QVariantList({"Copy", "Copied", r.modelID, "2026-03-04", 7, "", 0}));
    EXPECT_EQ(linesOf(r.quoteID), linesOf(source));
    // The source and the other model keep every row.
    const auto after = snapshot();
    EXPECT_EQ(after["Variables"], before["Variables"]);
    // The copy only appends, so the first before[t].size() rows of each table must be unchanged,
    // while Variables must match exactly because the copy adds none.
    for (const char *t : {"QuoteModel", "QuoteModelSetup", "ModelWC", "CalcVariable", "Quote"})
        EXPECT_EQ(after[t].mid(0, before[t].size()), before[t]) << t;
}

TEST_F(QuoteCopyTest, AnEmptyPrefixGivesTheSourceNameWithVersionOne)
{
    const QuoteCopy::Result r = copy(*db(), false, source, QString());
    ASSERT_EQ(r.outcome, Outcome::Copied);
    // With no prefix the copy keeps the source's name, so both rows are named Housing, and the
    // copy is expected at version 1 next to the source's row.
    EXPECT_EQ(db()->rows("SELECT ModelName, ModelVersion FROM QuoteModel WHERE ModelName='Housing' "
                         "ORDER BY ModelID"),
              QVector<QVariantList>({{"Housing", 2}, {"Housing", 1}}));
}

TEST_F(QuoteCopyTest, TheLockFlagIsTakenAsABoolean)
{
    const struct
    {
        QVariant stored;
        int copied;
    } cases[] = {{QVariant(), 0}, {0, 0}, {1, 1}, {5, 1}};
    for (const auto &c : cases) {
        db()->exec("UPDATE QuoteSetup SET QS_Locked=:l WHERE QS_ID=:q", {{"l", c.stored}, {"q", source}});
        // Each stored value is tried on both paths, and each copy writes a new header while the
        // source stays as set for both.
        for (const bool sameModel : {true, false}) {
            const QuoteCopy::Result r = copy(*db(), sameModel, source);
            EXPECT_EQ(headerOf(r.quoteID).last(), QVariant(c.copied)) << c.stored.toString().toStdString();
        }
    }
}

TEST_F(QuoteCopyTest, AFailureInTheMiddleLeavesNoModelHeaderOrLine)
{
    // Each case refuses one table's insert: the first of a table that gets one row, the second
    // of a table that gets several, so earlier rows of the same statement are written first.
    struct Case
    {
        const char *table;
        int failAt; // 1-based number of this copy's row that fails
        bool sameModel;
    } cases[] = {
        {"QuoteModel", 1, false}, {"QuoteModelSetup", 2, false}, {"ModelWC", 3, false},
        {"CalcVariable", 2, false}, {"QuoteSetup", 1, false}, {"Quote", 4, false},
        {"QuoteSetup", 1, true}, {"Quote", 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.sameModel ? " same model" : " new model"));
        const auto before = snapshot();
        const int rows = before[c.table].size();
        // The trigger aborts once the table already holds rows + failAt - 1 rows. For example,
        // Quote with 10 rows and failAt 4 gives 13, so this copy's fourth insert is refused after
        // its first three are written.
        db()->exec(QString("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN (SELECT COUNT(*) FROM %1) >= %2 "
                           "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END")
                       .arg(c.table)
                       .arg(rows + c.failAt - 1));
        try {
            // The copy must throw Sql::Error carrying the trigger's message instead of returning
            // an outcome.
            copy(*db(), c.sameModel, source);
            ADD_FAILURE() << "expected the copy to fail";
        } catch (const Sql::Error &e) {
            EXPECT_EQ(e.message(), "disk on fire");
        }
        // The trigger is dropped before the next case, which creates one with the same name.
        db()->exec("DROP TRIGGER refuse");
        // Rows already written by the failing statement and by earlier tables must all be gone.
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(db()->inTransaction());
    }
}
