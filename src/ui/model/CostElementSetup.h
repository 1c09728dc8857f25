#pragma once
// "Cost Elements": the list window over table CostElement, with the explicit order that the
// two move buttons change. "Delete Selected" acts on the current row.

#include "ui/common/ListWindow.h"

class QToolButton;

class TCostElements : public ListWindow
{
    Q_OBJECT
public:
    explicit TCostElements(QWidget *parent = nullptr);

    void btn_upClick();
    void btn_downClick();
    void SaveNewElement();
    void OverWriteAt(qint64 ID);
    void Delete(qint64 ID);
    bool isNameExists(const QString &Name);
    bool isCostExists(qint64 ID);
    void CheckMoveButtons();

protected:
    bool nameExists(const QString &name) override { return isNameExists(name); }
    bool isInUse(int row) override { return isCostExists(model->key(row)); }
    void saveNew() override { SaveNewElement(); }
    void overwrite(qint64 id) override { OverWriteAt(id); }
    void deleteRow(qint64 id) override { Delete(id); }
    void currentRowChanged() override;
    QString sortQuery(const QString &field) const override;

private:
    void move(bool up);

    QToolButton *btn_up;
    QToolButton *btn_down;
};
