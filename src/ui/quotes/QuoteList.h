#pragma once
// The list of quote headers that the quote selection and the quote copy open on: every header
// by name with its description, one whole row selected at a time, nothing edited in the grid.

#include "core/app/Sql.h"

class QTableView;
class QWidget;
class QueryModel;

struct QuoteList
{
    QTableView *grid;  // objectName "QuoteGrid"
    QueryModel *model; // key QS_ID
};

// Creates the grid and its model on `db`; nothing is read until loadQuoteList.
QuoteList makeQuoteList(QWidget *parent, const Sql::Database &db);
// Reads every header by name into the list and gives the columns their widths.
void loadQuoteList(const QuoteList &list);
