// The quote family's writes against a second copy of the program on the same file: a second
// connection changes what the window loaded, then the window's write runs. Each write either
// checks and refuses (StaleWrite, nothing written) or stores what it would have stored anyway.

#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "core/model/buildquote.h"
#include "core/quotes/PackageData.h"
#include "core/quotes/QuoteDocument.h"
#include "core/quotes/QuoteHeaders.h"
#include "support/QuoteFixture.h"

#include <functional>
#include <memory>
#include <optional>

namespace {

using Subject = StaleWrite::Subject;
using Cause = StaleWrite::Cause;

struct Refusal
{
    Subject subject;
    Cause cause;
    QString name;
    QString stored = {};
};

// Model "M" and "M2", each one centre "Assembly" with one cell "[Hours]*2" (so a quote has an
// input, a result, the centre total and the price line); packages "P1" and "P2".
class QuoteWritesTest : public QuoteFixture
{
protected:
    void SetUp() override { TempEnvTest::SetUp(); }

public: // what the other copy does, in the cases' tables

    // A fresh file per case, so that the cases of one table do not see each other.
    void build(int n)
    {
        makeDatabase(QStringLiteral("case%1.db").arg(n));
        labour = costElement(QStringLiteral("Labour"), 1);
        material = costElement(QStringLiteral("Material"), 2);
        wc = centre(QStringLiteral("Assembly"));
        hours = variable(QStringLiteral("Hours"), 1);
        mdl = model(QStringLiteral("M"), QStringLiteral("EUR"));
        modelCentre(mdl, wc, 1);
        modelCell(mdl, wc, labour, QStringLiteral("[Hours]*2"), true);
        mdl2 = model(QStringLiteral("M2"), QStringLiteral("EUR"));
        modelCentre(mdl2, wc, 1);
        modelCell(mdl2, wc, labour, QStringLiteral("[Hours]*3"), true);
        pack = addPackage(QStringLiteral("P1"));
        pack2 = addPackage(QStringLiteral("P2"));
        theirs = std::make_unique<Sql::Connection>(db()->fileName());
    }

    QuoteHeaders::Header typed(const QString &name) const
    {
        return {name, QStringLiteral("D"), QStringLiteral("2026-02-03"), mdl, pack};
    }
    // What the header window shows for `typed`: its lists' texts, and the header it loaded.
    QuoteHeaders::Shown shownFor(qint32 id) const
    {
        return {id == -1 ? std::nullopt : QuoteHeaders::load(*db(), id), QStringLiteral("M"),
                QStringLiteral("P1 : d")};
    }

    // A quote created as the header window creates it.
    qint32 createdQuote(const QString &name)
    {
        qint32 id = -1;
        QuoteHeaders::Header h = typed(name);
        EXPECT_TRUE(QuoteHeaders::createQuote(*db(), id, h, mdl, shownFor(-1)));
        return id;
    }

    // The other copy regenerates a quote, as its package selection or "Create Quote" does.
    void regenerate(qint32 quote, qint32 model)
    {
        TQuoteCreator creator(*theirs);
        creator.Init(model);
        ASSERT_TRUE(creator.SaveQuoteVariables(quote, model));
    }

    QVector<QVariantList> snapshot()
    {
        QVector<QVariantList> all;
        for (const char *t : {"QuoteSetup", "Quote", "Package", "QuoteModel", "ModelWC"})
            all += db()->rows(QStringLiteral("SELECT * FROM ") + QLatin1String(t));
        return all;
    }

    // Runs `write`; expects it refused as `refusal` says with nothing written, or stored.
    void expectOutcome(const std::function<void()> &write, const std::optional<Refusal> &refusal)
    {
        const auto before = snapshot();
        try {
            write();
            EXPECT_FALSE(refusal) << "stored, but expected a refusal";
        } catch (const StaleWrite &e) {
            ASSERT_TRUE(refusal) << "refused, but expected it stored: " << e.message().toStdString();
            EXPECT_EQ(e.subject(), refusal->subject);
            EXPECT_EQ(e.cause(), refusal->cause);
            EXPECT_EQ(e.name(), refusal->name);
            EXPECT_EQ(e.stored(), refusal->stored);
            EXPECT_EQ(snapshot(), before) << "a refused write wrote";
        }
        EXPECT_FALSE(db()->inTransaction());
    }

