#include "ui/quotes/editquote.h"

#include "core/quotes/QuoteSheet.h"
#include "core/sheet/WorkbookWriter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/SheetView.h"
#include "ui/common/Widgets.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TEditQuoteForm::TEditQuoteForm(Sql::Database db, QWidget *parent)
    : TEditQuoteForm(std::move(db), Behaviour(), parent)
{
    setObjectName(QStringLiteral("EditQuoteForm"));
    setWindowTitle(QStringLiteral("Edit Quote"));
    Help::setKeyword(this, QStringLiteral("html/EditQuote.html"));
    // Creation: the title row stands before anything is loaded.
    m_sheet.setColumnCount(QuoteDocument::BlockWidth);
    QuoteSheet::writeHeaderRow(m_sheet, 0, true);
}

TEditQuoteForm::TEditQuoteForm(Sql::Database db, const Behaviour &behaviour, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_behaviour(behaviour), m_doc(*m_db)
{
    layoutWindow();
    connectControls();
    m_doc.ReloadRates = false;
}

void TEditQuoteForm::layoutWindow()
{
    resize(1678, 1011);
    setMinimumSize(600, 500);
    // On a smaller screen the window fits the screen rather than running off it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableSize();
        if (avail.width() < width() || avail.height() < height())
            resize(std::max(600, std::min(width(), avail.width() * 9 / 10)),
                   std::max(500, std::min(height(), avail.height() * 9 / 10)));
    }

    QuoteGrid = new SheetView(this);
    QuoteGrid->setObjectName(QStringLiteral("QuoteGrid"));
    QuoteGrid->setSheet(&m_sheet);
    btn_Save = makeButton(this, "btn_Save", QStringLiteral("Save && Close"));
    btn_Calculate = makeButton(this, "btn_Calculate", QStringLiteral("Calculate Quote"));
    btn_cancel = makeButton(this, "btn_cancel", QStringLiteral("Cancel && Close"));
    btn_hide = makeButton(this, "btn_hide", QStringLiteral("Hide Info Columns"));
    btn_showhidden = makeButton(this, "btn_showhidden", QStringLiteral("Show Info Columns"));
    btn_Export = makeButton(this, "btn_Export", QStringLiteral("Export to Excel"));
    btn_RefreshRates = makeButton(this, "btn_RefreshRates", QStringLiteral("Refresh Rates"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_Calculate);
    buttons->addWidget(btn_RefreshRates);
    buttons->addWidget(btn_hide);
    buttons->addWidget(btn_showhidden);
    buttons->addStretch(1);
    buttons->addWidget(btn_Export);
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(QuoteGrid, 1);
    layout->addLayout(buttons);

    setTabOrder(btn_Save, btn_Calculate);
    setTabOrder(btn_Calculate, btn_cancel);
    setTabOrder(btn_cancel, QuoteGrid);
    setTabOrder(QuoteGrid, btn_hide);
    setTabOrder(btn_hide, btn_showhidden);
    setTabOrder(btn_showhidden, btn_Export);
    setTabOrder(btn_Export, btn_RefreshRates);
}

void TEditQuoteForm::connectControls()
{
    QuoteGrid->setCanEdit([this](int r, int c) { return isEditCell(r, c); });
    QuoteGrid->setValidateEntry([this](int r, int c, const QString &t) {
        bool keep = false;
        guarded([&] { keep = QuoteGridValidateEntry(r, c, t); });
        return keep;
    });
    QuoteGrid->setHintFor([this](int r, int c) { return m_doc.hintAt(r, c); });

    auto wire = [this](QPushButton *b, void (TEditQuoteForm::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { guarded([&] { (this->*h)(); }); });
    };
    wire(btn_Save, &TEditQuoteForm::btn_SaveClick);
    wire(btn_Calculate, &TEditQuoteForm::btn_CalculateClick);
    wire(btn_cancel, &TEditQuoteForm::btn_cancelClick);
    wire(btn_hide, &TEditQuoteForm::btn_hideClick);
    wire(btn_showhidden, &TEditQuoteForm::btn_showhiddenClick);
    wire(btn_Export, &TEditQuoteForm::btn_ExportClick);
    wire(btn_RefreshRates, &TEditQuoteForm::btn_RefreshRatesClick);
}

void TEditQuoteForm::Init(qint32 QS_ID) { initQuotes({QS_ID}); }

void TEditQuoteForm::initQuotes(const TIntArray &quoteIds)
{
    QuoteIDs = quoteIds;
    setSaved(true);
    m_doc.TableValuesFromSave = false;
}

void TEditQuoteForm::setSaved(bool saved)
{
    m_doc.setSaved(saved);
    btn_Save->setEnabled(!saved);
}

bool TEditQuoteForm::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && !DataLoaded)
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    return QDialog::event(e);
}

void TEditQuoteForm::FormActivate()
{
    if (DataLoaded)
        return;
    // Set first: a failed load must not come back with a new error box at every activation.
    DataLoaded = true;
    guarded([&] {
        LoadData();
        if (m_behaviour.calculateAgainOnOpen)
            calculate();
    });
}

