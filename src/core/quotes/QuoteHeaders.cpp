#include "core/quotes/QuoteHeaders.h"

#include "core/app/Failure.h"
#include "core/model/buildquote.h"

#include <algorithm>

namespace QuoteHeaders {

namespace {

using Subject = StaleWrite::Subject;
using Cause = StaleWrite::Cause;

bool stored(Sql::Connection &db, const QString &sql, qint64 key)
{
    return db.scalar(sql, {{QStringLiteral("Key"), key}}).isValid();
}

// What a header write takes from the window, checked in the write's own transaction: another
// copy of the program may have changed any of it since the window read it.
void requireAsShown(Sql::Connection &db, qint32 id, const Header &h, const Shown &shown)
{
    if (id != -1) {
        const QString name = shown.header ? shown.header->name : h.name;
        const std::optional<Header> now = load(db, id);
        if (!now)
            throw StaleWrite(Subject::Quote, Cause::Gone, name);
        // Stored over unseen, the other window's change would be lost without a word.
        if (shown.header && *now != *shown.header)
            throw StaleWrite(Subject::Quote, Cause::Changed, name, now->name);
    }
    // A header naming a model or a package that is gone shows in no list, no bulk edit and no
    // scenario.
    if (h.model != -1
        && !stored(db, QStringLiteral("SELECT 1 FROM QuoteModel WHERE ModelID=:Key"), h.model))
        throw StaleWrite(Subject::HeaderModel, Cause::Gone, shown.modelName);
    if (h.package != -1
        && !stored(db, QStringLiteral("SELECT 1 FROM Package WHERE Pack_ID=:Key"), h.package))
        throw StaleWrite(Subject::HeaderPackage, Cause::Gone, shown.packageName);
}

// Writes the header in the caller's transaction; returns its key.
qint32 write(Sql::Connection &db, qint32 id, const Header &h, const Shown &shown)
{
    requireAsShown(db, id, h, shown);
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
    requireOneRowChanged(changed, Subject::Quote, shown.header ? shown.header->name : h.name);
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

void save(Sql::Connection &db, qint32 &id, const Header &header, const Shown &shown)
{
    Sql::Transaction tr(db);
    const qint32 newId = write(db, id, header, shown);
    tr.commit();
    id = newId;
}

bool createQuote(Sql::Connection &db, qint32 &id, const Header &header, qint32 modelId,
                 const Shown &shown)
{
    Sql::Transaction tr(db);
    const qint32 newId = write(db, id, header, shown);
    // The model was checked when it was chosen; it may have been changed since. One that has no
    // cell at all yields no line and keeps the header alone, as the window then says.
    TQuoteCreatorCache model(db);
    TQuoteCreator creator(db, &model);
    creator.Init(modelId);
    if (!creator.checkQuoteModel()
        && std::any_of(creator.ErrorList.cbegin(), creator.ErrorList.cend(),
                       [](const TQuoteErrorList &e) { return e.CEID != 0; }))
        throw StaleWrite(Subject::HeaderModel, Cause::Incomplete, shown.modelName);
    const bool written = creator.SaveQuoteVariables(newId, modelId);
    tr.commit();
    id = newId;
    return written;
}

bool allStored(Sql::Connection &db, const TIntArray &ids)
{
    Sql::Statement st = db.prepare(QStringLiteral("SELECT 1 FROM QuoteSetup WHERE QS_ID=:QSID"));
    for (const qint32 id : ids) {
        st.reset();
        st.bind(QStringLiteral(":QSID"), id);
        if (!st.next())
            return false;
    }
    return true;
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
