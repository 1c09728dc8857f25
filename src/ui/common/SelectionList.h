#pragma once
// The list a selection window opens on (quotes to edit or copy, packages to edit): one query's
// rows in a read-only grid, one whole row selected at a time, nothing edited in the grid.

#include "core/app/Sql.h"
#include "core/common/QueryModel.h"

#include <QVector>

class QTableView;
class QWidget;

struct SelectionList
{
    QTableView *grid; // objectName "QuoteGrid"
    QueryModel *model;
};

// Creates the grid and its model on `db`; nothing is read until loadSelectionList.
SelectionList makeSelectionList(QWidget *parent, const Sql::Database &db, const QString &keyField,
                                const QVector<QueryModel::Column> &columns);
// Reads the rows of `query` into the list and gives the columns their widths.
void loadSelectionList(const SelectionList &list, const Sql::Query &query, const QVector<int> &widths);

// Makes the first row current and selected: where the buttons act on the current row, the user
// sees from the start which one that is.
void markFirstRow(const SelectionList &list);
