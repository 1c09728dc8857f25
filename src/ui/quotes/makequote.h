#pragma once
// The quote header window "Create New Quote": writes a quote's header and generates its
// lines from the model; opened on an existing header it updates it.

#include "core/app/Sql.h"
#include "core/quotes/QuoteHeaders.h"

#include <QDialog>
#include <functional>
#include <optional>

class CalendarDateEdit;
class LookupCombo;
class QLabel;
class QLineEdit;
class QPushButton;

class TNewQuoteForm : public QDialog
{
    Q_OBJECT
public:
    explicit TNewQuoteForm(Sql::Database db, QWidget *parent = nullptr);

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
    // Saves the header alone ("Update Header").
    bool SaveQuoteHeader();
    // Saves the header and generates its lines from the model as one unit ("Create Quote"): a
    // failure keeps neither. False, after its message, when the model yields no lines; the
    // header is saved then.
    bool SaveQuoteVariables();
    void FillUpValues();

    // The windows this one opens; tests replace them.
    std::function<void()> openPackages;
    std::function<void(qint32 quoteSetupId)> openEditor;

private:
    // Creates the controls and lays them out; the behaviour is wired in the constructor.
    void setUpLayout();
    QuoteHeaders::Header header() const;
    // What the window showed, for the write to check against what is stored.
    QuoteHeaders::Shown shown() const;
    enum class Creation { Refused, NoLines, Created };
    Creation createQuote();
    // After a refused write: the lists, the model check and the header as stored; what the
    // user typed stays in the boxes.
    void showStored();

    Sql::Database m_db;
    // The header as it was loaded or last stored here; none for a quote not yet saved.
    std::optional<QuoteHeaders::Header> m_storedHeader;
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
