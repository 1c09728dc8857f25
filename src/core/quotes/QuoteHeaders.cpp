#include "core/quotes/QuoteHeaders.h"

#include "core/app/Failure.h"
#include "core/model/buildquote.h"

namespace QuoteHeaders {

namespace {

// Writes the header in the caller's transaction; returns its key.
qint32 write(Sql::Connection &db, qint32 id, const Header &h)
{
    // The currency is stored as the empty text, not NULL; the lock flag stays NULL in a new row.
    const QString noCurrency(QLatin1String(""));
    if (id == -1)
        return insert(db, {.name = h.name,
                           .description = h.description,
                           .model = h.model,
                           .date = h.date,
                           .package = h.package,
                           .currency = noCurrency,
                           .locked = QVariant()});
    const int changed = db.exec(
        QStringLiteral("UPDATE QuoteSetup SET QS_Name=:Name, QS_Description=:Description, "
                       "QS_Date=:Date, QS_Model=:Model, QS_Package=:Package, "
                       "QS_Currency=:Currency WHERE QS_ID=:QSID"),
        {{QStringLiteral("Name"), h.name},
         {QStringLiteral("Description"), h.description},
         {QStringLiteral("Date"), h.date},
         {QStringLiteral("Model"), h.model},
         {QStringLiteral("Package"), h.package},
         {QStringLiteral("Currency"), noCurrency},
         {QStringLiteral("QSID"), id}});
    // An update that finds no header must not pass for a saved one: the lines generated next
    // would belong to no header.
    if (changed != 1)
        throw Failure(QStringLiteral("The quote header no longer exists."));
    return id;
}

} // namespace

std::optional<Header> load(Sql::Connection &db, qint32 id)
{
    const std::optional<StoredHeader> row = read(db, id);
    if (!row)
        return std::nullopt;
    return Header{row->name.toString(), row->description.toString(), row->date.toString(),
                  row->model.toInt(), row->package.isNull() ? -1 : row->package.toInt()};
}

std::optional<StoredHeader> read(Sql::Connection &db, qint32 id)
{
    Sql::Statement st = db.prepare(QStringLiteral("SELECT * FROM QuoteSetup WHERE QS_ID=:QSID"));
    st.bind(QStringLiteral(":QSID"), id);
    if (!st.next())
        return std::nullopt;
    return StoredHeader{.name = st.value(QStringLiteral("QS_Name")),
                        .description = st.value(QStringLiteral("QS_Description")),
                        .model = st.value(QStringLiteral("QS_Model")),
                        .date = st.value(QStringLiteral("QS_Date")),
                        .package = st.value(QStringLiteral("QS_Package")),
                        .currency = st.value(QStringLiteral("QS_Currency")),
                        .locked = st.value(QStringLiteral("QS_Locked"))};
}

qint32 insert(Sql::Connection &db, const StoredHeader &row)
{
    db.exec(QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Model, QS_Date, "
                           "QS_Package, QS_Currency, QS_Locked) VALUES (:QSName, :QSDesc, :QSModel, "
                           ":QSDate, :QSPackage, :QSCurrency, :QSLocked)"),
            {{QStringLiteral("QSName"), row.name},
             {QStringLiteral("QSDesc"), row.description},
             {QStringLiteral("QSModel"), row.model},
             {QStringLiteral("QSDate"), row.date},
             {QStringLiteral("QSPackage"), row.package},
             {QStringLiteral("QSCurrency"), row.currency},
             {QStringLiteral("QSLocked"), row.locked}});
    return qint32(db.lastInsertId());
}

void save(Sql::Connection &db, qint32 &id, const Header &header)
{
    Sql::Transaction tr(db);
    const qint32 newId = write(db, id, header);
    tr.commit();
    id = newId;
}

bool createQuote(Sql::Connection &db, qint32 &id, const Header &header, qint32 modelId)
{
    Sql::Transaction tr(db);
    const qint32 newId = write(db, id, header);
    TQuoteCreator creator(db);
    creator.Init(modelId);
    const bool written = creator.SaveQuoteVariables(newId, modelId);
    tr.commit();
    id = newId;
    return written;
}

bool hasLines(Sql::Connection &db, qint32 id)
{
    return db.scalar(QStringLiteral("SELECT QuoteID FROM Quote WHERE QuoteSetupID=:QSID LIMIT 1"),
                     {{QStringLiteral("QSID"), id}})
        .isValid();
}

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM QuoteSetup ORDER BY QS_Name ASC"), {}};
}

} // namespace QuoteHeaders
