/*
 * Sets up the package list on the ListWindow base with the Package table and its references, the
 * message texts, the name and description columns and the list query. isPackageUsed asks Packages
 * with the window's database. deleteRow removes through storeOrShowStored, with an empty follow-up
 * action on refusal.
 */
#include "ui/quotes/Packages.h"

#include "core/quotes/PackageData.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"

#include <QLineEdit>

TPackageForm::TPackageForm(Sql::Database db, QWidget *parent)
    : ListWindow(std::move(db), parent)
{
    setObjectName(QStringLiteral("PackageForm"));
    setWindowTitle(QStringLiteral("Packages"));
    Help::setKeyword(this, QStringLiteral("html/ManagePackages.html"));
    resize(769, 607);
    setMinimumSize(600, 500);
    setMaximumSize(800, 700);

    setRows(Packages::table(), Packages::references());
    m_closeIsDefault = false; // Enter and Escape leave this window open
    m_texts.existsCaption = QStringLiteral("Package Exists");
    m_texts.exists = QStringLiteral("This package already exists!");
    m_texts.renameClash = QStringLiteral(
        "This package name already exists and the current one cannot be renamed to this!");
    m_texts.overwrite = QStringLiteral("Do you realy want to owerwrite this package name or description?");
    m_texts.deleteQuestion = QStringLiteral(
        "Do you realy want to delete the selected package? Data cannot be restored!");
    m_texts.deleteFailure = QStringLiteral(
        "One or more selected line is used in quote models or quotes and cannot be deleted!");

    grid->setObjectName(QStringLiteral("PackageGrid"));
    grid->setToolTip(
        QStringLiteral("Double click on a row to edit the calculation center name or description!"));
    // Pack_Name shows as "Package Name" and Pack_Description as "Description", at 350 and 400
    // pixels.
    model->setColumns({{QStringLiteral("Pack_Name"), QStringLiteral("Package Name")},
                       {QStringLiteral("Pack_Description"), QStringLiteral("Description")}});
    setColumnWidths({350, 400});

    finishSetup(Packages::listQuery());
}

bool TPackageForm::isPackageUsed(qint64 ID) { return Packages::isPackageUsed(*m_db, ID); }

// The result of storeOrShowStored is discarded: nothing here depends on whether the package was
// removed.
void TPackageForm::deleteRow(qint64 id)
{
    // The list window reloads its list after a deletion, so the stored state follows the words.
    (void)storeOrShowStored([&] { Packages::remove(*m_db, id); }, [] {});
}
