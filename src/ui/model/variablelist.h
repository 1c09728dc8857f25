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
    explicit TVarsList(QWidget *parent = nullptr);

    void btn_saveditedClick() override;

    void SaveNewVariable();
    void OverWriteAt(qint64 key);
    void Delete(qint64 key);
    bool isNameExists(const QString &name);
    bool isVariableNameUsed(const QString &name);

protected:
    bool nameExists(const QString &name) override { return isNameExists(name); }
    bool isInUse(int row) override;
    void saveNew() override { SaveNewVariable(); }
    void overwrite(qint64 id) override { OverWriteAt(id); }
    void deleteRow(qint64 id) override { Delete(id); }
    void loadRow(int row) override;
    void clearInputs() override;

private:
    QComboBox *ed_type;
    QString LoadedName;
    int LoadedType = -1;
    QVariant m_storedType; // the loaded row's VariableType as stored
};
