#pragma once
// "Calculation Centers": the plain list window over table WC.

#include "ui/common/ListWindow.h"

class TWorkCenterForm : public ListWindow
{
    Q_OBJECT
public:
    explicit TWorkCenterForm(Sql::Database db, QWidget *parent = nullptr);

    void SaveNewCenter() { saveNew(); }
    bool isWCExists(qint64 ID);
};
