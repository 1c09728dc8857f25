#include "core/quotes/VolumeScenarios.h"

#include "core/app/Sql.h"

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
        "ORDER BY VolumeOrder"));
    st.bind(QStringLiteral(":Package"), packageId);
    QVector<Scenario> scenarios;
    while (st.next())
        scenarios.append({qint32(st.integer(0)), st.text(1), st.real(2)});
    return scenarios;
}

// Both lists are found by the scenario's key, as every write addresses it: a gap or a repeat in
// the scenarios' positions can then never show or edit another scenario's quotes.
QVector<TQuotesData> quotesNotInScenario(Sql::Connection &db, qint32 packageId, qint32 volumeId)
{
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QS_ID, QS_Name || ' : ' || QS_Description as QuoteName FROM QuoteSetup "
        "WHERE QS_ID NOT IN (SELECT VQ_QuoteSetupID as ID FROM VolumeQuotes WHERE VQ_VolumeID=:VolID) "
        "AND QS_Package=:Package"));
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

qint32 createScenario(Sql::Connection &db, const QString &name, qint32 packageId, double genVolume,
                      qint32 order)
{
    Sql::Transaction t(db);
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

void updateScenario(Sql::Connection &db, qint32 volumeId, const QString &name, double genVolume)
{
    Sql::Transaction t(db);
    db.exec(QStringLiteral("UPDATE Volumes SET VolumeName=:Name, VolumeGenVolume=:Volume WHERE VolumeID=:VolID"),
            {{QStringLiteral(":Name"), name}, {QStringLiteral(":Volume"), genVolume}, {VolID, volumeId}});
    t.commit();
}

void renumberScenarios(Sql::Connection &db, const QVector<qint32> &volumeIdsInOrder)
{
    Sql::Transaction t(db);
    Sql::Statement st = db.prepare(QStringLiteral("UPDATE Volumes SET VolumeOrder=:Order WHERE VolumeID=:VolID"));
    for (qint32 i = 0; i < volumeIdsInOrder.size(); ++i) {
        st.bind(Order, i).bind(VolID, volumeIdsInOrder.at(i));
        st.run();
    }
    t.commit();
}

void deleteScenario(Sql::Connection &db, qint32 volumeId, const QVector<qint32> &othersInOrder)
{
    Sql::Transaction t(db);
    const QVariantMap p{{VolID, volumeId}};
    db.exec(QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:VolID"), p);
    db.exec(QStringLiteral("DELETE FROM Volumes WHERE VolumeID=:VolID"), p);
    renumberScenarios(db, othersInOrder);
    t.commit();
}

void addQuotes(Sql::Connection &db, qint32 volumeId, const QVector<qint32> &quoteIds, double volume)
{
    Sql::Transaction t(db);
    // The end of the list is read once; each quote then goes one place further.
    qint32 order = maxQuoteOrder(db, volumeId);
    Sql::Statement st = db.prepare(QStringLiteral(
        "INSERT INTO VolumeQuotes (VQ_VolumeID, VQ_QuoteOrder, VQ_QuoteSetupID, VQ_QuoteVolume) "
        "VALUES (:VolID, :VolOrder, :SetupID, :Volume)"));
    st.bind(VolID, volumeId).bind(QStringLiteral(":Volume"), volume);
    for (const qint32 id : quoteIds) {
        st.bind(QStringLiteral(":VolOrder"), ++order).bind(QStringLiteral(":SetupID"), id);
        st.run();
    }
    t.commit();
}

void removeQuote(Sql::Connection &db, qint32 volumeId, qint32 quoteId, qint32 order)
{
    Sql::Transaction t(db);
    const int removed = db.exec(
        QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_QuoteSetupID=:SetupID AND VQ_VolumeID=:Volume"),
        {{QStringLiteral(":SetupID"), quoteId}, {QStringLiteral(":Volume"), volumeId}});
    // Nothing removed, no gap: the later quotes keep their places.
    if (removed > 0)
        db.exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteOrder=VQ_QuoteOrder-1 WHERE VQ_VolumeID=:Volume "
                               "AND VQ_QuoteOrder>:Seq"),
                {{QStringLiteral(":Volume"), volumeId}, {QStringLiteral(":Seq"), order}});
    t.commit();
}

void removeAllQuotes(Sql::Connection &db, qint32 volumeId)
{
    Sql::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM VolumeQuotes WHERE VQ_VolumeID=:VolumeID"),
            {{QStringLiteral(":VolumeID"), volumeId}});
    t.commit();
}

void setQuoteVolume(Sql::Connection &db, qint32 volumeId, qint32 order, double volume)
{
    Sql::Transaction t(db);
    db.exec(QStringLiteral("UPDATE VolumeQuotes SET VQ_QuoteVolume=:Volume WHERE VQ_VolumeID=:VolID "
                           "AND VQ_QuoteOrder=:Order"),
            {{QStringLiteral(":Volume"), volume}, {VolID, volumeId}, {Order, order}});
    t.commit();
}

qint32 moveQuote(Sql::Connection &db, qint32 volumeId, qint32 order, Move move)
{
    Sql::Transaction t(db);
    const qint32 last = maxQuoteOrder(db, volumeId);
    if (order < 0 || order > last)
        return order;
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
