#pragma once
// Quote headers (table QuoteSetup): reading and writing one header, creating a quote (the
// header and its generated lines as one unit), and the lists that show them.

#include "core/app/Sql.h"
#include "core/app/TIntArray.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace QuoteHeaders {

// What the header window edits. The currency is always stored empty (the quote windows take
// it from the model); QS_Locked stays NULL in a new header and is never changed.
struct Header
{
    QString name;
    QString description;
    QString date; // "yyyy-mm-dd"
    qint32 model = -1;
    qint32 package = -1; // -1: no package

    friend bool operator==(const Header &, const Header &) = default;
};

// The header row `id`; none when it is gone.
std::optional<Header> load(Sql::Connection &db, qint32 id);

// A header row as stored, each column as SQLite holds it (NULL stays NULL): what the header
// window and the quote copy read and insert. The window's columns are not typed further here, so
// that a copy takes over exactly what the source holds.
struct StoredHeader
{
    QVariant name;
    QVariant description;
    QVariant model;
    QVariant date;
    QVariant package;
    QVariant currency;
    QVariant locked;
};

// The header row `id` as stored; none when it is gone.
std::optional<StoredHeader> read(Sql::Connection &db, qint32 id);

// Inserts `row` in the caller's transaction and returns the new key.
qint32 insert(Sql::Connection &db, const StoredHeader &row);

// What the header window showed when the user began: the header as it loaded it or stored it
// last (none for a quote not yet saved), and the names its lists showed for the chosen model and
// package, which a refusal names.
struct Shown
{
    std::optional<Header> header;
    QString modelName;
    QString packageName;
};

// Inserts the header (id -1; `id` then becomes the new key) or updates row `id`, after checking
// in the same transaction what the window took for granted: the chosen model and package are
// still stored, and the header is still there and as `shown` holds it (when it holds one). A
// fact that no longer holds is a StaleWrite (Quote, HeaderModel or HeaderPackage), and nothing
// is written. On any error `id` keeps its value.
void save(Sql::Connection &db, qint32 &id, const Header &header, const Shown &shown = {});

// "Create Quote": saves the header as save() does and generates its lines from `modelId`, in
// one transaction. True when lines were written; false when the model yields no cell, and then
// the header alone is kept. A model that has cells but is no longer complete (changed in another
// window since it was checked) is refused (StaleWrite HeaderModel/Incomplete): its quote would
// have lines that cannot be calculated. On any error neither is kept: a new header is not left
// behind, an existing one keeps its previous values, and `id` keeps its value.
bool createQuote(Sql::Connection &db, qint32 &id, const Header &header, qint32 modelId,
                 const Shown &shown = {});

// True when every header of `ids` is stored.
bool allStored(Sql::Connection &db, const TIntArray &ids);

// True when at least one quote line belongs to the header.
bool hasLines(Sql::Connection &db, qint32 id);

// The quote selection's list: every header by name.
Sql::Query listQuery();

} // namespace QuoteHeaders
