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
    explicit TModelForm(Sql::Database db, QWidget *parent = nullptr);

    void btn_addClick() override;

    bool isNameExists(const QString &Name, int &Version);
    bool isModelUsed(qint64 ID);
    void SaveNewModel(int Version);

protected:
    // A name exists in any version; the writes carry the version and the currency.
    bool nameExists(const QString &name) override;
    void saveNew() override { SaveNewModel(1); }
    void overwrite(qint64 id) override;
    void loadRow(int row) override;
    void clearInputs() override;
    void currentRowChanged() override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QComboBox *cb_currency;
    QPlainTextEdit *DBMemo1 = nullptr;
};
