// Main-menu handlers of the quote windows.
#include "app/MainWindow.h"

QStringList TWMain::unbuiltQuoteItems()
{
    return {QStringLiteral("M_CreateQuote"), QStringLiteral("M_EditQuote"),
            QStringLiteral("M_EditQuotePackage"), QStringLiteral("M_CopyQuote"),
            QStringLiteral("M_SetupVolumes")};
}

void TWMain::M_CreateQuoteClick() {}
void TWMain::M_EditQuoteClick() {}
void TWMain::M_EditQuotePackageClick() {}
void TWMain::M_CopyQuoteClick() {}
void TWMain::M_SetupVolumesClick() {}
