#pragma once
// Quote model headers (table QuoteModel): versions of a name, the currency list and the in-use
// test of their editor. The versions of a model are the rows sharing one exact name.

#include <QString>
#include <QStringList>

namespace QuoteModels {

// True when a row has exactly `name`; `version` receives the number a new row of this name
// takes: the highest existing one + 1, or 1 for a new name.
bool isNameExists(const QString &name, int &version);
// A model with a centre in its structure or with a quote header is in use.
bool isModelUsed(qint64 id);
qint64 insert(const QString &name, const QString &description, int version, const QString &currency);
// The version never changes here. A null `currency` keeps the stored one.
void update(qint64 id, const QString &name, const QString &description, const QString &currency);
// Deletes the header row only.
void remove(qint64 id);

// The 179 ISO 4217 codes offered: "EUR", "USD", then the rest alphabetically.
const QStringList &currencyCodes();

} // namespace QuoteModels
