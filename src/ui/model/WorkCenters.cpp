/*
 * Sets up the calculation-centre list on the shared ListWindow base. The constructor supplies the
 * table and its references, the message texts, the grid's two columns and the list query.
 * finishSetup runs last, after rows, texts and columns are in place. isWCExists passes the id to
 * WorkCenters together with the window's database.
 */
#include "ui/model/WorkCenters.h"

#include "core/model/WorkCenterData.h"
#include "ui/common/Help.h"

#include <QLineEdit>

TWorkCenterForm::TWorkCenterForm(Sql::Database db, QWidget *parent)
    : ListWindow(std::move(db), parent)
{
    setObjectName(QStringLiteral("WorkCenterForm"));
    setWindowTitle(QStringLiteral("Calculation Centers"));
    Help::setKeyword(this, QStringLiteral("html/CalculationCenters.html"));
    Help::setKeyword(ed_name, QStringLiteral("html/CalculationCenters.html#calcname"));
    resize(769, 607);
    setMinimumSize(600, 500);
    setMaximumSize(800, 700);

    // The table and its references go to the base before anything else, so the texts and columns
    // below are set on a window that already knows its rows.
    setRows(WorkCenters::table(), WorkCenters::references());
    m_texts.existsCaption = QStringLiteral("Calc Center Exists");
    m_texts.exists = QStringLiteral("This calculation center already exists!");
    m_texts.renameClash = QStringLiteral(
        "This calculation center name already exists and the current one cannot be renamed to this!");
    m_texts.overwrite = QStringLiteral(
        "Do you realy want to owerwrite this calculation center name or description?");
    m_texts.deleteQuestion = QStringLiteral(
        "Do you realy want to delete the selected calculation center(s)? Data cannot be restored!");
    m_texts.deleteFailure = QStringLiteral(
        "One or more selected line is used in quote models or quotes and cannot be deleted!");

    grid->setObjectName(QStringLiteral("CenterGrid"));
    grid->setToolTip(
        QStringLiteral("Double click on a row to edit the calculation center name or description!"));
    // Each pair maps a stored field to its header: WC_Name shows as "Calc Center Name" and
    // WC_Description as "Description".
    model->setColumns({{QStringLiteral("WC_Name"), QStringLiteral("Calc Center Name")},
                       {QStringLiteral("WC_Description"), QStringLiteral("Description")}});
    // The widths follow the column order above: 350 pixels for the name and 400 for the
    // description.
    setColumnWidths({350, 400});

    finishSetup(WorkCenters::listQuery());
}

bool TWorkCenterForm::isWCExists(qint64 ID) { return WorkCenters::isWCExists(*m_db, ID); }
