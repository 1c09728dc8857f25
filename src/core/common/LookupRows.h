#pragma once
// The rows a look-up list offers: a key and the text shown for it, in query order.

#include <QString>
#include <QVariantMap>
#include <QVector>

namespace Sql {
class Connection;
}

struct LookupRow
{
    qint64 key = -1;
    QString text;
};
using LookupRows = QVector<LookupRow>;

// Reads column 0 as the key (NULL gives -1) and column 1 as the text of every row of `sql`.
LookupRows readLookupRows(Sql::Connection &db, const QString &sql, const QVariantMap &params = {});
