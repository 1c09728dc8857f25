#pragma once
// The P&L simulation "Volume Scenarios": every quote of a volume scenario calculated side by side
// from its stored lines, with its volume, price and revenue and its cost-element amounts times
// the volume, then a totals block for the scenario. Read-only.

#include "core/app/Sql.h"

#include <QDialog>

class TViewPnLForm : public QDialog
{
    Q_OBJECT
public:
    explicit TViewPnLForm(Sql::Database db, QWidget *parent = nullptr);
    ~TViewPnLForm() override;

    // The scenario to show; its quotes are read here and loaded at the first activation.
    void Init(qint32 volumeId, const QString &scenarioName);

private:
    Sql::Database m_db;
    qint32 VolumeID = -1;
    QString ScenarioName;
};
