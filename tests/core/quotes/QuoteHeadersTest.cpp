#include "core/app/Failure.h"
#include "core/quotes/QuoteHeaders.h"
#include "support/QuoteFixture.h"

namespace {

// Model "M": one centre with one cell "[Hours]*2", so a quote gets an input, a result, the
// centre total and the price line.
class QuoteHeadersTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        const qint32 ce = costElement(QStringLiteral("Labour"), 1);
        wc = centre(QStringLiteral("Assembly"));
        variable(QStringLiteral("Hours"), 1);
        mdl = model(QStringLiteral("M"), QStringLiteral("EUR"));
        modelCentre(mdl, wc, 1);
        modelCell(mdl, wc, ce, QStringLiteral("[Hours]*2"), true);
    }
    QuoteHeaders::Header header(const QString &name) const
    {
        return {name, QStringLiteral("D"), QStringLiteral("2026-02-03"), mdl, -1};
    }
    QVector<QVariantList> headers() { return db()->rows(QStringLiteral("SELECT * FROM QuoteSetup ORDER BY QS_ID")); }
    QVector<QVariantList> lines() { return db()->rows(QStringLiteral("SELECT * FROM Quote ORDER BY QuoteID")); }
    int count(const char *table) { return db()->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }

    qint32 wc = 0, mdl = 0;
};

} // namespace

TEST_F(QuoteHeadersTest, CreateQuoteWritesTheHeaderAndItsLinesOrTheHeaderAloneForAModelWithoutCells)
{
    qint32 id = -1;
    EXPECT_TRUE(QuoteHeaders::createQuote(*db(), id, header(QStringLiteral("Q")), mdl));
    ASSERT_GT(id, 0);
    EXPECT_TRUE(QuoteHeaders::hasLines(*db(), id));
    EXPECT_EQ(count("Quote"), 4);
    const std::optional<QuoteHeaders::Header> h = QuoteHeaders::load(*db(), id);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->name, QStringLiteral("Q"));
    EXPECT_EQ(h->date, QStringLiteral("2026-02-03"));
    EXPECT_EQ(h->package, -1);
    EXPECT_FALSE(QuoteHeaders::load(*db(), id + 1));

    // A model without cells: the header is kept, no line is written.
    const qint32 empty = model(QStringLiteral("Empty"), QStringLiteral("EUR"));
    qint32 other = -1;
    QuoteHeaders::Header e = header(QStringLiteral("E"));
    e.model = empty;
    EXPECT_FALSE(QuoteHeaders::createQuote(*db(), other, e, empty));
    EXPECT_GT(other, id);
    EXPECT_FALSE(QuoteHeaders::hasLines(*db(), other));
    EXPECT_EQ(count("QuoteSetup"), 2);
}

TEST_F(QuoteHeadersTest, AFailedLineWriteKeepsNeitherTheHeaderNorItsChange)
{
    // An existing quote "Old" with its lines, then a line write that the file refuses.
    qint32 existing = -1;
    ASSERT_TRUE(QuoteHeaders::createQuote(*db(), existing, header(QStringLiteral("Old")), mdl));
    // A typed value and a saved price; the regeneration empties the price, so the update of the
    // existing quote has a line to write.
    db()->exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=7 WHERE QuoteVarType IN (1, 5)"));
    const auto headersBefore = headers();
    const auto linesBefore = lines();
    db()->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Quote "
                              "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));
    db()->exec(QStringLiteral("CREATE TRIGGER refuseUpdate BEFORE UPDATE ON Quote "
                              "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END"));

    struct Case
    {
        const char *what;
        qint32 id; // -1: a new quote
    } cases[] = {{"new quote", -1}, {"update of an existing quote", existing}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qint32 id = c.id;
        try {
            QuoteHeaders::createQuote(*db(), id, header(QStringLiteral("New")), mdl);
            FAIL() << "expected the line write to fail";
        } catch (const Failure &e) {
            EXPECT_EQ(e.message(), QStringLiteral("disk on fire"));
        }
        EXPECT_EQ(id, c.id); // the window still holds the header it had
        EXPECT_EQ(headers(), headersBefore);
        EXPECT_EQ(lines(), linesBefore);
        EXPECT_FALSE(db()->inTransaction());
    }
}

TEST_F(QuoteHeadersTest, SavingAVanishedHeaderIsAnErrorAndWritesNothing)
{
    qint32 id = -1;
    QuoteHeaders::save(*db(), id, header(QStringLiteral("Q")));
    ASSERT_GT(id, 0);
    EXPECT_FALSE(QuoteHeaders::hasLines(*db(), id));
    db()->exec(QStringLiteral("DELETE FROM QuoteSetup"));
    const qint32 gone = id;
    EXPECT_THROW(QuoteHeaders::save(*db(), id, header(QStringLiteral("Q2"))), Failure);
    EXPECT_THROW(QuoteHeaders::createQuote(*db(), id, header(QStringLiteral("Q2")), mdl), Failure);
    EXPECT_EQ(id, gone);
    EXPECT_EQ(count("QuoteSetup"), 0);
    EXPECT_EQ(count("Quote"), 0);
}
