#include "core/quotes/VolumeScenarios.h"

#include "core/app/Failure.h"
#include "core/app/Sql.h"

#include <algorithm>

namespace VolumeScenarios {

QVector<ScenarioQuote> quotesOfScenario(Sql::Connection &db, qint32 volumeId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VQ_QuoteSetupID AS QuoteID, VQ_QuoteVolume AS Volume FROM VolumeQuotes "
        "WHERE VQ_VolumeID=:VolID ORDER BY VQ_QuoteOrder, VQ_ID"));
    st.bind(QStringLiteral(":VolID"), volumeId);
    QVector<ScenarioQuote> quotes;
    while (st.next())
        quotes.append({qint32(st.integer(0)), st.real(1)});
    return quotes;
}

namespace {

const QString VolID = QStringLiteral(":VolID");
const QString Order = QStringLiteral(":Order");

// Column 0 is the quote's key; volumeColumn -1: the list has no volumes.
QVector<TQuotesData> readQuotes(Sql::Statement &st, int nameColumn, int volumeColumn)
{
    QVector<TQuotesData> quotes;
    while (st.next()) {
        TQuotesData q;
        q.QuoteSetupID = qint32(st.integer(0));
        q.QuoteName = st.text(nameColumn);
        if (volumeColumn >= 0)
            q.Volume = st.real(volumeColumn);
        quotes.append(q);
    }
    return quotes;
}

} // namespace

QVector<Scenario> scenariosOfPackage(Sql::Connection &db, qint32 packageId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT VolumeID, VolumeName, VolumeGenVolume FROM Volumes WHERE VolumePackage=:Package "
        "ORDER BY VolumeOrder, VolumeID"));
    st.bind(QStringLiteral(":Package"), packageId);
    QVector<Scenario> scenarios;
    while (st.next())
        scenarios.append({qint32(st.integer(0)), st.text(1), st.real(2)});
    return scenarios;
}

// Both lists are found by the scenario's key, as every write addresses it: a gap or a repeat in
// the scenarios' positions can then never show or edit another scenario's quotes. The quotes
// not yet held are offered (and "Add All" stores them) in the order they were created, said
// in the SQL so that no index the file carries can change it.
QVector<TQuotesData> quotesNotInScenario(Sql::Connection &db, qint32 packageId, qint32 volumeId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QS_ID, QS_Name || ' : ' || QS_Description as QuoteName FROM QuoteSetup "
        "WHERE QS_ID NOT IN (SELECT VQ_QuoteSetupID as ID FROM VolumeQuotes WHERE VQ_VolumeID=:VolID) "
        "AND QS_Package=:Package ORDER BY QS_ID"));
    st.bind(VolID, volumeId).bind(QStringLiteral(":Package"), packageId);
    return readQuotes(st, 1, -1);
}

QVector<TQuotesData> quotesInScenario(Sql::Connection &db, qint32 volumeId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QS_ID, VQ_QuoteVolume, QS_Name || ' : ' || QS_Description as QuoteName FROM QuoteSetup "
        "LEFT JOIN VolumeQuotes ON VQ_QuoteSetupID=QS_ID WHERE VQ_VolumeID=:VolID "
        "ORDER BY VQ_QuoteOrder ASC, VQ_ID"));
    st.bind(VolID, volumeId);
    return readQuotes(st, 2, 1);
}

qint32 maxQuoteOrder(Sql::Connection &db, qint32 volumeId)
{
    return db.scalar(QStringLiteral("SELECT ifnull(Max(VQ_QuoteOrder),-1) as MaxOrder FROM VolumeQuotes "
                                    "WHERE VQ_VolumeID=:VolID"),
                     {{VolID, volumeId}})
        .toInt();
}

