#include "ui/quotes/makequote.h"

#include "core/app/Globals.h"
#include "core/app/Sql.h"
#include "ui/common/CalendarDateEdit.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LookupCombo.h"
#include "ui/common/Widgets.h"
#include "core/model/buildquote.h"
#include "ui/quotes/Packages.h"
#include "ui/quotes/editquote.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kPackageQuery = QStringLiteral(
    "SELECT Pack_ID, Pack_Name || ' : ' || Pack_Description as Pack FROM Package ORDER BY Pack ASC");
const QString kModelQuery =
    QStringLiteral("SELECT ModelID, ModelName, ModelCurrency FROM QuoteModel ORDER BY ModelName ASC");

} // namespace

TNewQuoteForm::TNewQuoteForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NewQuoteForm"));
    setWindowTitle(QStringLiteral("Create New Quote"));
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

    openPackages = [] {
        TPackageForm f;
        f.exec();
    };
    openEditor = [](qint32 id) {
        TEditQuoteForm f(Sql::open(Glob.DataBaseDir));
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
    connect(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });

    // FormCreate
    QuoteSetupID = -1;
    PackageID = -1;
    QuoteModel->load(kModelQuery);
    PackageSel->load(kPackageQuery);
    ModelComplete = false;
    QuoteDate->setDate(QDate::currentDate());
    btn_updateheader->hide();
    CheckEnable();
}

void TNewQuoteForm::QuoteNameChange() { CheckEnable(); }
void TNewQuoteForm::QuoteDescriptionChange() { CheckEnable(); }

void TNewQuoteForm::PackageSelCloseUp() { PackageID = qint32(PackageSel->key()); }

void TNewQuoteForm::QuoteModelCloseUp()
{
    ModelID = qint32(QuoteModel->key());
    if (ModelID < 0) {
        lb_modelok->clear();
        ModelComplete = false;
    } else {
        TQuoteCreator creator;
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
    PackageSel->load(kPackageQuery, {}, true);
    PackageID = qint32(PackageSel->key());
}

bool TNewQuoteForm::SaveQuoteHeader()
{
    Sql::Connection db;
    Sql::Transaction tr(db);
    const bool update = QuoteSetupID != -1;
    Sql::Statement st = db.prepare(
        update ? QStringLiteral("UPDATE QuoteSetup SET QS_Name=:Name, QS_Description=:Description, "
                                "QS_Date=:Date, QS_Model=:Model, QS_Package=:Package, "
                                "QS_Currency=:Currency WHERE QS_ID=:QSID")
               : QStringLiteral("INSERT INTO QuoteSetup (QS_Name, QS_Description, QS_Date, QS_Model, "
                                "QS_Package, QS_Currency) VALUES (:Name, :Description, :Date, "
                                ":Model, :Package, :Currency)"));
    st.bind(QStringLiteral(":Name"), QuoteName->text());
    st.bind(QStringLiteral(":Description"), QuoteDescription->text());
    st.bind(QStringLiteral(":Date"), QuoteDate->sqlText());
    st.bind(QStringLiteral(":Model"), ModelID);
    st.bind(QStringLiteral(":Package"), PackageID);
    st.bind(QStringLiteral(":Currency"), QString(QLatin1String("")));
    if (update)
        st.bind(QStringLiteral(":QSID"), QuoteSetupID);
    st.run();
    // An update that finds no header must not pass for a saved one: the lines generated next
    // would belong to no header.
    if (update && db.changes() != 1)
        throw Sql::Error(QStringLiteral("The quote header no longer exists."));
    const qint32 newId = update ? QuoteSetupID : qint32(db.lastInsertId());
    tr.commit();
    QuoteSetupID = newId;
    return true;
}

bool TNewQuoteForm::SaveQuoteVariables()
{
    TQuoteCreator creator;
    creator.Init(ModelID);
    if (!creator.SaveQuoteVariables(QuoteSetupID, ModelID)) {
        dialogs().question(QStringLiteral("Quote not created"),
                           QStringLiteral("The quote could not be created. Please check model and "
                                          "header setup!"),
                           IDialogs::Icon::Error, {QStringLiteral("Close")}, 0, 0);
        return false;
    }
    return true;
}

void TNewQuoteForm::btn_createquoteClick()
{
    SaveQuoteHeader();
    if (SaveQuoteVariables()) {
        if (askNoYes(QStringLiteral("Quote created"),
                     QStringLiteral("Quote data created. Do you want to edit the quote now?"))) {
            openEditor(QuoteSetupID);
            accept();
        } else {
            CheckEnable();
        }
    } else {
        dialogs().message(QStringLiteral("Quote not created"),
                          QStringLiteral("Quote data could not be created. Please try it again!"),
                          IDialogs::Icon::Warning);
        accept();
    }
}

void TNewQuoteForm::btn_updateheaderClick() { SaveQuoteHeader(); }

void TNewQuoteForm::btn_cancelClick() { reject(); }

void TNewQuoteForm::FillUpValues()
{
    Sql::Connection db;
    Sql::Statement st = db.prepare(QStringLiteral(
        "SELECT QS_Name, QS_Description, QS_Model, QS_Package, QS_Date FROM QuoteSetup WHERE QS_ID=:QSID"));
    st.bind(QStringLiteral(":QSID"), QuoteSetupID);
    if (st.next()) {
        QuoteName->setText(st.text(0));
        QuoteDescription->setText(st.text(1));
        QuoteModel->setKey(st.integer(2));
        ModelID = qint32(QuoteModel->key());
        PackageSel->setKey(st.isNull(3) ? -1 : st.integer(3));
        PackageID = qint32(PackageSel->key());
        const QDate d = QDate::fromString(st.text(4), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            QuoteDate->setDate(d);
    }
    QuoteModelCloseUp();
}
