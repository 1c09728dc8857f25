#pragma once
// The quote selection "Select Quote": picks a quote to edit, or opens the header window on one.

#include "core/app/Sql.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class QueryModel;

class TQuoteSelect : public QDialog
{
    Q_OBJECT
public:
    // The result when a header without lines was sent to the header window.
    static constexpr int ResultQuoteMissing = 1001;
    static constexpr int ResultCancel = 2;

    explicit TQuoteSelect(Sql::Database db, QWidget *parent = nullptr);

    qint32 SelectedQuoteID = 0;

    void ListSelected();
    void lb_editquoteheaderClick();
    void btn_openClick() { ListSelected(); }
    void btn_CancelClick();

    // Opens the header window on a header; tests replace it.
    std::function<void(qint32 quoteSetupId)> openHeader;

    QueryModel *model() const { return m_model; }
    QTableView *grid() const { return QuoteGrid; }

    void reject() override;

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    // The QS_ID of the current row; -1 when the list has none.
    qint32 currentId() const;

    Sql::Database m_db;
    QTableView *QuoteGrid;
    QueryModel *m_model;
    QPushButton *lb_editquoteheader;
    QPushButton *btn_open;
    QPushButton *btn_Cancel;
};
