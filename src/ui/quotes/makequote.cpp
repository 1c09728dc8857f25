/*
 * The "Create New Quote" window, which writes a quote header and generates the quote's lines from
 * the chosen model. The constructor builds the controls, installs default openers that run the
 * package and editor windows modally, sends each control's signal to its handler through guarded,
 * and fills the model and package lists. QuoteSetupID -1 means no header exists yet; FillUpValues
 * loads an existing one and makes Update Header appear. CheckEnable is the one place that decides
 * what may be pressed. Every write passes shown() so it can be checked against storage, and a
 * refused write calls showStored. m_storedHeader changes only after a write succeeds.
 */
#include "ui/quotes/makequote.h"

#include "core/model/QuoteModelData.h"
#include "core/model/buildquote.h"
#include "core/quotes/PackageData.h"
#include "core/quotes/QuoteHeaders.h"
#include "ui/common/CalendarDateEdit.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/Packages.h"
#include "ui/quotes/editquote.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TNewQuoteForm::TNewQuoteForm(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    // Both openers run modal windows, so the code after each call runs only once that window has
    // closed.
    openPackages = [this] {
        TPackageForm f(m_db);
        f.exec();
    };
    openEditor = [this](qint32 id) {
        TEditQuoteForm f(m_db);
        f.Init(id);
        f.exec();
    };

    connect(QuoteName, &QLineEdit::textChanged, this, [this] { guarded([&] { QuoteNameChange(); }); });
    connect(QuoteDescription, &QLineEdit::textChanged, this,
            [this] { guarded([&] { QuoteDescriptionChange(); }); });
    connect(PackageSel, &LookupCombo::closeUp, this, [this] { guarded([&] { PackageSelCloseUp(); }); });
    connect(QuoteModel, &LookupCombo::closeUp, this, [this] { guarded([&] { QuoteModelCloseUp(); }); });
    connect(AddNewPackage, &QPushButton::clicked, this, [this] { guarded([&] { AddNewPackageClick(); }); });
    connect(btn_createquote, &QPushButton::clicked, this,
            [this] { guarded([&] { btn_createquoteClick(); }); });
    connect(btn_updateheader, &QPushButton::clicked, this,
            [this] { guarded([&] { btn_updateheaderClick(); }); });
    // Cancel only rejects, so it is not wrapped in guarded.
    connect(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });

    // FormCreate
    QuoteSetupID = -1;
    // -1 means no header and no package. With no header, Update Header starts hidden. ModelID
    // stays 0 and ModelComplete false until a model is picked, so Create Quote starts disabled.
    PackageID = -1;
    QuoteModel->setRows(QuoteModels::choicesWithCurrency(*m_db));
    PackageSel->setRows(Packages::choices(*m_db));
    ModelComplete = false;
    QuoteDate->setDate(QDate::currentDate());
    btn_updateheader->hide();
    CheckEnable();
}

