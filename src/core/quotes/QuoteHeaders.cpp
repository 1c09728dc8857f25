#include "core/quotes/QuoteHeaders.h"

#include "core/common/Failure.h"
#include "core/model/buildquote.h"

namespace QuoteHeaders {

namespace {

// Writes the header in the caller's transaction; returns its key.
qint32 write(Sql::Connection &db, qint32 id, const Header &h)
{
    const bool update = id != -1;
    Sql::Statement st = db.prepare(
        update ? QStringLiteral("UPDATE QuoteSetup SET QS_Name=:Name, QS_Description=:Description, "
                                "QS_Date=:Date, QS_Model=:Model, QS_Package=:Package, "
                                "QS_Currency=:Currency WHERE QS_ID=:QSID")
               : QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Date, QS_Model, "
                                "QS_Package, QS_Currency) VALUES (:Name, :Description, :Date, "
                                ":Model, :Package, :Currency)"));
    st.bind(QStringLiteral(":Name"), h.name);
    st.bind(QStringLiteral(":Description"), h.description);
    st.bind(QStringLiteral(":Date"), h.date);
    st.bind(QStringLiteral(":Model"), h.model);
    st.bind(QStringLiteral(":Package"), h.package);
    st.bind(QStringLiteral(":Currency"), QString(QLatin1String("")));
    if (update)
        st.bind(QStringLiteral(":QSID"), id);
    st.run();
    // An update that finds no header must not pass for a saved one: the lines generated next
    // would belong to no header.
    if (update && db.changes() != 1)
        throw Failure(QStringLiteral("The quote header no longer exists."));
    return update ? id : qint32(db.lastInsertId());
}

} // namespace

std::optional<Header> load(Sql::Connection &db, qint32 id)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QS_Name, QS_Description, QS_Model, QS_Package, QS_Date FROM QuoteSetup WHERE QS_ID=:QSID"));
    st.bind(QStringLiteral(":QSID"), id);
    if (!st.next())
        return std::nullopt;
    return Header{st.text(0), st.text(1), st.text(4), qint32(st.integer(2)),
                  st.isNull(3) ? -1 : qint32(st.integer(3))};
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