namespace {

using Subject = StaleWrite::Subject;
using Cause = StaleWrite::Cause;

// The package of the scenario; refused when the scenario is no longer stored.
qint32 requireScenario(Sql::Connection &db, const ScenarioRef &scenario)
{
    const QVariant package = db.scalar(QStringLiteral("SELECT VolumePackage FROM Volumes WHERE VolumeID=:VolID"),
                                       {{VolID, scenario.VolumeID}});
    if (package.isNull())
        throw StaleWrite(Subject::Scenario, Cause::Gone, scenario.VolumeName);
    return package.toInt();
}

QString quoteName(Sql::Connection &db, qint32 quoteId)
{
    return db.scalar(QStringLiteral("SELECT QS_Name || ' : ' || QS_Description FROM QuoteSetup WHERE QS_ID=:SetupID"),
                     {{QStringLiteral(":SetupID"), quoteId}})
        .toString();
}

// Where the scenario holds the quote now. When it holds it no more, the refusal says whether
// the scenario or the quote's row went.
qint32 storedQuoteOrder(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId)
{
    const QVariant order = db.scalar(QStringLiteral("SELECT VQ_QuoteOrder FROM VolumeQuotes WHERE VQ_VolumeID=:VolID "
                                                    "AND VQ_QuoteSetupID=:SetupID ORDER BY VQ_QuoteOrder, VQ_ID"),
                                     {{VolID, scenario.VolumeID}, {QStringLiteral(":SetupID"), quoteId}});
    if (order.isNull()) {
        requireScenario(db, scenario);
        throw StaleWrite(Subject::ScenarioQuote, Cause::Gone, quoteName(db, quoteId));
    }
    return order.toInt();
}

QVector<qint32> storedScenarioIds(Sql::Connection &db, qint32 packageId)
{
    QVector<qint32> ids;
    for (const Scenario &s : scenariosOfPackage(db, packageId))
        ids << s.VolumeID;
    return ids;
}

// Gives every scenario its position in `volumeIdsInOrder` as its order.
void storeScenarioOrders(Sql::Connection &db, const QVector<qint32> &volumeIdsInOrder)
{
    Sql::Statement st = db.prepare(QStringLiteral("UPDATE Volumes SET VolumeOrder=:Order WHERE VolumeID=:VolID"));
    for (qint32 i = 0; i < volumeIdsInOrder.size(); ++i) {
        st.bind(Order, i).bind(VolID, volumeIdsInOrder.at(i));
        st.run();
    }
}

} // namespace

qint32 createScenario(Sql::Connection &db, const QString &name, qint32 packageId, double genVolume,
                      qint32 order)
{
    Sql::Transaction t(db);
    if (db.scalar(QStringLiteral("SELECT 1 FROM Package WHERE Pack_ID=:Package"), {{QStringLiteral(":Package"), packageId}})
            .isNull())
        throw StaleWrite(Subject::Scenario, Cause::ParentGone, name);
    // The new tab goes after the last one shown: another copy that added or deleted a scenario
    // meanwhile would leave the orders with a repeat or a gap.
    const QVector<QVariantList> end =
        db.rows(QStringLiteral("SELECT COUNT(*), ifnull(MAX(VolumeOrder),-1) FROM Volumes WHERE VolumePackage=:Package"),
                {{QStringLiteral(":Package"), packageId}});
    if (end.at(0).at(0).toInt() != order || end.at(0).at(1).toInt() >= order)
        throw StaleWrite(Subject::PackageScenarios, Cause::Changed, name);
    db.exec(QStringLiteral("INSERT INTO Volumes (VolumeName, VolumePackage, VolumeGenVolume, VolumeOrder) "
                           "VALUES (:Name, :Package, :Volume, :Order)"),
            {{QStringLiteral(":Name"), name},
             {QStringLiteral(":Package"), packageId},
             {QStringLiteral(":Volume"), genVolume},
             {Order, order}});
    const qint32 id = qint32(db.lastInsertId());
    t.commit();
    return id;
}