    // A statement of the other copy; `key` binds :k where the statement has it.
    void exec(const QString &sql, qint32 key = 0)
    {
        theirs->exec(sql, sql.contains(QLatin1String(":k")) ? QVariantMap{{QStringLiteral("k"), key}}
                                                              : QVariantMap());
    }

    qint32 labour = 0, material = 0, wc = 0, hours = 0, mdl = 0, mdl2 = 0, pack = 0, pack2 = 0;
    std::unique_ptr<Sql::Connection> theirs; // the other copy of the program
};

} // namespace

TEST_F(QuoteWritesTest, HeaderWritesCheckTheHeaderItsModelAndItsPackage)
{
    struct Case
    {
        const char *what;
        bool create;   // "Create Quote"; else "Update Header"
        bool existing; // the window shows a stored header
        std::function<void(QuoteWritesTest &, qint32 quote)> meanwhile;
        std::optional<Refusal> refusal;
        bool lines = true; // "Create Quote" writes lines
    };
    const auto nothing = [](QuoteWritesTest &, qint32) {};
    const Case cases[] = {
        {"control: new quote", true, false, nothing, {}},
        {"control: Update Header", false, true, nothing, {}},
        {"control: Create Quote again", true, true, nothing, {}},
        {"control: another quote renamed", false, true,
         [](QuoteWritesTest &t, qint32) { t.createdQuote(QStringLiteral("Other")); }, {}},
        // A model without any cell keeps the header alone, as the window then reports.
        {"model lost every cell", true, false,
         [](QuoteWritesTest &t, qint32) { t.exec(QStringLiteral("DELETE FROM ModelWC WHERE ModelWCModelID=:k"), t.mdl); },
         {}, false},
        {"package deleted, new quote", true, false,
         [](QuoteWritesTest &t, qint32) { t.exec(QStringLiteral("DELETE FROM Package WHERE Pack_ID=:k"), t.pack); },
         Refusal{Subject::HeaderPackage, Cause::Gone, QStringLiteral("P1 : d")}},
        {"package deleted, Update Header", false, true,
         [](QuoteWritesTest &t, qint32) { t.exec(QStringLiteral("DELETE FROM Package WHERE Pack_ID=:k"), t.pack); },
         Refusal{Subject::HeaderPackage, Cause::Gone, QStringLiteral("P1 : d")}},
        {"model deleted", true, false,
         [](QuoteWritesTest &t, qint32) {
             t.exec(QStringLiteral("DELETE FROM ModelWC WHERE ModelWCModelID=:k"), t.mdl);
             t.exec(QStringLiteral("DELETE FROM QuoteModelSetup WHERE ModelSModelID=:k"), t.mdl);
             t.exec(QStringLiteral("DELETE FROM QuoteModel WHERE ModelID=:k"), t.mdl);
         },
         Refusal{Subject::HeaderModel, Cause::Gone, QStringLiteral("M")}},
        {"model now incomplete", true, false,
         [](QuoteWritesTest &t, qint32) { t.exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='' WHERE ModelWCModelID=:k"), t.mdl); },
         Refusal{Subject::HeaderModel, Cause::Incomplete, QStringLiteral("M")}},
        {"header deleted, Update Header", false, true,
         [](QuoteWritesTest &t, qint32 q) {
             t.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteSetupID=:k"), q);
             t.exec(QStringLiteral("DELETE FROM QuoteSetup WHERE QS_ID=:k"), q);
         },
         Refusal{Subject::Quote, Cause::Gone, QStringLiteral("Q")}},
        {"header renamed, Update Header", false, true,
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Name='Theirs' WHERE QS_ID=:k"), q); },
         Refusal{Subject::Quote, Cause::Changed, QStringLiteral("Q"), QStringLiteral("Theirs")}},
        {"header's model changed, Create Quote again", true, true,
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Model=%1 WHERE QS_ID=:k").arg(t.mdl2), q); },
         Refusal{Subject::Quote, Cause::Changed, QStringLiteral("Q"), QStringLiteral("Q")}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build(n++);
        qint32 id = c.existing ? createdQuote(QStringLiteral("Q")) : -1;
        const QuoteHeaders::Shown shown = shownFor(id);
        c.meanwhile(*this, id);
        const qint32 before = id;
        bool lines = false;
        expectOutcome(
            [&] {
                if (c.create)
                    lines = QuoteHeaders::createQuote(*db(), id, typed(QStringLiteral("Q2")), mdl, shown);
                else
                    QuoteHeaders::save(*db(), id, typed(QStringLiteral("Q2")), shown);
            },
            c.refusal);
        if (c.refusal) {
            EXPECT_EQ(id, before);
            continue;
        }
        ASSERT_GT(id, 0);
        EXPECT_EQ(QuoteHeaders::load(*db(), id)->name, QStringLiteral("Q2"));
        if (c.create)
            EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(QuoteHeaders::hasLines(*db(), id), c.lines);
    }
}

TEST_F(QuoteWritesTest, TheGeneratorWritesLinesOnlyForAStoredHeaderOfItsModelAndAStoredPackage)
{
    const struct
    {
        const char *what;
        bool bulk; // the package selection's regeneration of every quote; else one quote's
        const char *meanwhile;
        std::optional<Refusal> refusal;
    } cases[] = {
        {"one quote, control", false, "", {}},
        {"one quote, header deleted", false, "DELETE FROM QuoteSetup WHERE QS_ID=:k",
         Refusal{Subject::Quote, Cause::Gone, {}}},
        {"one quote, header's model changed", false, "UPDATE QuoteSetup SET QS_Model=QS_Model+1 WHERE QS_ID=:k",
         Refusal{Subject::Quote, Cause::Changed, QStringLiteral("Q")}},
        {"package, control", true, "", {}},
        {"package deleted", true, "DELETE FROM Package WHERE Pack_ID=:k",
         Refusal{Subject::Package, Cause::Gone, QStringLiteral("P1")}},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        build(n++);
        const qint32 q = header(QStringLiteral("Q"), QStringLiteral("2026-01-01"), mdl, pack);
        if (*c.meanwhile)
            exec(QLatin1String(c.meanwhile), c.bulk ? pack : q);
        Packages::BulkEditQuotes quotes;
        expectOutcome(
            [&] {
                if (c.bulk) {
                    quotes = Packages::regenerateQuotes(*db(), pack, QStringLiteral("P1"));
                    return;
                }
                TQuoteCreator creator(*db());
                creator.Init(mdl);
                EXPECT_TRUE(creator.SaveQuoteVariables(q, mdl));
            },
            c.refusal);
        if (c.bulk && !c.refusal)
            EXPECT_EQ(quotes.all, TIntArray{q});
        EXPECT_EQ(QuoteHeaders::hasLines(*db(), q), !c.refusal);
    }
}

TEST_F(QuoteWritesTest, SavingValuesChecksEveryQuoteAgainstWhatWasLoaded)
{
    // The bulk edit of two quotes; what the other copy does hits the second one, so a refusal
    // also shows that the first quote's values were not written either.
    struct Case
    {
        const char *what;
        std::function<void(QuoteWritesTest &, qint32 second)> meanwhile;
        std::optional<Cause> refusal;
    };
    const Case cases[] = {
        {"control", [](QuoteWritesTest &, qint32) {}, {}},
        {"control: regenerated unchanged (totals and price emptied)",
         [](QuoteWritesTest &t, qint32 q) { t.regenerate(q, t.mdl); }, {}},
        {"control: header renamed",
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Name='Theirs' WHERE QS_ID=:k"), q); }, {}},
        {"an input's value stored there",
         [](QuoteWritesTest &t, qint32 q) {
             t.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=5 WHERE QuoteVarType=1 AND QuoteSetupID=:k"), q);
         },
         Cause::Changed},
        {"a cell added and the quote regenerated",
         [](QuoteWritesTest &t, qint32 q) {
             t.exec(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                                   "ModelWCFormula, ModelWCOrder, ModelWCisAdder) VALUES (:k, %1, %2, '[Days]', 0, 1)")
                        .arg(t.wc).arg(t.material),
                    t.mdl);
             t.regenerate(q, t.mdl);
         },
         Cause::Changed},
        {"a named sum given to the cell and the quote regenerated (its line replaced)",
         [](QuoteWritesTest &t, qint32 q) {
             t.exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('LabourSum', 2)"));
             t.exec(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
                                   "VALUES (last_insert_rowid(), :k, %1, %2)").arg(t.wc).arg(t.labour),
                    t.mdl);
             t.regenerate(q, t.mdl);
         },
         Cause::Changed},
        {"the header's model changed",
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Model=%1 WHERE QS_ID=:k").arg(t.mdl2), q); },
         Cause::Changed},
        {"the header's date changed",
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("UPDATE QuoteSetup SET QS_Date='2027-01-01' WHERE QS_ID=:k"), q); },
         Cause::Changed},
        {"the quote deleted",
         [](QuoteWritesTest &t, qint32 q) {
             t.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteSetupID=:k"), q);
             t.exec(QStringLiteral("DELETE FROM QuoteSetup WHERE QS_ID=:k"), q);
         },
         Cause::Gone},
        {"the quote's lines deleted",
         [](QuoteWritesTest &t, qint32 q) { t.exec(QStringLiteral("DELETE FROM Quote WHERE QuoteSetupID=:k"), q); },
         Cause::Changed},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        build(n++);
        const qint32 first = createdQuote(QStringLiteral("Q1")), second = createdQuote(QStringLiteral("Q2"));
        QuoteDocument doc(*db());
        ASSERT_EQ(doc.LoadQuotes({first, second}), 2);
        // Stored once with values, so a regeneration has totals and a price to empty.
        for (int q = 0; q < 2; ++q)
            ASSERT_EQ(doc.typeValue(q, 0, QStringLiteral("1")), QuoteDocument::Entry::Changed);
        doc.runCalculation();
        doc.SaveQuote();
        for (int q = 0; q < 2; ++q)
            ASSERT_EQ(doc.typeValue(q, 0, QStringLiteral("3")), QuoteDocument::Entry::Changed);
        doc.recalculate();

        c.meanwhile(*this, second);
        expectOutcome([&] { doc.SaveQuote(); },
                      c.refusal ? std::optional<Refusal>(Refusal{Subject::QuoteValues, *c.refusal, QStringLiteral("Q2")})
                                : std::nullopt);
        EXPECT_EQ(doc.isSaved(), !c.refusal);
        const QVariantMap firstKey{{QStringLiteral("k"), first}};
        const double price = db()->scalar(QStringLiteral("SELECT QuoteVariableValue FROM Quote WHERE QuoteSetupID=:k "
                                                         "AND QuoteVarType=5"), firstKey).toDouble();
        EXPECT_EQ(price, c.refusal ? 2.0 : 6.0);
    }
}