void TNewQuoteForm::setUpLayout()
{
    setObjectName(QStringLiteral("NewQuoteForm"));
    setWindowTitle(QStringLiteral("Create New Quote"));
    // The window has a fixed size, and its help page is its keyword.
    setFixedSize(640, 300);
    Help::setKeyword(this, QStringLiteral("html/CreateQuote.html"));

    QuoteName = new QLineEdit(this);
    QuoteName->setObjectName(QStringLiteral("QuoteName"));
    QuoteDescription = new QLineEdit(this);
    QuoteDescription->setObjectName(QStringLiteral("QuoteDescription"));
    PackageSel = new LookupCombo(this);
    PackageSel->setObjectName(QStringLiteral("PackageSel"));
    AddNewPackage = makeButton(this, "AddNewPackage", QStringLiteral("New Package"));
    QuoteModel = new LookupCombo(this);
    QuoteModel->setObjectName(QStringLiteral("QuoteModel"));
    QuoteDate = new CalendarDateEdit(this);
    QuoteDate->setObjectName(QStringLiteral("QuoteDate"));
    btn_createquote = makeButton(this, "btn_createquote", QStringLiteral("Create Quote"));
    btn_cancel = makeButton(this, "btn_cancel", QStringLiteral("Cancel"));
    btn_updateheader = makeButton(this, "btn_updateheader", QStringLiteral("Update Header"));
    lb_modelok = new QLabel(this);
    lb_modelok->setObjectName(QStringLiteral("lb_modelok"));

    auto *grid = new QGridLayout;
    grid->addWidget(makeLabel(this, "lb_quotename", QStringLiteral("Quote ID:"), QuoteName), 0, 0);
    grid->addWidget(QuoteName, 0, 1, 1, 2);
    grid->addWidget(makeLabel(this, "lb_quotedescription", QStringLiteral("Quote Description:"),
                              QuoteDescription), 1, 0);
    grid->addWidget(QuoteDescription, 1, 1, 1, 2);
    grid->addWidget(makeLabel(this, "lb_quotepackage", QStringLiteral("Quote Package:"), PackageSel), 2, 0);
    grid->addWidget(PackageSel, 2, 1);
    grid->addWidget(AddNewPackage, 2, 2);
    grid->addWidget(makeLabel(this, "lb_model", QStringLiteral("Quote Model:"), QuoteModel), 3, 0);
    grid->addWidget(QuoteModel, 3, 1, 1, 2);
    grid->addWidget(makeLabel(this, "lb_quotedate", QStringLiteral("Quote Date:"), QuoteDate), 4, 0);
    grid->addWidget(QuoteDate, 4, 1);
    grid->addWidget(lb_modelok, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_updateheader);
    buttons->addWidget(btn_createquote);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    setTabOrder(QuoteName, QuoteDescription);
    setTabOrder(QuoteDescription, PackageSel);
    setTabOrder(PackageSel, AddNewPackage);
    setTabOrder(AddNewPackage, QuoteModel);
    setTabOrder(QuoteModel, QuoteDate);
    setTabOrder(QuoteDate, btn_createquote);
    setTabOrder(btn_createquote, btn_cancel);
    setTabOrder(btn_cancel, btn_updateheader);
}

void TNewQuoteForm::QuoteNameChange() { CheckEnable(); }
void TNewQuoteForm::QuoteDescriptionChange() { CheckEnable(); }

// The package is taken from the combo's key each time the list closes. A closed list with no
// choice gives that key as is.
void TNewQuoteForm::PackageSelCloseUp() { PackageID = qint32(PackageSel->key()); }

void TNewQuoteForm::QuoteModelCloseUp()
{
    // A negative key means no model is chosen: the label is cleared and Create Quote stays off.
    // Any other model is checked by a TQuoteCreator, and the label turns green or red with the
    // result.
    ModelID = qint32(QuoteModel->key());
    if (ModelID < 0) {
        lb_modelok->clear();
        ModelComplete = false;
    } else {
        TQuoteCreator creator(*m_db);
        creator.Init(ModelID);
        ModelComplete = creator.checkQuoteModel();
        lb_modelok->setText(ModelComplete ? QStringLiteral("Model is complete!")
                                          : QStringLiteral("Model is not complete!"));
        lb_modelok->setStyleSheet(ModelComplete ? QStringLiteral("color: #008000;")
                                                : QStringLiteral("color: #FF0000;"));
    }
    CheckEnable();
}

void TNewQuoteForm::CheckEnable()
{
    // Create Quote needs a non-empty name, a non-empty description and a complete model. The
    // package is not required. Update Header is shown and enabled only while QuoteSetupID names a
    // header.
    btn_createquote->setEnabled(!QuoteName->text().isEmpty()
                                && !QuoteDescription->text().isEmpty() && ModelComplete);
    btn_updateheader->setVisible(QuoteSetupID != -1);
    btn_updateheader->setEnabled(QuoteSetupID != -1);
}

void TNewQuoteForm::AddNewPackageClick()
{
    openPackages();
    // A package added there can be chosen at once; the one chosen before stays chosen, unless
    // it was deleted there, so no header ever names a package that is gone.
    PackageSel->setRows(Packages::choices(*m_db), true);
    // The key is read again because the choice may have been cleared when its package was deleted.
    PackageID = qint32(PackageSel->key());
}

QuoteHeaders::Header TNewQuoteForm::header() const
{
    // The header is built from what the boxes show now. The date is passed as the edit's SQL text.
    return {QuoteName->text(), QuoteDescription->text(), QuoteDate->sqlText(), ModelID, PackageID};
}

QuoteHeaders::Shown TNewQuoteForm::shown() const
{
    // The header as last loaded or stored, with the model and package texts on screen, is what a
    // write compares against storage.
    return {m_storedHeader, QuoteModel->currentText(), PackageSel->currentText()};
}

