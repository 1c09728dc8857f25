/*
 * Reads and writes quote model headers in the QuoteModel table, and hands the table and its two
 * referring columns to NamedRows for the in-use test. A new model's version comes from
 * isNameExists: the window calls it first to offer a number, and insert calls it again inside its
 * transaction to check that this number still comes next. Insert and update each run in their own
 * transaction and throw StaleWrite instead of writing stale input. The list functions only read.
 */
#include "core/model/QuoteModelData.h"

#include "core/app/Failure.h"

#include <QVariant>

namespace QuoteModels {

const NamedRows::Table &table()
{
    // Built once on first call and shared; NamedRows takes the table and column names from here,
    // and a refused write names a quote model.
    static const NamedRows::Table t{QStringLiteral("QuoteModel"), QStringLiteral("ModelID"),
                                    QStringLiteral("ModelName"), QStringLiteral("ModelDescription"),
                                    StaleWrite::Subject::QuoteModel};
    return t;
}

const QVector<NamedRows::Reference> &references()
{
    // isModelUsed asks whether either column holds the model's id.
    static const QVector<NamedRows::Reference> refs{
        {QStringLiteral("QuoteModelSetup"), QStringLiteral("ModelSModelID")},
        {QStringLiteral("QuoteSetup"), QStringLiteral("QS_Model")}};
    return refs;
}

bool isNameExists(Sql::Connection &db, const QString &name, int &version)
{
    const QVariant v = db.scalar(
        QStringLiteral("SELECT ModelVersion FROM QuoteModel WHERE ModelName=:name ORDER BY ModelVersion DESC LIMIT 1"),
        {{QStringLiteral("name"), name}});
    // Highest version plus one: stored versions 1 and 3 give 4, so the gap is not reused. No row
    // of the name gives 1.
    version = v.isValid() ? v.toInt() + 1 : 1;
    return v.isValid();
}

bool isModelUsed(Sql::Connection &db, qint64 id)
{
    return NamedRows::isReferenced(db, references(), id);
}

qint64 insert(Sql::Connection &db, const QString &name, const QString &description, int version,
              const QString &currency)
{
    Sql::Transaction tr(db);
    // The version was offered (and agreed to) earlier; another copy may have added a version of
    // the name since, and two rows of one name and version would be two models nobody can tell
    // apart.
    int next = 1;
    // While the name is stored, any other next number fails. Offered 3 when 3 was added meanwhile
    // gives next 4, and the error names the stored 3.
    if (isNameExists(db, name, next) && next != version)
        throw StaleWrite(StaleWrite::Subject::QuoteModel, StaleWrite::Cause::NameTaken, name,
                         QString::number(next - 1));
    // Reached with next equal to version, or with no row of the name left (next 1). Then only
    // version 1 passes: offered 2 after every version was deleted is refused as gone.
    if (next != version)
        throw StaleWrite(StaleWrite::Subject::QuoteModel, StaleWrite::Cause::Gone, name);
    db.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, ModelCurrency) "
                           "VALUES (:name, :description, :version, :currency)"),
            {{QStringLiteral("name"), name}, {QStringLiteral("description"), description},
             {QStringLiteral("version"), version}, {QStringLiteral("currency"), currency}});
    const qint64 id = db.lastInsertId();
    tr.commit();
    return id;
}

void update(Sql::Connection &db, qint64 id, const QString &shownName, const QString &name,
            const QString &description, const QString &currency)
{
    Sql::Transaction tr(db);
    // An empty QVariant binds SQL NULL, which COALESCE replaces with the stored currency;
    // ModelVersion is not in the SET list.
    const int n = db.exec(
        QStringLiteral("UPDATE QuoteModel SET ModelName=:name, ModelDescription=:description, "
                       "ModelCurrency=COALESCE(:currency, ModelCurrency) WHERE ModelID=:id"),
        {{QStringLiteral("name"), name}, {QStringLiteral("description"), description},
         {QStringLiteral("currency"), currency.isNull() ? QVariant() : QVariant(currency)},
         {QStringLiteral("id"), id}});
    // Zero rows changed means the id is gone; commit is then never reached.
    requireOneRowChanged(n, StaleWrite::Subject::QuoteModel, shownName, name);
    tr.commit();
}

const QStringList &currencyCodes()
{
    // Split once on single spaces, keeping the order as written.
    static const QStringList codes = QStringLiteral(
        "EUR USD AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BOV "
        "BRL BSD BTN BWP BYN BZD CAD CDF CHE CHF CHW CLF CLP CNY COP COU CRC CUP CVE CZK DJF DKK "
        "DOP DZD EGP ERN ETB FJD FKP GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL HTG HUF IDR ILS INR "
        "IQD IRR ISK JMD JOD JPY KES KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LYD MAD "
        "MDL MGA MKD MMK MNT MOP MRU MUR MVR MWK MXN MXV MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB "
        "PEN PGK PHP PKR PLN PYG QAR RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLE SLL SOS SRD "
        "SSP STN SVC SYP SZL THB TJS TMT TND TOP TRY TTD TWD TZS UAH UGX USN UYI UYU UYW UZS VED "
        "VES VND VUV WST XAF XAG XAU XBA XBB XBC XBD XCD XDR XOF XPD XPF XPT XSU XTS XUA XXX YER "
        "ZAR ZMW ZWL").split(QLatin1Char(' '));
    return codes;
}

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM QuoteModel ORDER BY ModelName ASC"), {}};
}

LookupRows choices(Sql::Connection &db)
{
    return readLookupRows(db, QStringLiteral("SELECT ModelID, ModelName FROM QuoteModel ORDER BY ModelName ASC"));
}

LookupRows choicesWithCurrency(Sql::Connection &db)
{
    return readLookupRows(
        db, QStringLiteral("SELECT ModelID, ModelName, ModelCurrency FROM QuoteModel ORDER BY ModelName ASC"));
}

LookupRows choicesWithVersion(Sql::Connection &db)
{
    // Unlike the other lists, this order ignores letter case.
    return readLookupRows(db, QStringLiteral("SELECT ModelID, ModelName || ' Rev: ' || ModelVersion AS ModelInfo "
                                             "FROM QuoteModel ORDER BY ModelName COLLATE NOCASE ASC"));
}

} // namespace QuoteModels
