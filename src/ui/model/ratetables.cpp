/*
 * Lists every rate-table variable with the value valid on the chosen date and sets a value from
 * that date on. ReadRateTable reads RateList for the date, and FillRateTable rebuilds the grid and
 * resets SelectedRate and the edit boxes. Selecting a row only records SelectedRate and clears the
 * boxes. A double click loads that rate into the boxes, and the value box's guarded signal enables
 * Save only while the text is a number. Saving writes through RateTable::setValue and then reads
 * the list again. Every handler except the one that toggles the Save button runs inside guarded.
 */
#include "ui/model/ratetables.h"

#include "ui/common/CalendarDateEdit.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/NumberEdit.h"
#include "core/common/Numbers.h"
#include "ui/common/Widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Creates a named label tied to the control it describes.
QLabel *label(const QString &name, const QString &text, QWidget *parent, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

} // namespace

TRateForm::TRateForm(Sql::Database db, QWidget *parent)
    : QDialog(parent)
    , m_db(std::move(db))
{
    setUpLayout();

    connect(RateDate, &QDateEdit::dateChanged, this, [this] { guarded([&] { RateDateChange(); }); });
    // The first argument of currentCellChanged is the new current row, which is -1 when no cell is
    // current.
    connect(RateGrid, &QTableWidget::currentCellChanged, this,
            [this](int row) { guarded([&] { RateGridSelection(row); }); });
    connect(RateGrid, &QTableWidget::cellDoubleClicked, this,
            [this] { guarded([&] { RateGridDblClick(); }); });
    // The value box reports whether its text is a number, and that alone decides whether Save is
    // enabled.
    connect(RateValue, &NumberEdit::guarded, this, &TRateForm::RateValueGuarded);
    connect(btn_SaveValue, &QPushButton::clicked, this, [this] { guarded([&] { btn_SaveValueClick(); }); });
    connect(btn_Close, &QPushButton::clicked, this, &QDialog::accept);

    // Opening: today, nothing to save, the list as of today.
    {
        // Blocked so that setting today's date does not fire RateDateChange; the single read
        // happens explicitly at the end of the constructor.
        const QSignalBlocker block(RateDate);
        RateDate->setDate(QDate::currentDate());
    }
    btn_SaveValue->setEnabled(false);
    guarded([&] { ReadRateTable(); });
}

void TRateForm::setUpLayout()
{
    setObjectName(QStringLiteral("RateForm"));
    setWindowTitle(QStringLiteral("Rate Table Data"));
    Help::setKeyword(this, QStringLiteral("html/RateTable.html"));
    resize(900, 832);
    setMinimumSize(900, 700);
    setMaximumSize(1400, 1000);

    RateDate = new CalendarDateEdit(this);
    RateDate->setObjectName(QStringLiteral("RateDate"));
    RateName = new QLabel(this);
    RateName->setObjectName(QStringLiteral("RateName"));
    RateName->setMinimumWidth(200);
    RateName->setFrameShape(QFrame::StyledPanel);
    RateValue = new NumberEdit(this);
    RateValue->setObjectName(QStringLiteral("RateValue"));
    btn_SaveValue = makeButton(this, "btn_SaveValue", QStringLiteral("Save Value"));
    // Four columns: name, value, valid from and valid until.
    RateGrid = new QTableWidget(0, 4, this);
    RateGrid->setObjectName(QStringLiteral("RateGrid"));
    RateGrid->setToolTip(QStringLiteral("Doubleclick to edit value!"));
    btn_Close = makeButton(this, "btn_Close", QStringLiteral("Close"));

    RateGrid->setHorizontalHeaderLabels({QStringLiteral("Rate name"), QStringLiteral("Rate Value"),
                                         QStringLiteral("Valid From"),
                                         QStringLiteral("Valid Until")});
    QHeaderView *hh = RateGrid->horizontalHeader();
    QFont bold = hh->font();
    bold.setBold(true);
    hh->setFont(bold);
    hh->setDefaultAlignment(Qt::AlignCenter);
    hh->setDefaultSectionSize(120);
    hh->setStretchLastSection(false);
    RateGrid->verticalHeader()->hide();
    // Each row is the font height plus 8 pixels.
    RateGrid->verticalHeader()->setDefaultSectionSize(RateGrid->fontMetrics().height() + 8);
    RateGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    RateGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    RateGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RateGrid->setWordWrap(false);
    // Tab leaves the grid for "Close", as the tab order says, instead of walking its cells.
    RateGrid->setTabKeyNavigation(false);

    auto *form = new QGridLayout;
    form->addWidget(label(QStringLiteral("lbl_date"), QStringLiteral("As of Date:"), this, RateDate), 0, 0);
    form->addWidget(RateDate, 0, 1);
    form->addWidget(label(QStringLiteral("lbl_ratename"), QStringLiteral("Rate name:"), this, RateValue), 1, 0);
    form->addWidget(RateName, 1, 1);
    form->addWidget(label(QStringLiteral("lbl_ratevalue"), QStringLiteral("Rate value:"), this, RateValue), 2, 0);
    form->addWidget(RateValue, 2, 1);
    form->addWidget(btn_SaveValue, 2, 2);
    form->setColumnStretch(3, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btn_Close);
    bottom->addStretch();
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(label(QStringLiteral("lbl_rates"), QStringLiteral("Rates as of Date:"), this, RateGrid));
    v->addWidget(RateGrid, 1);
    v->addLayout(bottom);
    setTabOrder(RateDate, RateValue);
    setTabOrder(RateValue, btn_SaveValue);
    setTabOrder(btn_SaveValue, RateGrid);
    setTabOrder(RateGrid, btn_Close);
}

