#pragma once
// "Cost Elements": the list window over table CostElement, with the explicit order that the
// two move buttons change. "Delete Selected" acts on the current row.

#include "ui/common/ListWindow.h"

class QToolButton;

class TCostElements : public ListWindow
{
    Q_OBJECT
public:
    explicit TCostElements(Sql::Database db, QWidget *parent = nullptr);

    void btn_upClick();
    void btn_downClick();
    void SaveNewElement() { saveNew(); }
    bool isCostExists(qint64 ID);
    void CheckMoveButtons();

protected:
    // A new element goes last; a deleted one leaves no gap in the order.
    void saveNew() override;
    bool deleteUnlessUsed(qint64 id) override;
    void currentRowChanged() override;
    Sql::Query sortQuery(const QString &field) const override;

private:
    void move(bool up);

    QToolButton *btn_up;
    QToolButton *btn_down;
};
