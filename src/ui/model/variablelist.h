#pragma once
// "Variables": the list window over the rate-table and manual variables, with the type combo
// and the guard that keeps brackets out of names.

#include "ui/common/ListWindow.h"

#include <QVariant>

class QComboBox;

class TVarsList : public ListWindow
{
    Q_OBJECT
public:
    explicit TVarsList(Sql::Database db, QWidget *parent = nullptr);

    void btn_saveditedClick() override;

    void SaveNewVariable() { saveNew(); }
    bool isVariableNameUsed(const QString &name);

protected:
    // In use: named in some model formula. The writes carry the type.
    bool isInUse(int row) override;
    void saveNew() override;
    void overwrite(qint64 id) override;
    void loadRow(int row) override;
    void clearInputs() override;

private:
    QComboBox *ed_type;
    QString LoadedName;
    int LoadedType = -1;
    QVariant m_storedType; // the loaded row's VariableType as stored
};
