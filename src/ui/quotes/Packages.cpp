#include "ui/quotes/Packages.h"

#include "ui/common/Help.h"
#include "core/model/NamedRows.h"
#include "core/quotes/PackageData.h"

#include <QLineEdit>

TPackageForm::TPackageForm(QWidget *parent)
    : ListWindow(parent)
{
    setObjectName(QStringLiteral("PackageForm"));
    setWindowTitle(QStringLiteral("Packages"));
    Help::setKeyword(this, QStringLiteral("html/ManagePackages.html"));
    resize(769, 607);
    setMinimumSize(600, 500);
    setMaximumSize(800, 700);

    const NamedRows::Table &t = Packages::table();
    m_table = t.table;
    m_keyField = t.key;
    m_nameField = t.name;
    m_descriptionField = t.description;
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
    model->setColumns({{QStringLiteral("Pack_Name"), QStringLiteral("Package Name")},
                       {QStringLiteral("Pack_Description"), QStringLiteral("Description")}});
    setColumnWidths({350, 400});

    finishSetup(QStringLiteral("SELECT * FROM Package ORDER BY Pack_Name ASC"));
}

bool TPackageForm::isNameExists(const QString &Name)
{
    return NamedRows::nameExists(Packages::table(), Name);
}

bool TPackageForm::nameExistsElsewhere(const QString &name, qint64 id)
{
    return NamedRows::nameExists(Packages::table(), name, id);
}

bool TPackageForm::isPackageUsed(qint64 ID) { return Packages::isPackageUsed(ID); }

void TPackageForm::SaveNewCenter()
{
    writeAndReset([this] {
        NamedRows::insert(Packages::table(), ed_name->text(), ed_description->text());
    });
}

void TPackageForm::OverWriteAt(qint64 ID)
{
    writeAndReset([this, ID] {
        NamedRows::update(Packages::table(), ID, ed_name->text(), ed_description->text());
    });
}

void TPackageForm::Delete(qint64 ID) { NamedRows::remove(Packages::table(), ID); }