TEST_F(QuoteWritesTest, ARefusedSaveKeepsTypedValuesOnTheLinesTheyWereTypedFor)
{
    build(0);
    const qint32 q = createdQuote(QStringLiteral("Q"));
    // A second input line, so that one typed value can lose its line and the other keep it.
    exec(QStringLiteral("INSERT INTO Variables (VariableName, VariableType) VALUES ('Days', 1)"));
    exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[Hours]*[Days]' WHERE ModelWCModelID=:k"), mdl);
    regenerate(q, mdl);
    QuoteDocument doc(*db());
    ASSERT_EQ(doc.LoadQuotes({q}), 1);
    ASSERT_EQ(doc.Quotes[0].QuoteLines[1].QuoteVariableName, QStringLiteral("Days"));
    ASSERT_EQ(doc.typeValue(0, 0, QStringLiteral("3")), QuoteDocument::Entry::Changed);
    ASSERT_EQ(doc.typeValue(0, 1, QStringLiteral("4")), QuoteDocument::Entry::Changed);

    // The other copy drops [Days] from the formula: its line goes, the Hours line stays.
    exec(QStringLiteral("UPDATE ModelWC SET ModelWCFormula='[Hours]*2' WHERE ModelWCModelID=:k"), mdl);
    regenerate(q, mdl);
    EXPECT_THROW(doc.SaveQuote(), StaleWrite);

    doc.keepTypedValues();
    ASSERT_EQ(doc.LoadQuotes({q}), 1);
    const TQRecord hoursLine = doc.Quotes[0].QuoteLines[0];
    EXPECT_EQ(hoursLine.QuoteVariableName, QStringLiteral("Hours"));
    EXPECT_TRUE(hoursLine.HasValue);
    EXPECT_EQ(hoursLine.Value, 3.0);
    EXPECT_EQ(doc.Quotes[0].QuoteLines.size(), 4);
    EXPECT_FALSE(doc.isSaved());

    // Saved again now, over the quote as it is stored.
    doc.runCalculation();
    doc.SaveQuote();
    EXPECT_TRUE(doc.isSaved());
    EXPECT_EQ(storedValue(hoursLine.QuoteID), 3.0);
    EXPECT_EQ(db()->scalar(QStringLiteral("SELECT QuoteVariableValue FROM Quote WHERE QuoteVarType=5")).toDouble(), 6.0);
}
