/*
 * Runs the set query on the model's connection, copies every result row into memory as a list of
 * variants, and serves those rows to views as text. run() is the one place the rows change:
 * setQuery stores a new query before calling it, reload reuses the stored one, and both work
 * inside a model reset. m_fields holds the statement's column names and drives every lookup by
 * field name. m_columns, once set, picks and titles the view columns, and displayText turns a
 * value into text through a per-field function or the number module.
 */
#include "core/common/QueryModel.h"

#include "core/common/Numbers.h"

QueryModel::QueryModel(Sql::Database db, QObject *parent)
    : QAbstractTableModel(parent)
    , m_db(std::move(db))
{
}

void QueryModel::setColumns(const QVector<Column> &columns)
{
    // The reset is needed because setting columns can change the column count and the headers
    // views already hold.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

QString QueryModel::columnField(int column) const
{
    // With explicit columns the view column indexes m_columns; otherwise it indexes the query's
    // own fields, where QStringList::value gives an empty string when out of range.
    if (!m_columns.isEmpty())
        return column >= 0 && column < m_columns.size() ? m_columns.at(column).field : QString();
    return m_fields.value(column);
}

void QueryModel::setQuery(const Sql::Query &query)
{
    m_query = query;
    run();
}

void QueryModel::reload() { run(); }

void QueryModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void QueryModel::run()
{
    beginResetModel();
    m_rows.clear();
    // The guard ends the reset on every exit, including the early return and an Sql::Error thrown
    // by prepare, bind or next, so a view is never left inside a begun reset.
    struct EndReset
    {
        QueryModel *m;
        ~EndReset() { m->endResetModel(); }
    } endReset{this};

    if (m_query.isEmpty())
        return;
    Sql::Statement st = m_db->prepare(m_query.sql);
    st.bindAll(m_query.params);
    const int n = st.columnCount();
    QStringList fields;
    for (int i = 0; i < n; ++i)
        fields.append(st.columnName(i));
    m_fields = fields;
    // Rows are gathered locally and moved in only after the last one is read, so a throw mid-read
    // leaves m_rows empty as cleared above.
    QVector<QVariantList> rows;
    while (st.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.value(i));
        rows.append(std::move(row));
    }
    m_rows = std::move(rows);
}

void QueryModel::setDisplay(const QString &field, std::function<QString(const QVariant &)> fn)
{
    beginResetModel();
    m_display.insert(field, std::move(fn));
    endResetModel();
}

QVariant QueryModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant QueryModel::value(int row, int fieldIndex) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_rows.at(row).value(fieldIndex);
}

QVariantList QueryModel::rowValues(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QVariantList();
}

qint64 QueryModel::key(int row) const
{
    // An unset or unknown key field gives fieldIndex -1, which value() turns into an invalid
    // variant, so that case also yields -1.
    const QVariant v = value(row, m_keyField);
    return v.isNull() || !v.isValid() ? -1 : v.toLongLong();
}

int QueryModel::rowOfKey(qint64 key) const
{
    const int idx = fieldIndex(m_keyField);
    if (idx < 0)
        return -1;
    // A linear scan in which the first row with an equal non-NULL key wins.
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant &v = m_rows.at(r).at(idx);
        if (!v.isNull() && v.toLongLong() == key)
            return r;
    }
    return -1;
}

QString QueryModel::displayText(int row, int column) const
{
    const QString field = columnField(column);
    const QVariant v = value(row, field);
    // A display function for the field takes precedence over the NULL check, so it also receives
    // null or invalid values.
    if (const auto it = m_display.constFind(field); it != m_display.cend())
        return it.value()(v);
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        // Integers are passed through double and the 15-significant-digit general format, so 42
        // shows as "42".
        return Numbers::general(double(v.toLongLong()));
    case QMetaType::Double:
        return Numbers::general(v.toDouble());
    default:
        return v.toString();
    }
}

int QueryModel::viewColumnCount() const
{
    return m_columns.isEmpty() ? int(m_fields.size()) : int(m_columns.size());
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : viewColumnCount();
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= viewColumnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Alignment comes only from explicit columns; with the query's own fields the view uses
        // its default.
        if (!m_columns.isEmpty())
            return QVariant::fromValue(m_columns.at(index.column()).alignment);
        return {};
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= viewColumnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_columns.isEmpty() ? m_fields.at(section) : m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags QueryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
