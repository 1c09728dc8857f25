#pragma once
// The quote editor: one quote in a grid, its manual values typed in, calculated, saved and
// exported as a workbook.

#include "core/app/Sql.h"
#include "core/quotes/QuoteCalculation.h"
#include "core/sheet/Sheet.h"

#include <QDialog>

class QPushButton;
class SheetView;

class TEditQuoteForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditQuoteForm(Sql::Database db, QWidget *parent = nullptr);

    void Init(qint32 QS_ID);
    // The first activation's loading; later calls do nothing. Public so that the loading can
    // be driven without a window manager.
    void FormActivate();
    void LoadData();
    void SaveQuote();
    // True when the window may close (asks when there are unsaved values).
    bool FormCloseQuery();

    void btn_CalculateClick();
    void btn_RefreshRatesClick();
    void btn_hideClick();
    void btn_showhiddenClick();
    void btn_SaveClick();
    void btn_cancelClick();
    void btn_ExportClick();

    // The grid's entry validation; true keeps the typed text.
    bool QuoteGridValidateEntry(int row, int col, const QString &text);
    bool isEditCell(int row, int col) const;

    bool quoteSaved() const { return QuoteSaved; }
    bool dataLoaded() const { return DataLoaded; }
    Sheet &sheet() { return m_sheet; }
    QuoteCalculation &calculation() { return m_calc; }
    SheetView *grid() const { return QuoteGrid; }

    void reject() override;

protected:
    bool event(QEvent *e) override;

private:
    void setSaved(bool saved);
    void fitColumns();

    Sql::Database m_db;
    qint32 QuoteSetupID = -1;
    bool QuoteSaved = true;
    bool DataLoaded = false;
    Sheet m_sheet;
    QuoteCalculation m_calc;

    SheetView *QuoteGrid;
    QPushButton *btn_Save;
    QPushButton *btn_Calculate;
    QPushButton *btn_cancel;
    QPushButton *btn_hide;
    QPushButton *btn_showhidden;
    QPushButton *btn_Export;
    QPushButton *btn_RefreshRates;
};
