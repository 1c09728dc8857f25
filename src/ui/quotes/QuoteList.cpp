#include "ui/quotes/QuoteList.h"

#include "core/common/QueryModel.h"
#include "core/quotes/QuoteHeaders.h"

#include <QHeaderView>
#include <QTableView>

QuoteList makeQuoteList(QWidget *parent, const Sql::Database &db)
{
    auto *model = new QueryModel(db, parent);
    model->setKeyField(QStringLiteral("QS_ID"));
    model->setColumns({{QStringLiteral("QS_Name"), QStringLiteral("QS_Name")},
                       {QStringLiteral("QS_Description"), QStringLiteral("QS_Description")}});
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

void loadQuoteList(const QuoteList &list)
{
    list.model->setQuery(QuoteHeaders::listQuery());
    // After the query: a reset of the model resets the widths.
    list.grid->setColumnWidth(0, 250);
    list.grid->setColumnWidth(1, 350);
}
