/*
 * A dialog for choosing a listed quote and copying it under a new name and description, either
 * keeping its model or with a new model under a typed prefix. Choosing a row, by click or
 * keyboard, fills the name and description boxes and sets SelectedQuoteID. The copy button then
 * takes the same-model or the new-model path; both run through copyAndReport, which shows the
 * outcome and closes the dialog as accepted only when the quote was copied. Cancel, Escape and the
 * window's close all go through btn_CloseClick, which sets SelectedQuoteID to -1.
 */
#include "ui/quotes/copyquote.h"

#include "core/app/Failure.h"
#include "core/common/QueryModel.h"
#include "core/quotes/QuoteCopy.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/QuoteList.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

TQuoteCopy::TQuoteCopy(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    // A click fills the boxes from the clicked row; a failure reading the row is handled by
    // guarded.
    connect(QuoteGrid, &QTableView::clicked, this,
            [this](const QModelIndex &i) { guarded([&] { QuoteGridCellClick(i.row()); }); });
    // A row reached with the keyboard is taken as a click would take it, so the row shown
    // selected is always the one that is copied.
    connect(QuoteGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList rows = QuoteGrid->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            guarded([&] { QuoteGridCellClick(rows.first().row()); });
    });
    // Toggling only enables or clears the prefix box, so it needs no guard.
    connect(chk_keepmodel, &QCheckBox::toggled, this, [this] { chk_keepmodelChange(); });
    connect(btn_copy, &QPushButton::clicked, this, [this] { guarded([&] { btn_copyClick(); }); });
    connect(btn_Close, &QPushButton::clicked, this, [this] { btn_CloseClick(); });

    // FormCreate
    loadQuoteList({QuoteGrid, m_model});
    // The check box is checked in setUpLayout before the toggled connection exists, so the prefix
    // box has to be disabled here by hand.
    ed_prefix->setEnabled(false);
}

void TQuoteCopy::setUpLayout()
{
    setObjectName(QStringLiteral("QuoteCopy"));
    setWindowTitle(QStringLiteral("Select Quote"));
    setFixedSize(663, 534);
    Help::setKeyword(this, QStringLiteral("html/CopyQuote.html"));

    // The grid and its model are made together; the dialog keeps both, reading row values and keys
    // through the model.
    const SelectionList list = makeQuoteList(this, m_db);
    QuoteGrid = list.grid;
    m_model = list.model;
    // The header is hidden, so the grid shows only the rows.
    QuoteGrid->horizontalHeader()->hide();

    ed_copyas = new QLineEdit(this);
    ed_copyas->setObjectName(QStringLiteral("ed_copyas"));
    ed_description = new QLineEdit(this);
    ed_description->setObjectName(QStringLiteral("ed_description"));
    chk_keepmodel = new QCheckBox(QStringLiteral("Same model"), this);
    chk_keepmodel->setObjectName(QStringLiteral("chk_keepmodel"));
    chk_keepmodel->setChecked(true);
    ed_prefix = new QLineEdit(this);
    ed_prefix->setObjectName(QStringLiteral("ed_prefix"));
    btn_copy = makeButton(this, "btn_copy", QStringLiteral("Copy Quote"));
    btn_Close = makeButton(this, "btn_Close", QStringLiteral("Cancel"));

    auto *fields = new QGridLayout;
    fields->addWidget(makeLabel(this, "lbl_copyas", QStringLiteral("Copy as:"), ed_copyas), 0, 0);
    fields->addWidget(ed_copyas, 0, 1);
    fields->addWidget(makeLabel(this, "lbl_description", QStringLiteral("Description:"), ed_description), 1, 0);
    fields->addWidget(ed_description, 1, 1);
    fields->addWidget(chk_keepmodel, 2, 1);
    fields->addWidget(makeLabel(this, "lbl_prefix", QStringLiteral("Model prefix:"), ed_prefix), 3, 0);
    fields->addWidget(ed_prefix, 3, 1);
    fields->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_copy);
    buttons->addWidget(btn_Close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QuoteGrid, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // Tab moves from the list through the boxes to the buttons in the order they appear.
    setTabOrder(QuoteGrid, ed_copyas);
    setTabOrder(ed_copyas, ed_description);
    setTabOrder(ed_description, chk_keepmodel);
    setTabOrder(chk_keepmodel, ed_prefix);
    setTabOrder(ed_prefix, btn_copy);
    setTabOrder(btn_copy, btn_Close);
}

