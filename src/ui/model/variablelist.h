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
    bool deleteUnlessUsed(qint64 id) override;
    void saveNew() override;
    void overwrite(qint64 id) override;
    void loadRow(int row) override;
    void clearInputs() override;
    void loadedRowStored(int row) override;

private:
    // The type combo's index for the row's stored type; -1 for a type the combo does not offer.
    int typeIndex(int row) const;

    QComboBox *ed_type;
    int LoadedType = -1;
    QVariant m_storedType; // the loaded row's VariableType as stored
};
