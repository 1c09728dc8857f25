/*
 * Builds the quote selection list, keyed by QS_ID with name and description columns, and fills it
 * from the quote header query with widths 250 and 350.
 */
#include "ui/quotes/QuoteList.h"

#include "core/quotes/QuoteHeaders.h"

SelectionList makeQuoteList(QWidget *parent, const Sql::Database &db)
{
    return makeSelectionList(parent, db, QStringLiteral("QS_ID"),
                             {{QStringLiteral("QS_Name"), QStringLiteral("QS_Name")},
                              {QStringLiteral("QS_Description"), QStringLiteral("QS_Description")}});
}

void loadQuoteList(const SelectionList &list)
{
    loadSelectionList(list, QuoteHeaders::listQuery(), {250, 350});
}
