/*
 * The "Select Package" window, which lists packages and opens the package bulk edit for the one
 * chosen. The constructor builds the list, sets the default openEditor to a modal Teditpack, wires
 * click, double click and the open button, and fills the list. ListSelected takes the current row,
 * regenerates that package's quotes under a loading hold through storeOrShowStored, refuses a
 * package with incomplete quotes, and passes every quote id to openEditor. Cancel and Escape both
 * end the window with ResultCancel.
 */
#include "ui/quotes/packselect.h"

#include "core/common/QueryModel.h"
#include "core/quotes/PackageData.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LoadingHold.h"
#include "ui/common/SelectionList.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/packedit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Tselectpack::Tselectpack(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    openEditor = [this](qint32 packageId, const TIntArray &ids) {
        Teditpack f(m_db);
        f.Init(packageId, ids);
        f.exec();
    };

    // A double click and the Edit Package button both run btn_openClick.
    connect(QuoteGrid, &QTableView::clicked, this, [this] { guarded([&] { QuoteGridCellClick(); }); });
    connect(QuoteGrid, &QTableView::doubleClicked, this, [this] { guarded([&] { btn_openClick(); }); });
    connect(btn_open, &QPushButton::clicked, this, [this] { guarded([&] { btn_openClick(); }); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { btn_CancelClick(); });

    // FormCreate
    loadPackages();
}

void Tselectpack::setUpLayout()
{
    setObjectName(QStringLiteral("selectpack"));
    setWindowTitle(QStringLiteral("Select Package"));
    setFixedSize(600, 405);
    Help::setKeyword(this, QStringLiteral("html/SelectPaclage.html"));

    // The packages, titled as the quote selection's columns are.
    const SelectionList list = makeSelectionList(
        this, m_db, QStringLiteral("Pack_ID"),
        {{QStringLiteral("Pack_Name"), QStringLiteral("QS_Name")},
         {QStringLiteral("Pack_Description"), QStringLiteral("QS_Description")}});
    QuoteGrid = list.grid;
    m_model = list.model;

    btn_open = makeButton(this, "btn_open", QStringLiteral("Edit Package"));
    btn_Cancel = makeButton(this, "btn_Cancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_open);
    buttons->addWidget(btn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QuoteGrid, 1);
    layout->addLayout(buttons);
    setTabOrder(QuoteGrid, btn_open);
    setTabOrder(btn_open, btn_Cancel);
}

void Tselectpack::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    FormShow();
}

void Tselectpack::FormShow()
{
    // Focus goes to Cancel only on the first show; a later show keeps the focus where it was.
    if (m_shownBefore)
        return;
    m_shownBefore = true;
    btn_Cancel->setFocus();
}

void Tselectpack::ListSelected()
{
    const QModelIndex current = QuoteGrid->currentIndex();
    // An empty list has no package to choose.
    if (!current.isValid())
        return;
    const qint32 id = qint32(m_model->key(current.row()));
    // A key of -1 means no package in that row, and nothing is chosen.
    if (id == -1)
        return;
    // The id is recorded before the regeneration, so it is already set even when that step is
    // refused.
    SelectedPackageID = id;
    const QString name = m_model->value(current.row(), QStringLiteral("Pack_Name")).toString();
    Packages::BulkEditQuotes quotes;
    // Bringing thousands of quotes up to date takes seconds: the window says it works, and a
    // click made meanwhile (on another package, or "Cancel") does not act once it is done.
    if (!storeOrShowStored(
            [&] {
                LoadingHold hold(this);
                quotes = Packages::regenerateQuotes(*m_db, id, name);
            },
            [this] { loadPackages(); }))
        return;
    // A package with any incomplete quote gets an error and no editor. All of its quotes' ids go
    // to the editor only when none are incomplete.
    if (!quotes.incomplete.isEmpty()) {
        dialogs().message(QStringLiteral("Package issue"),
                          QStringLiteral("Package is not ready for bulk edit. Check individual "
                                         "models for completeness!"),
                          IDialogs::Icon::Error);
        return;
    }
    openEditor(SelectedPackageID, quotes.all);
}

void Tselectpack::loadPackages()
{
    loadSelectionList({QuoteGrid, m_model}, Packages::listQuery(), {250, 350});
    // After each fill the first row is marked again, including after a refused regeneration.
    markFirstRow({QuoteGrid, m_model});
}

void Tselectpack::btn_CancelClick()
{
    // Cancel clears the chosen id. Escape, through reject, ends with the same result but leaves
    // SelectedPackageID as it was.
    SelectedPackageID = -1;
    done(ResultCancel);
}

void Tselectpack::reject() { done(ResultCancel); }
