#pragma once
// The list of quote headers by name that the quote selection and the quote copy open on.

#include "ui/common/SelectionList.h"

SelectionList makeQuoteList(QWidget *parent, const Sql::Database &db);
void loadQuoteList(const SelectionList &list);