void updateScenario(Sql::Connection &db, const ScenarioRef &scenario, const QString &name, double genVolume)
{
    Sql::Transaction t(db);
    requireOneRowChanged(
        db.exec(QStringLiteral("UPDATE Volumes SET VolumeName=:Name, VolumeGenVolume=:Volume WHERE VolumeID=:VolID"),
                {{QStringLiteral(":Name"), name}, {QStringLiteral(":Volume"), genVolume}, {VolID, scenario.VolumeID}}),
        Subject::Scenario, scenario.VolumeName);
    t.commit();
}

void moveScenario(Sql::Connection &db, qint32 packageId, const QVector<qint32> &shownInOrder, int from, int to)
{
    Sql::Transaction t(db);
    if (storedScenarioIds(db, packageId) != shownInOrder)
        throw StaleWrite(Subject::PackageScenarios, Cause::Changed);
    QVector<qint32> ids = shownInOrder;
    if (from >= 0 && from < ids.size() && to >= 0 && to < ids.size())
        ids.move(from, to);
    storeScenarioOrders(db, ids);
    t.commit();
}

void deleteScenario(Sql::Connection &db, const ScenarioRef &scenario)
{
    Sql::Transaction t(db);
    const qint32 package = requireScenario(db, scenario);
    const QVariantMap p{{VolID, scenario.VolumeID}};
    db.exec(QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:VolID"), p);
    db.exec(QStringLiteral("DELETE FROM Volumes WHERE VolumeID=:VolID"), p);
    // The others keep their order as stored, which may be newer than the tabs that asked.
    storeScenarioOrders(db, storedScenarioIds(db, package));
    t.commit();
}

void addQuotes(Sql::Connection &db, const ScenarioRef &scenario, const QVector<qint32> &quoteIds, double volume)
{
    Sql::Transaction t(db);
    const qint32 package = requireScenario(db, scenario);
    Sql::Statement where = db.prepare(QStringLiteral(
        "SELECT QS_Package=:Package, EXISTS (SELECT 1 FROM VolumeQuotes WHERE VQ_VolumeID=:VolID "
        "AND VQ_QuoteSetupID=QS_ID) FROM QuoteSetup WHERE QS_ID=:SetupID"));
    where.bind(QStringLiteral(":Package"), package).bind(VolID, scenario.VolumeID);
    // The end of the list is read once; each quote then goes one place further.
    qint32 order = maxQuoteOrder(db, scenario.VolumeID);
    Sql::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID, VQ_QuoteVolume) "
        "VALUES (:VolID, :VolOrder, :SetupID, :Volume)"));
    st.bind(VolID, scenario.VolumeID).bind(QStringLiteral(":Volume"), volume);
    for (const qint32 id : quoteIds) {
        where.bind(QStringLiteral(":SetupID"), id);
        const bool inPackage = where.next() && where.integer(0) != 0;
        const bool already = inPackage && where.integer(1) != 0;
        where.reset();
        if (!inPackage)
            throw StaleWrite(Subject::Quote, Cause::Gone, quoteName(db, id));
        // Also a quote given twice in one call: the second finds the first.
        if (already)
            throw StaleWrite(Subject::ScenarioQuote, Cause::AlreadyThere, quoteName(db, id));
        st.bind(QStringLiteral(":VolOrder"), ++order).bind(QStringLiteral(":SetupID"), id);
        st.run();
    }
    t.commit();
}

void removeQuote(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId)
{
    Sql::Transaction t(db);
    // The gap is closed where the quote is now, not where a window last saw it.
    const qint32 order = storedQuoteOrder(db, scenario, quoteId);
    db.exec(QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_QuoteSetupID=:SetupID AND VQ_VolumeID=:Volume"),
            {{QStringLiteral(":SetupID"), quoteId}, {QStringLiteral(":Volume"), scenario.VolumeID}});
    db.exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder-1 WHERE VQ_VolumeID=:Volume "
                           "AND VQ_QuoteOrder>:Seq"),
            {{QStringLiteral(":Volume"), scenario.VolumeID}, {QStringLiteral(":Seq"), order}});
    t.commit();
}

