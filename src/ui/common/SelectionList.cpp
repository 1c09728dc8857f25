/*
 * Builds and fills the read-only grids that selection windows open on. makeSelectionList wires a
 * QTableView to a new QueryModel without reading anything, loadSelectionList runs the query and
 * then sets column widths, and markFirstRow needs rows loaded to have any effect. The returned
 * pair shares its parent, which owns both objects.
 */
#include "ui/common/SelectionList.h"

#include <QHeaderView>
#include <QTableView>

SelectionList makeSelectionList(QWidget *parent, const Sql::Database &db, const QString &keyField,
                                const QVector<QueryModel::Column> &columns)
{
    auto *model = new QueryModel(db, parent);
    model->setKeyField(keyField);
    model->setColumns(columns);
    auto *grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("QuoteGrid"));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setSortingEnabled(false);
    return {grid, model};
}

void loadSelectionList(const SelectionList &list, const Sql::Query &query, const QVector<int> &widths)
{
    list.model->setQuery(query);
    // After the query: a reset of the model resets the widths.
    for (int c = 0; c < widths.size(); ++c)
        list.grid->setColumnWidth(c, widths[c]);
}

void markFirstRow(const SelectionList &list)
{
    // With no rows there is no index to make current, so an empty list is left with nothing
    // selected.
    if (list.model->rowCount() > 0)
        list.grid->selectionModel()->setCurrentIndex(
            list.model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
