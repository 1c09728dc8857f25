#pragma once
// A read-only table model over the result of one SQL query, for every grid that lists a query.
//
//   auto *m = new QueryModel(db, this);
//   m->setKeyField(QStringLiteral("WC_ID"));                  // optional: key(row), rowOfKey()
//   m->setColumns({{QStringLiteral("WC_Name"), QStringLiteral("Calc Center Name")},
//                  {QStringLiteral("WC_Description"), QStringLiteral("Description")}});
//   m->setQuery(WorkCenters::listQuery());                    // runs it
//   view->setModel(m);
//   ... after a write: m->reload();                          // re-runs the current query
//   m->value(row, QStringLiteral("WC_Name")); m->key(row);
//
// The query runs on the connection the model was given; all rows are read into memory, so the
// list shows the state of the moment it was (re)loaded. The query comes from a core function:
// its text is fixed in code and its values are bound parameters. setQuery and reload throw
// Sql::Error; the model is then empty, never half filled.
//
// Without setColumns every column of the query is shown with its name as title. A column may
// name a field the query lacks: it stays empty. Numbers are shown through the number module
// (integers plainly, reals in the general format); setDisplay replaces the text of one field.

#include "core/app/Sql.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

class QueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    };

    explicit QueryModel(Sql::Database db, QObject *parent = nullptr);

    void setColumns(const QVector<Column> &columns);
    const QVector<Column> &columns() const { return m_columns; }
    // The field shown in view column `column`; empty when out of range.
    QString columnField(int column) const;

    void setKeyField(const QString &field) { m_keyField = field; }
    QString keyField() const { return m_keyField; }

    // Replaces the query and runs it.
    void setQuery(const Sql::Query &query);
    const Sql::Query &query() const { return m_query; }
    // Runs the current query again.
    void reload();
    // Empties the list without running anything (the query stays for the next reload).
    void clear();

    // Replaces the display text of one field (e.g. a type number shown as its name).
    void setDisplay(const QString &field, std::function<QString(const QVariant &)> fn);

    // Fields of the query result, in its column order.
    QStringList fields() const { return m_fields; }
    int fieldIndex(const QString &field) const { return m_fields.indexOf(field); }
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int fieldIndex) const;
    QVariantList rowValues(int row) const;
    // The key field's value of `row`, -1 when out of range or NULL.
    qint64 key(int row) const;
    // The row whose key is `key`, -1 when none.
    int rowOfKey(qint64 key) const;
    // The text a cell shows.
    QString displayText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void run();
    int viewColumnCount() const;

    Sql::Database m_db;
    Sql::Query m_query;
    QString m_keyField;
    QVector<Column> m_columns;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    QHash<QString, std::function<QString(const QVariant &)>> m_display;
};
