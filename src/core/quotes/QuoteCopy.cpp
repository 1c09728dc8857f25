#include "core/quotes/QuoteCopy.h"

#include "core/quotes/QuoteHeaders.h"

#include <QVariant>
#include <optional>

namespace QuoteCopy {

namespace {

// The source header as stored, under the new name and description and naming `model`.
qint32 insertHeader(Sql::Connection &db, QuoteHeaders::StoredHeader s, const NewHeader &h,
                    const QVariant &model)
{
    s.name = h.name;
    s.description = h.description;
    s.model = model;
    // The lock flag is taken as a Boolean: an empty value is not locked, any other non-zero one is.
    s.locked = s.locked.toBool() ? 1 : 0;
    return QuoteHeaders::insert(db, s);
}

// The lines are written in the source's own row order, so that where two lines share a key the
// same one comes first in the copy as in the source (the generator keeps the first).
void copyLines(Sql::Connection &db, qint32 from, qint32 to)
{
    db.exec(QStringLiteral("INSERT INTO Quote (QuoteSetupID, QuoteLine, QuoteWCID, QuoteCEID, "
                           "QuoteVariable, QuoteVariableName, QuoteVariableValue, QuoteVarType, "
                           "QuoteAdder, QuoteOk, QuoteOrder) "
                           "SELECT :QuoteSetupID, QuoteLine, QuoteWCID, QuoteCEID, QuoteVariable, "
                           "QuoteVariableName, QuoteVariableValue, QuoteVarType, QuoteAdder, QuoteOk, "
                           "QuoteOrder FROM Quote WHERE QuoteSetupID=:Source ORDER BY QuoteID"),
            {{QStringLiteral("QuoteSetupID"), to}, {QStringLiteral("Source"), from}});
}

// The model header, its centres, the cells of those centres and its sum links, under a new key.
// Empty when the model is gone.
std::optional<qint32> copyModel(Sql::Connection &db, const QVariant &source, const QString &prefix)
{
    QString name;
    QVariant description, currency;
    {
        Sql::Statement m = db.prepare(QStringLiteral(
            "SELECT ModelName, ModelDescription, ModelCurrency FROM QuoteModel WHERE ModelID=:ModelID"));
        m.bind(QStringLiteral(":ModelID"), source);
        if (!m.next())
            return std::nullopt;
        name = m.text(0);
        description = m.value(1);
        currency = m.value(2);
    }
    db.exec(QStringLiteral("INSERT INTO QuoteModel (ModelName, ModelDescription, ModelVersion, "
                           "ModelCurrency) VALUES (:ModelName, :ModelDesc, :ModelVer, :ModelCur)"),
            {{QStringLiteral("ModelName"), QString(prefix + name)},
             {QStringLiteral("ModelDesc"), description},
             {QStringLiteral("ModelVer"), 1},
             {QStringLiteral("ModelCur"), currency}});
    const qint32 copy = qint32(db.lastInsertId());
    const QVariantMap keys{{QStringLiteral("ModelID"), copy}, {QStringLiteral("Source"), source}};
    db.exec(QStringLiteral("INSERT INTO QuoteModelSetup (ModelSModelID, ModelSWCID, ModelSWCOrder) "
                           "SELECT :ModelID, ModelSWCID, ModelSWCOrder FROM QuoteModelSetup "
                           "WHERE ModelSModelID=:Source ORDER BY ModelSWCOrder, ModelSID"),
            keys);
    // A cell belongs to the model only through a centre of its structure: cells left behind by
    // a centre that is no longer there stay with the source.
    db.exec(QStringLiteral("INSERT INTO ModelWC (ModelWCModelID, ModelWCWCID, ModelWCCostElement, "
                           "ModelWCFormula, ModelWCOrder, ModelWCisAdder) "
                           "SELECT :ModelID, ModelWCWCID, ModelWCCostElement, ModelWCFormula, "
                           "ModelWCOrder, ModelWCisAdder FROM ModelWC WHERE ModelWCModelID=:Source "
                           "AND ModelWCWCID IN (SELECT ModelSWCID FROM QuoteModelSetup "
                           "WHERE ModelSModelID=:Source) ORDER BY ModelWCID"),
            keys);
    // In row order: where a place has two links, the first one is the sum it shows.
    db.exec(QStringLiteral("INSERT INTO CalcVariable (CalcVarVarID, CalcVarModel, CalcVarWC, CalcVarCE) "
                           "SELECT CalcVarVarID, :ModelID, CalcVarWC, CalcVarCE FROM CalcVariable "
                           "WHERE CalcVarModel=:Source ORDER BY CalcVarID"),
            keys);
    return copy;
}

} // namespace

Result copySameModel(Sql::Connection &db, qint32 sourceID, const NewHeader &header)
{
    Sql::Transaction tr(db);
    const std::optional<QuoteHeaders::StoredHeader> s = QuoteHeaders::read(db, sourceID);
    if (!s)
        return {};
    const qint32 id = insertHeader(db, *s, header, s->model);
    copyLines(db, sourceID, id);
    tr.commit();
    return {Outcome::Copied, id, s->model.isNull() ? -1 : s->model.toInt()};
}

Result copyNewModel(Sql::Connection &db, qint32 sourceID, const NewHeader &header,
                    const QString &prefix)
{
    Sql::Transaction tr(db);
    const std::optional<QuoteHeaders::StoredHeader> s = QuoteHeaders::read(db, sourceID);
    if (!s)
        return {};
    const std::optional<qint32> model = copyModel(db, s->model, prefix);
    if (!model)
        return {Outcome::ModelMissing};
    const qint32 id = insertHeader(db, *s, header, *model);
    copyLines(db, sourceID, id);
    tr.commit();
    return {Outcome::Copied, id, *model};
}

} // namespace QuoteCopy
