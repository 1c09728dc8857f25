/*
 * Checks that one quote, run from generation to save, gives the same figures on a file with its
 * indexes as on a copy of that file with those indexes dropped. `calculate` generates the lines,
 * sets Hours to 2, loads and calculates the quote, saves it, and then turns every calculated line
 * and every stored Quote row into text in a `Figures`. The model uses data whose result depends on
 * which row is read first: two rate periods that both cover the quote date, and a Labour cell
 * stored twice at one position. If an index changed the reading order, the two `Figures` would
 * differ.
 */
#include "core/app/Sql.h"
#include "core/model/buildquote.h"
#include "core/quotes/QuoteDocument.h"
#include "support/QuoteFixture.h"

#include <QFile>

namespace {

// What a user sees and keeps of one quote: every calculated line, then every stored line.
struct Figures
{
    // One text per calculated line, in the order the document holds them.
    QStringList lines;
    // One text per row of the Quote table, ordered by QuoteID, so the physical order of rows in
    // the file does not change the text.
    QStringList stored;
    // Compares both lists, so `EXPECT_EQ` fails if either the calculated or the stored figures
    // differ.
    bool operator==(const Figures &) const = default;
};

// GoogleTest calls this to print a `Figures` when a comparison fails, one entry per line.
void PrintTo(const Figures &f, std::ostream *os)
{
    *os << "lines:\n  " << f.lines.join(QStringLiteral("\n  ")).toStdString() << "\nstored:\n  "
        << f.stored.join(QStringLiteral("\n  ")).toStdString();
}

class SameFiguresTest : public QuoteFixture
{
protected:
    // The whole road of a quote: lines generated from the model, loaded with the rates valid on
    // its date, calculated and saved.
    static Figures calculate(Sql::Connection &db, qint32 quote, qint32 model)
    {
        TQuoteCreator creator(db);
        creator.Init(model);
        EXPECT_TRUE(creator.SaveQuoteVariables(quote, model));
        // The update has no quote filter, so every Hours line in the file gets the value 2; this
        // file holds only the one quote.
        db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=2 WHERE QuoteVariableName='Hours'"), {});
        QuoteDocument doc(db);
        EXPECT_EQ(doc.LoadQuotes({quote}), 1);
        doc.runCalculation();
        doc.SaveQuote();
        Figures f;
        // Values are printed with 17 significant digits, so two doubles that differ only in their
        // last bits still give different texts.
        for (const TQRecord &l : std::as_const(doc.Quotes[0].QuoteLines))
            f.lines << QStringLiteral("%1 %2 %3 %4 ok=%5 adder=%6")
                           .arg(l.QuoteID)
                           .arg(l.QuoteVariableName, l.Formula)
                           .arg(l.HasValue ? QString::number(l.Value, 'g', 17) : QStringLiteral("-"))
                           .arg(l.Ok)
                           .arg(l.Adder);
        // A NULL value prints as "NULL", which keeps it apart from a stored 0.
        for (const QVariantList &r : db.rows(QStringLiteral(
                 "SELECT QuoteID, QuoteOrder, QuoteVariableName, QuoteVariableValue, QuoteAdder "
                 "FROM Quote ORDER BY QuoteID")))
            f.stored << QStringLiteral("%1 #%2 %3 %4 adder=%5")
                            .arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                 r[3].isNull() ? QStringLiteral("NULL") : QString::number(r[3].toDouble(), 'g', 17),
                                 r[4].toString());
        return f;
    }

    // Returns the names of the indexes whose names start with the prefix in the LIKE pattern.
    static QStringList readIndexes(Sql::Connection &db)
    {
        QStringList names;
        for (const QVariantList &r : db.rows(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='index' AND name LIKE 'Quorvane%'")))
            names << r[0].toString();
        return names;
    }
};

} // namespace

TEST_F(SameFiguresTest, AQuoteGivesTheSameFiguresWithAndWithoutTheIndexes)
{
    // Returns the file's path, which is copied later to make the unindexed file.
    const QString indexed = makeDatabase();
    const qint32 labour = costElement(QStringLiteral("Labour"), 1);
    const qint32 material = costElement(QStringLiteral("Material"), 2);
    const qint32 wc = centre(QStringLiteral("Assembly"));
    variable(QStringLiteral("Hours"), 1);
    const qint32 rateVar = variable(QStringLiteral("Rate"), 0);
    // Two periods valid on the quote date, the later start stored first: the first stored wins,
    // as it always did before any index.
    rate(rateVar, QStringLiteral("2026-02-01"), QVariant(), 5.23);
    rate(rateVar, QStringLiteral("2026-01-01"), QStringLiteral(""), 86700.44);
    const qint32 mdl = model(QStringLiteral("M"), QStringLiteral("EUR"));
    modelCentre(mdl, wc, 1);
    // The Labour cell stored twice, with another cell of the same position between the copies.
    modelCell(mdl, wc, labour, QStringLiteral("[Hours]*[Rate]"), true, 1);
    modelCell(mdl, wc, material, QStringLiteral("{Labour}*2"), true, 1);
    modelCell(mdl, wc, labour, QStringLiteral("[Hours]*[Rate]*3"), false, 1);
    // The quote date 2026-03-01 falls within both rate periods, so the rate depends on which
    // period is read first.
    const qint32 quote = header(QStringLiteral("Q"), QStringLiteral("2026-03-01"), mdl);

    // The copy is taken after all the rows exist, so the two files differ only in their indexes.
    const QString plain = path(QStringLiteral("without indexes.db"));
    ASSERT_TRUE(QFile::copy(indexed, plain));
    {
        Sql::Connection db(plain);
        for (const QString &name : readIndexes(db))
            db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        ASSERT_TRUE(readIndexes(db).isEmpty());
    }
    // The original file keeps its eight indexes. The copy is checked to have none.
    ASSERT_EQ(readIndexes(*db()).size(), 8);

    Sql::Connection withoutIndexes(plain);
    // Each call generates, calculates and saves in its own file, so the first run cannot change
    // what the second one reads.
    const Figures without = calculate(withoutIndexes, quote, mdl);
    const Figures with = calculate(*db(), quote, mdl);
    EXPECT_EQ(with, without);
    qint32 error = -1;
    // The rate on the quote date is 5.23, taken from the period stored first, and an `error` of 0
    // means a value was found.
    EXPECT_EQ(QuoteDocument::GetTableValue(*db(), rateVar, QStringLiteral("2026-03-01"), error), 5.23);
    EXPECT_EQ(error, 0);
}