void removeAllQuotes(Sql::Connection &db, const ScenarioRef &scenario, const QVector<qint32> &shownQuoteIds)
{
    Sql::Transaction t(db);
    requireScenario(db, scenario);
    // A quote added meanwhile by another copy, with its volume, is not removed unseen.
    QVector<qint32> held;
    for (const ScenarioQuote &q : quotesOfScenario(db, scenario.VolumeID))
        held << q.QuoteID;
    QVector<qint32> shown = shownQuoteIds;
    std::sort(held.begin(), held.end());
    std::sort(shown.begin(), shown.end());
    if (held != shown)
        throw StaleWrite(Subject::Scenario, Cause::Changed, scenario.VolumeName);
    db.exec(QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:VolumeID"),
            {{QStringLiteral(":VolumeID"), scenario.VolumeID}});
    t.commit();
}

void setQuoteVolume(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId, double volume)
{
    Sql::Transaction t(db);
    // By the quote it was typed for: another copy may have moved it meanwhile.
    const qint32 order = storedQuoteOrder(db, scenario, quoteId);
    requireOneRowChanged(db.exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteVolume=:Volume WHERE VQ_VolumeID=:VolID "
                                                "AND VQ_QuoteOrder=:Order AND VQ_QuoteSetupID=:SetupID"),
                                 {{QStringLiteral(":Volume"), volume},
                                  {VolID, scenario.VolumeID},
                                  {Order, order},
                                  {QStringLiteral(":SetupID"), quoteId}}),
                         Subject::ScenarioQuote, quoteName(db, quoteId));
    t.commit();
}

qint32 moveQuote(Sql::Connection &db, const ScenarioRef &scenario, qint32 quoteId, qint32 order, Move move)
{
    Sql::Transaction t(db);
    const qint32 volumeId = scenario.VolumeID;
    // The statements below move whatever is at `order`: it must be the quote the user chose.
    if (storedQuoteOrder(db, scenario, quoteId) != order)
        throw StaleWrite(Subject::ScenarioQuote, Cause::Moved, quoteName(db, quoteId));
    const qint32 last = maxQuoteOrder(db, volumeId);
    // The quote is parked at -1 while the others make room, then put down at its new place.
    // (Moving to the top, the parked quote is counted among those before it and so lands on 0.)
    struct Step
    {
        QString shift;
        QString putDown;
        qint32 shiftOrder;
        qint32 target;
    };
    Step s;
    switch (move) {
    case Move::ToTop:
        s = {QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder+1 WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder<:Order"),
             QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=0 WHERE VQ_VolumeID=:VolID AND VQ_QuoteOrder=-1"),
             order, 0};
        break;
    case Move::Up:
        if (order < 1)
            return order;
        s = {QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder+1 WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder=:Order"),
             QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=:Order WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder=-1"),
             order - 1, order - 1};
        break;
    case Move::Down:
        if (order >= last)
            return order;
        s = {QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder-1 WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder=:Order"),
             QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=:Order WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder=-1"),
             order + 1, order + 1};
        break;
    case Move::ToBottom:
        s = {QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder-1 WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder>:Order"),
             QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=:MaxRow WHERE VQ_VolumeID=:VolID "
                            "AND VQ_QuoteOrder=-1"),
             order, last};
        break;
    }
    db.exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=-1 WHERE VQ_VolumeID=:VolID AND VQ_QuoteOrder=:Order"),
            {{VolID, volumeId}, {Order, order}});
    db.exec(s.shift, {{VolID, volumeId}, {Order, s.shiftOrder}});
    if (move == Move::ToTop)
        db.exec(s.putDown, {{VolID, volumeId}});
    else
        db.exec(s.putDown, {{VolID, volumeId}, {move == Move::ToBottom ? QStringLiteral(":MaxRow") : Order, s.target}});
    t.commit();
    return s.target;
}

} // namespace VolumeScenarios
