#pragma once
// The quote header window "Create New Quote": writes a quote's header and generates its
// lines from the model; opened on an existing header it updates it.

#include <QDialog>
#include <functional>

class CalendarDateEdit;
class LookupCombo;
class QLabel;
class QLineEdit;
class QPushButton;

class TNewQuoteForm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewQuoteForm(QWidget *parent = nullptr);

    qint32 QuoteSetupID = -1;
    qint32 ModelID = 0;
    qint32 PackageID = -1;
    bool ModelComplete = false;

    void QuoteNameChange();
    void QuoteDescriptionChange();
    void PackageSelCloseUp();
    void QuoteModelCloseUp();
    void CheckEnable();
    void AddNewPackageClick();
    void btn_createquoteClick();
    void btn_updateheaderClick();
    void btn_cancelClick();
    bool SaveQuoteHeader();
    bool SaveQuoteVariables();
    void FillUpValues();

    // The windows this one opens; tests replace them.
    std::function<void()> openPackages;
    std::function<void(qint32 quoteSetupId)> openEditor;

private:
    QLineEdit *QuoteName;
    QLineEdit *QuoteDescription;
    LookupCombo *PackageSel;
    QPushButton *AddNewPackage;
    LookupCombo *QuoteModel;
    CalendarDateEdit *QuoteDate;
    QPushButton *btn_createquote;
    QPushButton *btn_cancel;
    QPushButton *btn_updateheader;
    QLabel *lb_modelok;
};