void TEditQuoteForm::LoadData()
{
    {
        Sheet::Batch batch(m_sheet);
        if (m_behaviour.wholeHeaderRow) {
            // The lines of an earlier load (and a P&L block below them) go; the title row stays.
            m_sheet.setRowCount(1);
            m_sheet.setColumnCount(QuoteDocument::BlockWidth);
        } else {
            m_sheet.clear(1, 1);
        }
        m_doc.clear();
        for (int q = 0; q < QuoteIDs.size(); ++q) {
            if (!m_behaviour.wholeHeaderRow)
                QuoteSheet::writeHeaderRow(m_sheet, q, false);
            // A header that is gone ends the loading; the quotes before it stay.
            if (!m_doc.LoadQuote(q, QuoteIDs[q]))
                break;
            QuoteSheet::writeLoadedQuote(m_sheet, m_doc, q);
        }
        if (m_behaviour.pnlAfterAllPrices) {
            PnLFirstRow = m_sheet.rowCount() + 3;
        } else {
            if (m_doc.Quotes.isEmpty())
                return;
            m_sheet.autoSizeColumn(0);
            m_sheet.autoSizeColumn(3);
            m_sheet.autoSizeColumn(4);
        }
        fitColumns(); // the stored values stand readable behind the warning
    }
    if (m_behaviour.warnStoredRates && m_doc.TableValuesFromSave && !m_doc.ReloadRates)
        dialogs().message(QStringLiteral("Warning"),
                          QStringLiteral("Some table values loaded from save. You might want to "
                                         "refresh those to the related table data!"),
                          IDialogs::Icon::Warning);
    calculate();
    Sheet::Batch batch(m_sheet);
    if (m_behaviour.pnlAfterAllPrices) {
        for (int c = 0; c < m_sheet.columnCount(); ++c)
            m_sheet.autoSizeColumn(c);
    } else {
        // The error texts of the first pass would run into the empty cells to their right in
        // a spreadsheet; here the info columns are fitted to them instead.
        m_sheet.autoSizeColumn(3);
        m_sheet.autoSizeColumn(4);
        fitColumns();
    }
}

void TEditQuoteForm::calculate()
{
    Sheet::Batch batch(m_sheet);
    m_doc.runCalculation();
    QuoteSheet::writeResults(m_sheet, m_doc);
    if (m_behaviour.pnlAfterAllPrices) {
        if (m_doc.AllPricesOk)
            QuoteSheet::writePnL(m_sheet, m_doc, m_doc.pnlFigures(), {PnLFirstRow});
    } else if (!m_doc.Quotes.isEmpty() && m_doc.priceOk(0)) {
        QuoteSheet::writePnL(m_sheet, m_doc, m_doc.pnlFigures(),
                             {int(m_doc.Quotes[0].QuoteLines.size()) + 6});
    }
}

void TEditQuoteForm::fitColumns()
{
    // The grid cuts a text at its cell's edge, so a price or a P&L name wider than its column
    // would be unreadable; each pass widens what it wrote into. Hidden columns stay hidden.
    for (int c = 0; c < m_sheet.columnCount(); ++c)
        m_sheet.widenColumnToFit(c);
}

bool TEditQuoteForm::isEditCell(int row, int col) const { return m_doc.isEditCell(row, col); }

bool TEditQuoteForm::QuoteGridValidateEntry(int row, int col, const QString &text)
{
    switch (m_doc.typeValue(row, col, text)) {
    case QuoteDocument::Entry::Refused:
        return false; // the cell gets its previous text back
    case QuoteDocument::Entry::Changed:
        setSaved(false);
        return true;
    case QuoteDocument::Entry::Unchanged:
        return true;
    }
    return false;
}

void TEditQuoteForm::btn_CalculateClick()
{
    setSaved(false);
    calculate();
    Sheet::Batch batch(m_sheet);
    fitColumns();
}

void TEditQuoteForm::btn_RefreshRatesClick()
{
    setSaved(false);
    m_doc.ReloadRates = true;
    LoadData();
}

void TEditQuoteForm::btn_hideClick()
{
    Sheet::Batch batch(m_sheet);
    QuoteSheet::setInfoColumnsHidden(m_sheet, true);
}

void TEditQuoteForm::btn_showhiddenClick()
{
    Sheet::Batch batch(m_sheet);
    QuoteSheet::setInfoColumnsHidden(m_sheet, false);
}

void TEditQuoteForm::SaveQuote()
{
    m_doc.SaveQuote();
    setSaved(true);
}

void TEditQuoteForm::btn_SaveClick()
{
    SaveQuote();
    done(QDialog::Accepted);
}

void TEditQuoteForm::btn_cancelClick()
{
    setSaved(true);
    QDialog::reject();
}

bool TEditQuoteForm::FormCloseQuery()
{
    if (m_doc.isSaved())
        return true;
    // Escape or the close box count as "Cancel": closing the question never drops edits.
    const int answer = dialogs().question(
        QStringLiteral("Save Quote"),
        QStringLiteral("Quote edited, but not saved. Do you want to save it now?"),
        IDialogs::Icon::Confirmation,
        {QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")}, 2, 0);
    if (answer == 1)
        return true;
    if (answer == 2)
        return guarded([&] { SaveQuote(); });
    return false;
}

void TEditQuoteForm::reject()
{
    // A value still being typed when the window closes is an edit like any other.
    QuoteGrid->commitOpenEditor();
    if (FormCloseQuery())
        QDialog::reject();
}

void TEditQuoteForm::btn_ExportClick() { exportQuoteSheet(this, m_sheet, m_behaviour.confirmOverwrite); }

void exportQuoteSheet(QWidget *parent, const Sheet &sheet, bool confirmOverwrite)
{
    IDialogs::FileDialog d;
    d.filter = QStringLiteral("Excel (*.xlsx);;All types (*)");
    d.defaultSuffix = QStringLiteral("xlsx");
    d.confirmOverwrite = confirmOverwrite;
    const QString file = dialogs().saveFile(parent, d);
    if (file.isEmpty())
        return;
    WorkbookWriter::save(sheet, file);
    dialogs().message(QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                      IDialogs::Icon::Information);
}