void TRateForm::ReadRateTable()
{
    RateList.clear();
    // The date goes to the query as text in the form sqlText gives.
    RateList = RateTable::readRates(*m_db, RateDate->sqlText());
    FillRateTable();
    // The fill has cleared the selection, so nothing is loaded for editing and the value box stays
    // off.
    RateValue->setEnabled(false);
}

void TRateForm::FillRateTable()
{
    {
        // Blocked so that clearing the rows and the current index do not call RateGridSelection
        // while the list is half rebuilt.
        const QSignalBlocker block(RateGrid);
        // Dropping every row first means no item from the previous list survives into the new one.
        RateGrid->setRowCount(0);
        RateGrid->setRowCount(int(RateList.size()));
        for (int i = 0; i < RateList.size(); ++i) {
            const TRateData &r = RateList[i];
            // A null value shows as an empty cell, not as 0.
            const QString texts[4] = {r.VariableName,
                                      r.ValueIsNull ? QString() : Numbers::general(r.Value),
                                      r.DateFrom, r.DateTo};
            for (int c = 0; c < 4; ++c) {
                auto *item = new QTableWidgetItem(texts[c]);
                item->setTextAlignment(c == 0 ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                              : Qt::Alignment(Qt::AlignCenter));
                RateGrid->setItem(i, c, item);
            }
        }
        // The fill leaves no current cell, so the first click on any row reports a real change of
        // row.
        RateGrid->setCurrentIndex(QModelIndex());
    }
    // The name column is fitted only when there are rows; an empty list keeps its previous width.
    if (!RateList.isEmpty())
        RateGrid->resizeColumnToContents(0);
    SelectedRate = -1;
    RateName->clear();
    RateValue->clear();
}

void TRateForm::RateDateChange()
{
    btn_SaveValue->setEnabled(false);
    ReadRateTable();
}

void TRateForm::RateGridSelection(int row)
{
    // A row outside the list, or -1, leaves nothing selected.
    SelectedRate = row < RateList.size() ? row : -1;
    RateValue->clear();
    RateName->clear();
    // Selecting only marks the rate; its value is loaded by a double click, so the box stays off
    // until then.
    RateValue->setEnabled(false);
}

void TRateForm::RateGridDblClick()
{
    // Right after a read nothing is selected yet: the grid's current row, if any, is meant.
    if (SelectedRate < 0) {
        const int row = RateGrid->currentRow();
        if (row < 0 || row >= RateList.size())
            return;
        SelectedRate = row;
    }
    // SelectedRate is within RateList here: RateGridSelection and the check above only admit rows
    // of the list.
    const TRateData &e = RateList[SelectedRate];
    RateName->setText(e.VariableName);
    const QString text = e.ValueIsNull ? QString() : Numbers::general(e.Value);
    RateValue->setText(text);
    // Pasted junk puts back this rate's value, never one loaded or typed for another rate.
    RateValue->setLastValid(text);
    // Save stays off until the value box reports a number after an edit.
    btn_SaveValue->setEnabled(false);
    RateValue->setEnabled(true);
}

void TRateForm::RateValueGuarded(bool isNumber)
{
    btn_SaveValue->setEnabled(isNumber);
}

void TRateForm::btn_SaveValueClick()
{
    // The selection must still point into the list as last read.
    if (SelectedRate < 0 || SelectedRate >= RateList.size())
        return;
    const TRateData &e = RateList[SelectedRate];
    const QString text = RateValue->text();
    // Text that does not parse as a number stores nothing and leaves the box as it is.
    std::optional<double> v = Numbers::parse(text);
    if (!v)
        return;
    // The box was given the value with 15 digits: that text, typed back or restored after a
    // refused paste, stands for the value stored, not for the rounded number it reads as.
    if (!e.ValueIsNull && Numbers::standsFor(text, e.Value))
        v = e.Value;
    // A rate gone from the table: the list shows what is stored, and the value, which has no
    // place to go, is let go with the message.
    if (!storeOrShowStored([&] { RateTable::setValue(*m_db, e, RateDate->sqlText(), *v); },
                           [this] { ReadRateTable(); }))
        return;
    // After a successful store, Save is turned off and the list is read again, so the grid shows
    // the new value as of the chosen date.
    btn_SaveValue->setEnabled(false);
    ReadRateTable();
}
