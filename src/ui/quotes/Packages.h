#pragma once
// "Packages": the list window over table Package. Opened from the main menu and from the quote
// header window's "New Package" button; construct it and exec() it.

#include "ui/common/ListWindow.h"

class TPackageForm : public ListWindow
{
    Q_OBJECT
public:
    explicit TPackageForm(QWidget *parent = nullptr);

    // The row loaded by a double click, -1 when none.
    qint32 selectedPackageId() const { return EditedID; }

    void SaveNewCenter();
    void OverWriteAt(qint64 ID);
    void Delete(qint64 ID);
    bool isNameExists(const QString &Name);
    bool isPackageUsed(qint64 ID);

protected:
    bool nameExists(const QString &name) override { return isNameExists(name); }
    bool nameExistsElsewhere(const QString &name, qint64 id) override;
    bool isInUse(int row) override { return isPackageUsed(model->key(row)); }
    void saveNew() override { SaveNewCenter(); }
    void overwrite(qint64 id) override { OverWriteAt(id); }
    void deleteRow(qint64 id) override { Delete(id); }
};
