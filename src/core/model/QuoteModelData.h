#pragma once
// Quote model headers (table QuoteModel): versions of a name, the currency list, the in-use
// tests and the lists that offer them. The versions of a model are the rows sharing one exact
// name.

#include "core/common/LookupRows.h"
#include "core/model/NamedRows.h"

#include <QString>
#include <QStringList>

namespace QuoteModels {

const NamedRows::Table &table();
// What refers to a model: its structure or a quote header.
const QVector<NamedRows::Reference> &references();

// True when a row has exactly `name`; `version` receives the number a new row of this name
// takes: the highest existing one + 1, or 1 for a new name.
bool isNameExists(Sql::Connection &db, const QString &name, int &version);
// A model with a centre in its structure or with a quote header is in use.
bool isModelUsed(Sql::Connection &db, qint64 id);
// Adds version `version` of `name`, which must still be the next version of that name as stored
// now: a version added meanwhile (or one deleted, so that the number is no longer next) is
// refused with StaleWrite and nothing is written.
qint64 insert(Sql::Connection &db, const QString &name, const QString &description, int version,
              const QString &currency);
// Writes the row the window showed as `shownName`. The version never changes here. A null
// `currency` keeps the stored one. A row that is gone is refused (StaleWrite).
void update(Sql::Connection &db, qint64 id, const QString &shownName, const QString &name,
            const QString &description, const QString &currency);

// The 179 ISO 4217 codes offered: "EUR", "USD", then the rest alphabetically.
const QStringList &currencyCodes();

// The editor's list, by name.
Sql::Query listQuery();
// Every model by name, shown by its name (the formula editor's list).
LookupRows choices(Sql::Connection &db);
// The same list as the quote header reads it, with the currency beside each name.
LookupRows choicesWithCurrency(Sql::Connection &db);
// Every model as "name Rev: version", by name without regard to letter case.
LookupRows choicesWithVersion(Sql::Connection &db);

} // namespace QuoteModels
