/*
 * Implements the quote picker: the constructor builds the grid and buttons, fills the list and
 * marks its first row, and wires the double-click and the two action buttons through guarded,
 * while Cancel is wired directly. ListSelected accepts only a quote whose header has lines. A
 * quote without lines is reported, sent to openHeader, and then ends the dialog with
 * ResultQuoteMissing, so the caller can tell it apart from an acceptance. Cancel and reject both
 * close with ResultCancel.
 */
#include "ui/quotes/selectquote.h"

#include "core/common/QueryModel.h"
#include "core/quotes/QuoteHeaders.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/QuoteList.h"
#include "ui/quotes/makequote.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TQuoteSelect::TQuoteSelect(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    // The default opens the header window modally, so ListSelected's done() runs only after that
    // window is shut.
    openHeader = [this](qint32 id) {
        TNewQuoteForm f(m_db);
        f.QuoteSetupID = id;
        f.FillUpValues();
        f.exec();
    };

    connect(QuoteGrid, &QTableView::doubleClicked, this, [this] { guarded([&] { btn_openClick(); }); });
    connect(btn_open, &QPushButton::clicked, this, [this] { guarded([&] { btn_openClick(); }); });
    connect(lb_editquoteheader, &QPushButton::clicked, this,
            [this] { guarded([&] { lb_editquoteheaderClick(); }); });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { btn_CancelClick(); });

    // FormCreate
    loadQuoteList({QuoteGrid, m_model});
    markFirstRow({QuoteGrid, m_model});
}

void TQuoteSelect::setUpLayout()
{
    setObjectName(QStringLiteral("QuoteSelect"));
    setWindowTitle(QStringLiteral("Select Quote"));
    setFixedSize(600, 405);
    Help::setKeyword(this, QStringLiteral("html/SelectQuote.html"));

    const SelectionList list = makeQuoteList(this, m_db);
    QuoteGrid = list.grid;
    m_model = list.model;

    lb_editquoteheader = makeButton(this, "lb_editquoteheader", QStringLiteral("Edit Quote Header"));
    btn_open = makeButton(this, "btn_open", QStringLiteral("Edit Quote"));
    btn_Cancel = makeButton(this, "btn_Cancel", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lb_editquoteheader);
    buttons->addStretch(1);
    buttons->addWidget(btn_open);
    buttons->addWidget(btn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QuoteGrid, 1);
    layout->addLayout(buttons);
    setTabOrder(QuoteGrid, lb_editquoteheader);
    setTabOrder(lb_editquoteheader, btn_open);
    setTabOrder(btn_open, btn_Cancel);
}

qint32 TQuoteSelect::currentId() const
{
    // Without a current cell the result is -1; otherwise it is the key of the model row under the
    // current cell, narrowed to qint32.
    const QModelIndex i = QuoteGrid->currentIndex();
    if (!i.isValid())
        return -1;
    return qint32(m_model->key(i.row()));
}

void TQuoteSelect::ListSelected()
{
    const qint32 id = currentId();
    if (id == -1)
        return; // an empty list has no quote to pick
    SelectedQuoteID = id;
    // SelectedQuoteID is set before this branch, so a caller that receives ResultQuoteMissing
    // still knows which quote was picked.
    if (QuoteHeaders::hasLines(*m_db, id)) {
        done(QDialog::Accepted);
        return;
    }
    dialogs().message(QStringLiteral("Quote missing"),
                      QStringLiteral("Quote data is missing. Recreate the quote!"),
                      IDialogs::Icon::Warning);
    // The warning comes first, then the header window, and only then does the dialog close with
    // its distinct result.
    openHeader(id);
    done(ResultQuoteMissing);
}

void TQuoteSelect::lb_editquoteheaderClick()
{
    const qint32 id = currentId();
    if (id == -1)
        return;
    SelectedQuoteID = id;
    openHeader(id);
}

void TQuoteSelect::btn_CancelClick()
{
    // Only Cancel clears the choice to -1; reject() leaves SelectedQuoteID as it was.
    SelectedQuoteID = -1;
    done(ResultCancel);
}

void TQuoteSelect::reject() { done(ResultCancel); }
