#include "core/quotes/PackageData.h"

#include "core/app/Sql.h"
#include "core/app/Failure.h"
#include "core/model/buildquote.h"

#include <exception>

namespace Packages {

const NamedRows::Table &table()
{
    static const NamedRows::Table t{QStringLiteral("Package"), QStringLiteral("Pack_ID"),
                                    QStringLiteral("Pack_Name"), QStringLiteral("Pack_Description"),
                                    StaleWrite::Subject::Package};
    return t;
}

const QVector<NamedRows::Reference> &references()
{
    static const QVector<NamedRows::Reference> refs{
        {QStringLiteral("QuoteSetup"), QStringLiteral("QS_Package")}};
    return refs;
}

bool isPackageUsed(Sql::Connection &db, qint64 id)
{
    return NamedRows::isReferenced(db, references(), id);
}

Sql::Query listQuery()
{
    return {QStringLiteral("SELECT * FROM Package ORDER BY Pack_Name ASC"), {}};
}

BulkEditQuotes regenerateQuotes(Sql::Connection &db, qint64 packageId, const QString &shownName)
{
    // One transaction around the loop, each generation a savepoint in it: a failing quote is
    // undone alone, and the package is written to the file once rather than once a quote. The
    // quotes share what they read of their models, since nothing changes the models meanwhile.
    // The package and its quotes are read in it too, so the quotes regenerated and handed to the
    // bulk edit are the package's as it is stored, not as another copy of the program left it a
    // moment before.
    Sql::Transaction all(db);
    if (!db.scalar(QStringLiteral("SELECT 1 FROM Package WHERE Pack_ID=:Package"),
                   {{QStringLiteral("Package"), packageId}})
             .isValid())
        throw StaleWrite(StaleWrite::Subject::Package, StaleWrite::Cause::Gone, shownName);
    // The headers in the order they were stored: that is the order of the blocks.
    struct Header
    {
        qint32 id, model;
        QString name;
    };
    QVector<Header> headers;
    {
        Sql::Statement st = db.prepare(QStringLiteral(
            "SELECT QS_ID, QS_Model, QS_Name FROM QuoteSetup WHERE QS_Package=:Package ORDER BY QS_ID"));
        st.bind(QStringLiteral(":Package"), packageId);
        while (st.next())
            headers.append({qint32(st.integer(0)), qint32(st.integer(1)), st.text(2)});
    }

    BulkEditQuotes out;
    std::exception_ptr failure;
    QString failedQuote;
    int regenerated = 0;
    {
        TQuoteCreatorCache models(db);
        for (const Header &h : std::as_const(headers)) {
            out.all.append(h.id);
            try {
                TQuoteCreator creator(db, &models);
                creator.Init(h.model);
                if (!creator.checkQuoteModel()) {
                    out.incomplete.append(h.id);
                    continue;
                }
                creator.SaveQuoteVariables(h.id, h.model);
                ++regenerated;
            } catch (...) {
                failure = std::current_exception();
                failedQuote = h.name;
                break;
            }
        }
    }
    // The quotes done before a failure keep their new lines. When SQLite ended the whole
    // transaction itself (a full disk, an interrupt) or the commit fails, there is nothing left
    // to keep, and the message must not let the user believe otherwise.
    try {
        all.commit();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        QString cause;
        try {
            std::rethrow_exception(failure);
        } catch (const Failure &e) {
            cause = e.message();
        } catch (const std::exception &e) {
            cause = QString::fromLocal8Bit(e.what());
        }
        throw Sql::Error(cause + QStringLiteral("\nNothing was regenerated: every quote of the "
                                                "package keeps the lines it had."));
    }
    if (failure && regenerated > 0) {
        // A full disk is otherwise said to have left the database as it was, which here would
        // hide the quotes that do have their new lines.
        try {
            std::rethrow_exception(failure);
        } catch (const Sql::Error &e) {
            if (!e.isFull())
                throw;
            throw Failure(e.message()
                          + QStringLiteral("\nThe quotes before \"%1\" were regenerated; it and the quotes "
                                           "after it keep the lines they had. Free some space on the disk, "
                                           "then choose the package again.")
                                .arg(failedQuote));
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return out;
}

LookupRows choices(Sql::Connection &db)
{
    return readLookupRows(db, QStringLiteral("SELECT Pack_ID, Pack_Name || ' : ' || Pack_Description as Pack "
                                             "FROM Package ORDER BY Pack ASC"));
}

} // namespace Packages