void TNewQuoteForm::showStored()
{
    // A model or package deleted meanwhile is no longer offered, nor chosen.
    QuoteModel->setRows(QuoteModels::choicesWithCurrency(*m_db), true);
    PackageSel->setRows(Packages::choices(*m_db), true);
    PackageID = qint32(PackageSel->key());
    // Setting QuoteSetupID back to -1 also hides Update Header when QuoteModelCloseUp reaches
    // CheckEnable.
    if (QuoteSetupID != -1) {
        m_storedHeader = QuoteHeaders::load(*m_db, QuoteSetupID);
        // A header that is gone: what is typed here can create the quote anew.
        if (!m_storedHeader)
            QuoteSetupID = -1;
    }
    // The model as stored now, checked again; this also sets what may be pressed.
    QuoteModelCloseUp();
}

bool TNewQuoteForm::SaveQuoteHeader()
{
    const QuoteHeaders::Header h = header();
    if (!storeOrShowStored([&] { QuoteHeaders::save(*m_db, QuoteSetupID, h, shown()); },
                           [this] { showStored(); }))
        return false;
    // This is updated only after a successful write, so the next write compares against what this
    // window stored.
    m_storedHeader = h;
    return true;
}

TNewQuoteForm::Creation TNewQuoteForm::createQuote()
{
    const QuoteHeaders::Header h = header();
    bool written = false;
    // written says whether any lines came from the model. A refusal returns before m_storedHeader
    // changes. A write that stores but yields no lines still records the header, shows the error
    // box, and reports NoLines.
    if (!storeOrShowStored(
            [&] { written = QuoteHeaders::createQuote(*m_db, QuoteSetupID, h, ModelID, shown()); },
            [this] { showStored(); }))
        return Creation::Refused;
    m_storedHeader = h;
    if (!written) {
        dialogs().question(QStringLiteral("Quote not created"),
                           QStringLiteral("The quote could not be created. Please check model and "
                                          "header setup!"),
                           IDialogs::Icon::Error, {QStringLiteral("Close")}, 0, 0);
        return Creation::NoLines;
    }
    return Creation::Created;
}

bool TNewQuoteForm::SaveQuoteVariables() { return createQuote() == Creation::Created; }

void TNewQuoteForm::btn_createquoteClick()
{
    // With NoLines the user sees createQuote's error box first and then this warning, and the
    // window then closes as accepted.
    switch (createQuote()) {
    case Creation::Refused:
        // Said, and the window shows what is stored; what was typed stays for another try.
        return;
    case Creation::Created:
        // Yes opens the editor modally on QuoteSetupID and accepts only after the editor closes.
        // No keeps the window open, and CheckEnable shows Update Header if QuoteSetupID now names
        // a header.
        if (askNoYes(QStringLiteral("Quote created"),
                     QStringLiteral("Quote data created. Do you want to edit the quote now?"))) {
            openEditor(QuoteSetupID);
            accept();
        } else {
            CheckEnable();
        }
        return;
    case Creation::NoLines:
        dialogs().message(QStringLiteral("Quote not created"),
                          QStringLiteral("Quote data could not be created. Please try it again!"),
                          IDialogs::Icon::Warning);
        accept();
        return;
    }
}

void TNewQuoteForm::btn_updateheaderClick() { SaveQuoteHeader(); }

void TNewQuoteForm::btn_cancelClick() { reject(); }

void TNewQuoteForm::FillUpValues()
{
    // QuoteSetupID must be set before this is called. With no stored header the boxes keep what
    // they hold. Model and package are read back from the combos after setKey, so a key the list
    // does not hold is not taken on as the header's value.
    m_storedHeader = QuoteHeaders::load(*m_db, QuoteSetupID);
    if (const std::optional<QuoteHeaders::Header> &h = m_storedHeader) {
        QuoteName->setText(h->name);
        QuoteDescription->setText(h->description);
        QuoteModel->setKey(h->model);
        ModelID = qint32(QuoteModel->key());
        PackageSel->setKey(h->package);
        PackageID = qint32(PackageSel->key());
        // Only a yyyy-MM-dd date that parses replaces the date shown; otherwise the date stays as
        // it was, today's date in a new window.
        const QDate d = QDate::fromString(h->date, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            QuoteDate->setDate(d);
    }
    // This runs even when no header was found. It checks the model and sets what may be pressed.
    QuoteModelCloseUp();
}
