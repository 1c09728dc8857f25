#pragma once
// "Rate Table Data": every rate-table variable with the value valid on a chosen date, and the
// setting of a value from that date on.

#include "core/model/RateTable.h"

#include <QDialog>

class CalendarDateEdit;
class NumberEdit;
class QLabel;
class QPushButton;
class QTableWidget;

class TRateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TRateForm(Sql::Database db, QWidget *parent = nullptr);

    void ReadRateTable();
    void FillRateTable();

    const QVector<TRateData> &rateList() const { return RateList; }
    int selectedRate() const { return SelectedRate; }

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    void RateDateChange();
    void RateGridSelection(int row);
    void RateGridDblClick();
    void RateValueGuarded(bool isNumber);
    void btn_SaveValueClick();

    CalendarDateEdit *RateDate;
    QLabel *RateName;
    NumberEdit *RateValue;
    QPushButton *btn_SaveValue;
    QTableWidget *RateGrid;
    QPushButton *btn_Close;

    Sql::Database m_db;
    QVector<TRateData> RateList;
    int SelectedRate = -1;
};
