#pragma once
// The quote copy "Select Quote": copies a chosen quote under a new name and description, on
// the same model or on a new copy of its model.

#include "core/app/Sql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QueryModel;

namespace QuoteCopy {
struct Result;
}

class TQuoteCopy : public QDialog
{
    Q_OBJECT
public:
    explicit TQuoteCopy(Sql::Database db, QWidget *parent = nullptr);

    // The QS_ID of the quote to copy: 0 until a row is clicked, -1 after "Cancel".
    qint32 SelectedQuoteID = 0;

    void QuoteGridCellClick(int row);
    void chk_keepmodelChange();
    void btn_copyClick();
    void btn_CloseClick();
    void CopyQuoteSameModel();
    void CopyQuoteNewModel();

    QTableView *grid() const { return QuoteGrid; }
    QueryModel *model() const { return m_model; }

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    // Runs one copy and tells the user how it went; closes the window after a success. A
    // failing copy has written nothing, and the window keeps what the user entered.
    void copyAndReport(const std::function<QuoteCopy::Result()> &copy);

    Sql::Database m_db;
    QTableView *QuoteGrid;
    QueryModel *m_model;
    QLineEdit *ed_copyas;
    QLineEdit *ed_description;
    QCheckBox *chk_keepmodel;
    QLineEdit *ed_prefix;
    QPushButton *btn_copy;
    QPushButton *btn_Close;
};
