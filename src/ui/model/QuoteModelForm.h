#pragma once
// "Quote Models": the list window over the model headers: a name may exist in several
// versions, a currency from the fixed list is required, and the current row's description is
// shown under the grid.

#include "ui/common/ListWindow.h"

class QComboBox;
class QPlainTextEdit;

class TModelForm : public ListWindow
{
    Q_OBJECT
public:
    explicit TModelForm(QWidget *parent = nullptr);

    void btn_addClick() override;

    bool isNameExists(const QString &Name, int &Version);
    bool isModelUsed(qint64 ID);
    void SaveNewModel(int Version);
    void OverWriteAt(qint64 ID);
    void Delete(qint64 ID);

protected:
    bool nameExists(const QString &name) override;
    bool isInUse(int row) override { return isModelUsed(model->key(row)); }
    void saveNew() override { SaveNewModel(1); }
    void overwrite(qint64 id) override { OverWriteAt(id); }
    void deleteRow(qint64 id) override { Delete(id); }
    void loadRow(int row) override;
    void clearInputs() override;
    void currentRowChanged() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QComboBox *cb_currency;
    QPlainTextEdit *DBMemo1 = nullptr;
};
