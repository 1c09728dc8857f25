#pragma once
// "Quote Calculation": the formula editor. The cell is chosen through three cascading look-up
// combos (model, centre, cost element); the window shows and edits its formula and its
// include-in-price flag, inserts variable and sum names, operators, parentheses and
// constants, checks the formula and the whole model, and keeps the named sums of the chosen
// centre and cell. There is no save button: a pending change is written at the next close-up
// of any of the three lists, before "Check Model" and on "Check Variables".

#include "core/app/Sql.h"
#include "core/model/FormulaDecoder.h"
#include "core/model/NamedSums.h"

#include <QWidget>
#include <functional>
#include <memory>

class BracketFreeEdit;
class LookupCombo;
class NumberEdit;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TModelTree;

class TFormulaWindow : public QWidget
{
    Q_OBJECT
public:
    // The editor stays open beside the main window and keeps to the database it was opened on,
    // whatever file the main window opens meanwhile.
    explicit TFormulaWindow(Sql::Database db, QWidget *parent = nullptr);
    ~TFormulaWindow() override;

    // Chooses a cell by list positions (item index n of each combo = its n-th row).
    void SelectPosition(int modelIndex, int centreIndex, int costElementIndex);

    // Shows the check tree modally; returns its result. A test answers it instead.
    std::function<int(TModelTree &)> execModelTree;

    // The engine of the latest "Check Formula".
    std::unique_ptr<TFormulaDecode> Formula;

    qint32 modelID() const { return ModelID; }
    qint32 wcID() const { return WCID; }
    qint32 ceID() const { return CEID; }
    bool formulaChanged() const { return FormulaChanged; }

protected:
    // Writes a typed formula before the window goes; when that fails the window stays open.
    void closeEvent(QCloseEvent *event) override;

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    void SetTaggedControlsEnabled(int tag, bool enabled);
    void UpdateModelCheckButton();
    void ClearFormulaEditor();
    void ClearCostElementSelection();
    void ClearCenterDetails();
    void ClearCenterSelection();
    void SetCostElementSQL(qint32 modelID, qint32 wcID);
    void GetCalcDetails();
    void GetWCElementOrders();
    // Writes what the user typed for the chosen cell; a formula only shown is not written.
    // Returns false when a refused write keeps the typed text in the window, which then stays
    // on the cell.
    bool SaveCostElementFormula();
    // The memo or the flag differs from what the chosen cell held when it was loaded or last
    // saved.
    bool hasTypedChange() const;
    // Writes a pending change before a close-up of `level` replaces the cell; when the write
    // fails or is refused, `level` shows `chosen` again (the id it held for the cell), the error
    // goes on, and false says that the close-up goes no further.
    bool savePending(LookupCombo *level, qint32 chosen);
    bool CheckInsertPosition() const;
    void FillUpVariables();
    void FillUpRates();

    void Modelschange();
    void Cbworkcenterchange();
    void DBCostElementChange();
    void CalcStringChange();
    void insertIntoFormula(const QString &text);
    void ListDblClick(QTableWidget *list, int row, const QString &open, const QString &close);
    void OperatorClick(const QString &op);
    void btn_bracketsClick();
    void AddConstValueClick();
    void CheckButtonClick();
    void ModelCheckButtonClick();
    void checkVarsClick();

    // Named sums.
    void GetSumCenter();
    void GetSumElement();
    void showSum(const NamedSums::Sum &sum, BracketFreeEdit *name, QLineEdit *description,
                 qint32 &id, QString &shown);
    void FillUpSums();
    void SaveSumCenter();
    void SaveSumElement();
    void saveSum(bool centre);

    LookupCombo *Models;
    QPushButton *ModelCheckButton;
    QPushButton *CalcCancel;
    LookupCombo *CBWorkCenter;
    BracketFreeEdit *SumCenter;
    QLineEdit *SumCenterDescription;
    LookupCombo *DBCostElement;
    QCheckBox *isAdder;
    BracketFreeEdit *SumElement;
    QLineEdit *SumElementDescription;
    QGroupBox *FormulaEditGroup;
    QPlainTextEdit *CalcString;
    QLabel *lb_Formula;
    NumberEdit *ConstValue;
    QPushButton *AddConstValue;
    QPushButton *Divide;
    QPushButton *Multiply;
    QPushButton *Add;
    QPushButton *Minus;
    QPushButton *btn_brackets;
    QPushButton *CheckButton;
    QPushButton *checkVars;
    QTableWidget *VariList;
    QTableWidget *RateList;
    QTableWidget *SumList;

    Sql::Database m_db;
    qint32 ModelID = 0;
    qint32 WCID = 0;
    qint32 CEID = 0;
    bool FormulaChanged = false;
    qint32 WCOrder = 0;
    qint32 CEOrder = 0;
    qint32 SumCenterID = 0;
    qint32 SumElementID = 0;
    QString m_shownSumCenter;  // the names the sums had when last loaded
    QString m_shownSumElement;
    QString m_memoText; // the memo's text before its latest change
    // What the chosen cell held when it was loaded or last saved by this window.
    QString m_cellFormula;
    bool m_cellIsAdder = true;
};
