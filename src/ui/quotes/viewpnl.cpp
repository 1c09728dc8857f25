#include "ui/quotes/viewpnl.h"

TViewPnLForm::TViewPnLForm(Sql::Database db, QWidget *parent) : QDialog(parent), m_db(std::move(db))
{
    setObjectName(QStringLiteral("ViewPnLForm"));
    setWindowTitle(QStringLiteral("Volume Scenarios"));
}

TViewPnLForm::~TViewPnLForm() = default;

void TViewPnLForm::Init(qint32 volumeId, const QString &scenarioName)
{
    VolumeID = volumeId;
    ScenarioName = scenarioName;
}
