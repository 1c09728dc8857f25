/*
 * Writes fixture rows with named parameters straight into the test's database. Most helpers go
 * through insert, which runs the statement and returns the id the connection reports for the new
 * row; the helpers that return void drop it. Ids from one helper feed the next: centres and cost
 * elements into model cells, models into headers, headers into lines. line numbers each quote's
 * lines itself, and storedValue reads a line's value back with NULL kept apart.
 */
#include "support/QuoteFixture.h"

#include "core/app/Sql.h"

// The id is read right after the statement on the same connection and cut to 32 bits.
qint32 QuoteFixture::insert(const QString &sql, const QVariantMap &p)
{
    db()->exec(sql, p);
    return qint32(db()->lastInsertId());
}

qint32 QuoteFixture::costElement(const QString &name, int order)
{
    return insert(QStringLiteral("INSERT INTO CostElement (CostElementOrder, CostElementName) VALUES (:o, :n)"),
                  {{QStringLiteral("o"), order}, {QStringLiteral("n"), name}});
}

qint32 QuoteFixture::centre(const QString &name)
{
    // The description is always an empty string.
    return insert(QStringLiteral("INSERT INTO WC (WC_Name, WC_Description) VALUES (:n, '')"),
                  {{QStringLiteral("n"), name}});
}

qint32 QuoteFixture::variable(const QString &name, int type)
{
    // :n is bound once and used twice, so the name is also the description.
    return insert(QStringLiteral("INSERT INTO Variables (VariableName, VariableDescription, VariableType) "
                                 "VALUES (:n, :n, :t)"),
                  {{QStringLiteral("n"), name}, {QStringLiteral("t"), type}});
}

void QuoteFixture::rate(qint32 variableId, const QString &from, const QVariant &to, double value)
{
    // Unlike the start date, the end date is passed through as a QVariant.
    insert(QStringLiteral("INSERT INTO VariableTable (VariableTableDateFrom, VariableTableDateTo, "
                          "VariableTableVarID, VariableTableVarValue) VALUES (:f, :t, :v, :x)"),
           {{QStringLiteral("f"), from}, {QStringLiteral("t"), to}, {QStringLiteral("v"), variableId},
            {QStringLiteral("x"), value}});
}

qint32 QuoteFixture::model(const QString &name, const QString &currency)
{
    // Every model starts at version 1 with an empty description.
    return insert(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, "
                                 "ModelCurrency) VALUES (:n, '', 1, :c)"),
                  {{QStringLiteral("n"), name}, {QStringLiteral("c"), currency}});
}

void QuoteFixture::modelCentre(qint32 modelId, qint32 wcId, int order)
{
    insert(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
                          "VALUES (:m, :w, :o)"),
           {{QStringLiteral("m"), modelId}, {QStringLiteral("w"), wcId}, {QStringLiteral("o"), order}});
}

void QuoteFixture::modelCell(qint32 modelId, qint32 wcId, qint32 ceId, const QString &formula, bool adder, int order)
{
    // The adder flag is stored as 1 or 0.
    insert(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                          "ModelWCFormula, ModelWCOrder, ModelWCisAdder) VALUES (:m, :w, :c, :f, :o, :a)"),
           {{QStringLiteral("m"), modelId}, {QStringLiteral("w"), wcId}, {QStringLiteral("c"), ceId},
            {QStringLiteral("f"), formula}, {QStringLiteral("o"), order}, {QStringLiteral("a"), adder ? 1 : 0}});
}

qint32 QuoteFixture::header(const QString &name, const QString &date, qint32 modelId, qint32 package)
{
    // The description is always 'd' and the currency empty; package defaults to -1 in the
    // declaration.
    return insert(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Model, QS_Date, "
                                 "QS_Package, QS_Currency) VALUES (:n, 'd', :m, :d, :p, '')"),
                  {{QStringLiteral("n"), name}, {QStringLiteral("m"), modelId},
                   {QStringLiteral("d"), date}, {QStringLiteral("p"), package}});
}

qint32 QuoteFixture::addPackage(const QString &name, const QString &description)
{
    return insert(QStringLiteral("INSERT INTO Package (Pack_Name, Pack_Description) VALUES (:n, :d)"),
                  {{QStringLiteral("n"), name}, {QStringLiteral("d"), description}});
}

qint32 QuoteFixture::line(qint32 quoteSetupId, const Line &l)
{
    Sql::Connection &db = *this->db();
    // The next QuoteOrder is the count of this quote's lines plus 1: 1 for the first, 4 when three
    // exist. It counts rows and does not read the highest order, so it still holds after orders
    // are swapped.
    const int order = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Quote WHERE QuoteSetupID=:q"),
                                {{QStringLiteral("q"), quoteSetupId}}).toInt() + 1;
    db.exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID, QuoteWCID, QuoteCEID, QuoteVariable, "
                           "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, "
                           "QuoteOrder) VALUES (:q, :w, :c, :v, :n, :x, :t, :a, 0, :o)"),
            {{QStringLiteral("q"), quoteSetupId}, {QStringLiteral("w"), l.wc}, {QStringLiteral("c"), l.ce},
             {QStringLiteral("v"), l.var}, {QStringLiteral("n"), l.name},
             {QStringLiteral("x"), l.value ? QVariant(*l.value) : QVariant()},
             {QStringLiteral("t"), l.type}, {QStringLiteral("a"), l.adder ? 1 : 0},
             {QStringLiteral("o"), order}});
    // The new QuoteID, read the same way insert reads it.
    return qint32(db.lastInsertId());
}

std::optional<double> QuoteFixture::storedValue(qint32 quoteId)
{
    const QVariant v = db()->scalar(QStringLiteral("SELECT QuoteVariableValue FROM Quote WHERE QuoteID=:id"),
                                    {{QStringLiteral("id"), quoteId}});
    if (v.isNull())
        return std::nullopt;
    return v.toDouble();
}
