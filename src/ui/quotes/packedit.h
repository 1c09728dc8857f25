#pragma once
// The package bulk edit "Edit Package": the quote editor over every quote of a package, the
// blocks side by side in the order given, one P&L under all of them once every price is
// calculated, all lines saved in one transaction.

#include "ui/quotes/editquote.h"

class Teditpack : public TEditQuoteForm
{
    Q_OBJECT
public:
    explicit Teditpack(Sql::Database db, QWidget *parent = nullptr);

    void Init(qint32 packageId, const TIntArray &quoteIds);

    qint32 packageId() const { return PackageID; }
    const TIntArray &quoteIds() const { return QuoteIDs; }
    int pnlFirstRow() { return quoteSheet().pnlFirstRow(); }

private:
    qint32 PackageID = -1; // kept, as the opener gave it
};
