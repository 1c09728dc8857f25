#pragma once
// The package selection "Select Package": choosing a package brings the lines of its quotes up
// to date with their models and opens them side by side in the package bulk edit. The window
// stays open behind the editor and after it.

#include "core/app/Sql.h"
#include "core/app/TIntArray.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class QueryModel;

class Tselectpack : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ResultCancel = 2;

    explicit Tselectpack(Sql::Database db, QWidget *parent = nullptr);

    qint32 SelectedPackageID = 0;

    void FormShow();
    void ListSelected();
    void btn_openClick() { ListSelected(); }
    void QuoteGridCellClick() { ListSelected(); }
    void btn_CancelClick();

    // Opens the bulk edit on a package's quotes; tests replace it.
    std::function<void(qint32 packageId, const TIntArray &quoteIds)> openEditor;

    QueryModel *model() const { return m_model; }
    QTableView *grid() const { return QuoteGrid; }

    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void setUpLayout();
    // The packages as stored: at opening, and after a refused regeneration.
    void loadPackages();

    Sql::Database m_db;
    bool m_shownBefore = false;
    QTableView *QuoteGrid;
    QueryModel *m_model;
    QPushButton *btn_open;
    QPushButton *btn_Cancel;
};
