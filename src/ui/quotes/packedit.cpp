/*
 * The package variant of the quote editor: a package grid, no stored-rates warning, export
 * replacing files without asking, with its own title and help page.
 */
#include "ui/quotes/packedit.h"

#include "ui/common/Help.h"

Teditpack::Teditpack(Sql::Database db, QWidget *parent)
    : TEditQuoteForm(std::move(db),
                     Behaviour{QuoteSheet::Kind::Package, /*warnStoredRates*/ false,
                               /*confirmOverwrite*/ false},
                     parent)
{
    setObjectName(QStringLiteral("editpack"));
    setWindowTitle(QStringLiteral("Edit Package"));
    Help::setKeyword(this, QStringLiteral("html/EditQuotePackage.html"));
}

void Teditpack::Init(qint32 packageId, const TIntArray &quoteIds)
{
    // The package id is only kept; the quotes load from quoteIds.
    PackageID = packageId;
    initQuotes(quoteIds);
}