void TQuoteCopy::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // FormShow
    ed_copyas->setFocus();
}

void TQuoteCopy::QuoteGridCellClick(int row)
{
    ed_copyas->setText(m_model->value(row, QStringLiteral("QS_Name")).toString());
    ed_description->setText(m_model->value(row, QStringLiteral("QS_Description")).toString());
    // The row's key is what the copy uses; the boxes hold only the name and description that the
    // new quote is to carry.
    SelectedQuoteID = qint32(m_model->key(row));
}

void TQuoteCopy::chk_keepmodelChange()
{
    const bool same = chk_keepmodel->isChecked();
    // Checking Same model empties and disables the prefix; unchecking enables an empty box.
    if (same)
        ed_prefix->clear();
    ed_prefix->setEnabled(!same);
}

void TQuoteCopy::btn_copyClick()
{
    // The check box alone decides which copy runs, and so whether the prefix is passed on.
    if (chk_keepmodel->isChecked())
        CopyQuoteSameModel();
    else
        CopyQuoteNewModel();
}

void TQuoteCopy::CopyQuoteSameModel()
{
    copyAndReport([this] {
        return QuoteCopy::copySameModel(*m_db, SelectedQuoteID, {ed_copyas->text(), ed_description->text()});
    });
}

void TQuoteCopy::CopyQuoteNewModel()
{
    copyAndReport([this] {
        return QuoteCopy::copyNewModel(*m_db, SelectedQuoteID, {ed_copyas->text(), ed_description->text()},
                                       ed_prefix->text());
    });
}

void TQuoteCopy::copyAndReport(const std::function<QuoteCopy::Result()> &copy)
{
    // Left empty when the copy throws a Failure, which the messages below treat like any other
    // failed copy.
    std::optional<QuoteCopy::Outcome> outcome;
    try {
        outcome = copy().outcome;
    } catch (const Failure &) {
        // A failing statement: the copy has rolled back every write, so the quote is simply not
        // copied, and the window stays as it is for another try.
    }
    // An empty outcome compares unequal, so only a completed copy closes the dialog.
    if (outcome == QuoteCopy::Outcome::Copied) {
        dialogs().message(QStringLiteral("Quote Copied"), QStringLiteral("The quote is copied successfully."),
                          IDialogs::Icon::Information);
        done(QDialog::Accepted);
        return;
    }
    // ModelMissing gets its own message; any other outcome, or a Failure, gets the general one.
    dialogs().message(QStringLiteral("Quote Not Copied"),
                      outcome == QuoteCopy::Outcome::ModelMissing
                          ? QStringLiteral("Model could not be copied.")
                          : QStringLiteral("The quote could not be copied."),
                      IDialogs::Icon::Information);
    // A source or model found gone was deleted after the list was read: the list shows the
    // quotes as stored now, and the typed name and description stay for another choice.
    if (outcome && SelectedQuoteID > 0)
        loadQuoteList({QuoteGrid, m_model});
}

void TQuoteCopy::btn_CloseClick()
{
    // -1 fails the positive-ID check in copyAndReport, so the dialog holds no chosen quote once it
    // is closed.
    SelectedQuoteID = -1;
    done(QDialog::Rejected);
}

// Escape and the window's close reach reject, so they clear the choice just as Cancel does.
void TQuoteCopy::reject() { btn_CloseClick(); }
