#pragma once
// "Packages": the list window over table Package. Opened from the main menu and from the quote
// header window's "New Package" button; construct it and exec() it.

#include "ui/common/ListWindow.h"

class TPackageForm : public ListWindow
{
    Q_OBJECT
public:
    explicit TPackageForm(Sql::Database db, QWidget *parent = nullptr);

    // The row loaded by a double click, -1 when none.
    qint32 selectedPackageId() const { return EditedID; }

    void SaveNewCenter() { saveNew(); }
    bool isPackageUsed(qint64 ID);

protected:
    // A quote may have been put into the package in another window since the click's in-use
    // test: then the package stays, and the list is shown as stored once the deletion ends.
    void deleteRow(qint64 id) override;
};
