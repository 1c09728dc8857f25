#pragma once
// The P&L simulation "Volume Scenarios": every quote of a volume scenario calculated side by side
// from its stored lines, with its volume, price and revenue and its cost-element amounts times
// the volume, then a totals block for the scenario. Read-only: nothing is typed, recalculated or
// written; the window shows what its QuoteSheet of the scenario kind paints.

#include "core/app/Sql.h"
#include "core/quotes/QuoteSheet.h"

#include <QDialog>

class QPushButton;
class SheetView;

class TViewPnLForm : public QDialog
{
    Q_OBJECT
public:
    explicit TViewPnLForm(Sql::Database db, QWidget *parent = nullptr);
    ~TViewPnLForm() override;

    // The scenario to show; its quotes are read here and loaded at the first activation.
    void Init(qint32 volumeId, const QString &scenarioName);
    // The first activation's loading, layout and calculation; later calls do nothing. Public so
    // that it can be driven without a window manager.
    void FormActivate();

    void btn_hideClick();
    void btn_showhiddenClick();
    void btn_ExportClick();

    bool dataLoaded() const { return DataLoaded; }
    const TIntArray &quoteIds() const { return QuoteIDs; }
    const QVector<double> &quoteVolumes() const { return QuoteVolumes; }
    Sheet &sheet() { return m_view.sheet(); }
    SheetView *grid() const { return QuoteGrid; }

protected:
    bool event(QEvent *e) override;

private:
    void GetQuoteNumbers();

    Sql::Database m_db;
    QuoteSheet m_view;

    bool DataLoaded = false;
    qint32 VolumeID = -1;
    QString ScenarioName;
    TIntArray QuoteIDs;
    QVector<double> QuoteVolumes;

    SheetView *QuoteGrid;
    QPushButton *btn_hide;
    QPushButton *btn_showhidden;
    QPushButton *btn_Export;
    QPushButton *btn_cancel;
};
