#pragma once
// "Calculation Centers": the plain list window over table WC.

#include "ui/common/ListWindow.h"

class TWorkCenterForm : public ListWindow
{
    Q_OBJECT
public:
    explicit TWorkCenterForm(QWidget *parent = nullptr);

    void SaveNewCenter();
    void OverWriteAt(qint64 ID);
    void Delete(qint64 ID);
    bool isNameExists(const QString &Name);
    bool isWCExists(qint64 ID);

protected:
    bool nameExists(const QString &name) override { return isNameExists(name); }
    bool nameExistsElsewhere(const QString &name, qint64 id) override;
    bool isInUse(int row) override { return isWCExists(model->key(row)); }
    void saveNew() override { SaveNewCenter(); }
    void overwrite(qint64 id) override { OverWriteAt(id); }
    void deleteRow(qint64 id) override { Delete(id); }
};
