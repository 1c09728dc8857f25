/*
 * The quote editor window: a sheet grid over its QuoteSheet with a row of buttons beneath it. The
 * grid asks the sheet which cells it may edit, what text to edit and what hint to show, and it
 * hands each typed text to QuoteGridValidateEntry. Every button click and every validation runs
 * inside guarded. Loading waits for the first activation, so Init must come before the window is
 * shown. After each change showSaved keeps the Save button in step with the document. The window
 * closes through Save (only once stored), Cancel (edits discarded) or Escape and the close box
 * (the open editor committed, then FormCloseQuery asks).
 */
#include "ui/quotes/editquote.h"

#include "core/quotes/QuoteHeaders.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/LoadingHold.h"
#include "ui/common/SheetView.h"
#include "ui/common/Widgets.h"
#include "ui/quotes/QuoteSheetExport.h"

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
}

TEditQuoteForm::TEditQuoteForm(Sql::Database db, const Behaviour &behaviour, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_behaviour(behaviour), m_view(*m_db, behaviour.grid)
{
    layoutWindow();
    connectControls();
}

void TEditQuoteForm::layoutWindow()
{
    // The window starts at a fixed size. It shrinks only when the screen's free area is smaller in
    // either direction, and then both sides are capped at 90% of that area but never below the
    // minimum. On a 1366x728 area, 1366*9/10 = 1229 and 728*9/10 = 655, so the window becomes
    // 1229x655.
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
    QuoteGrid->setSheet(&m_view.sheet());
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

    // Tab starts at Save, then Calculate and Cancel, then the grid, then the other buttons in
    // turn.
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
    // These callbacks forward from the grid to the sheet. The validation starts from keep = false,
    // so a typed text is refused whenever the call inside guarded does not complete.
    QuoteGrid->setCanEdit([this](int r, int c) { return isEditCell(r, c); });
    QuoteGrid->setValidateEntry([this](int r, int c, const QString &t) {
        bool keep = false;
        guarded([&] { keep = QuoteGridValidateEntry(r, c, t); });
        return keep;
    });
    QuoteGrid->setEditText([this](int r, int c) { return m_view.editText(r, c); });
    QuoteGrid->setHintFor([this](int r, int c) { return m_view.hintAt(r, c); });

    // Each button is bound through a member pointer, so each click handler runs inside guarded
    // exactly as the validation does.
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
    // Cleared before the first load, so the stored-rates warning in loadGrid depends only on what
    // that load sets.
    m_view.document().TableValuesFromSave = false;
    showSaved();
}

void TEditQuoteForm::showSaved() { btn_Save->setEnabled(!m_view.document().isSaved()); }

bool TEditQuoteForm::event(QEvent *e)
{
    // The load is posted with a zero timer, so it runs after the activation event has been
    // handled. Two activations can both post before either post runs, which is why FormActivate
    // checks DataLoaded again.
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
    guarded([&] { loadGrid(true); });
}

void TEditQuoteForm::LoadData() { loadGrid(false); }

void TEditQuoteForm::loadGrid(bool opening)
{
    {
        // The hold covers only the load and calculation. Its scope ends before the warning, so the
        // message box is not shown under the hold. A load that fails returns with nothing
        // calculated and no warning.
        LoadingHold hold(this);
        if (!m_view.load(QuoteIDs))
            return;
        m_view.calculateLoaded();
        if (opening)
            m_view.finishOpening();
    }
    // Once the grid stands and takes input: the warning is about values it shows.
    const QuoteDocument &doc = m_view.document();
    // The warning needs three things: the behaviour allows it, the load took table values from the
    // save, and the rates are not set to be reloaded.
    if (m_behaviour.warnStoredRates && doc.TableValuesFromSave && !doc.ReloadRates)
        dialogs().message(QStringLiteral("Warning"),
                          QStringLiteral("Some table values loaded from save. You might want to "
                                         "refresh those to the related table data!"),
                          IDialogs::Icon::Warning);
}

bool TEditQuoteForm::isEditCell(int row, int col) const { return m_view.isEditCell(row, col); }

bool TEditQuoteForm::QuoteGridValidateEntry(int row, int col, const QString &text)
{
    // The Save button is refreshed after every typed text, whether the sheet accepts it or not.
    const QuoteDocument::Entry entry = m_view.typeValue(row, col, text);
    showSaved();
    // A refused text gets the cell's previous text back, and so does a number equal to the
    // value: the editor opened on the value itself, which the cell shows rounded.
    return entry == QuoteDocument::Entry::Changed;
}

void TEditQuoteForm::btn_CalculateClick()
{
    m_view.recalculate();
    showSaved();
}

void TEditQuoteForm::btn_RefreshRatesClick()
{
    // The rates are refreshed in the document, and then the grid is reloaded without the opening
    // steps, which ran at the first activation.
    m_view.document().refreshRates();
    showSaved();
    LoadData();
}

void TEditQuoteForm::btn_hideClick() { m_view.setInfoColumnsHidden(true); }

void TEditQuoteForm::btn_showhiddenClick() { m_view.setInfoColumnsHidden(false); }

bool TEditQuoteForm::SaveQuote()
{
    // The first lambda stores. The second runs only when the store is refused, and then the result
    // is false. Either way the Save button follows the document afterwards.
    const bool stored =
        storeOrShowStored([this] { m_view.document().SaveQuote(); }, [this] { showStoredQuotes(); });
    showSaved();
    return stored;
}

void TEditQuoteForm::showStoredQuotes()
{
    // If any of the quotes is no longer stored, the grid and its typed values stay as they are.
    // Otherwise the typed values are kept across the reopen.
    if (!QuoteHeaders::allStored(*m_db, QuoteIDs))
        return;
    m_view.document().keepTypedValues();
    m_view.open(QuoteIDs);
}

void TEditQuoteForm::btn_SaveClick()
{
    // Only a stored save closes the window. A refused one leaves it open on the stored quotes.
    if (SaveQuote())
        done(QDialog::Accepted);
}

void TEditQuoteForm::btn_cancelClick()
{
    // The edits are discarded first, then the base reject is called directly. This skips the
    // overridden reject, so no save question is asked.
    m_view.document().discardChanges();
    showSaved();
    QDialog::reject();
}

bool TEditQuoteForm::FormCloseQuery()
{
    if (m_view.document().isSaved())
        return true;
    // Escape or the close box count as "Cancel": closing the question never drops edits.
    const int answer = dialogs().question(
        QStringLiteral("Save Quote"),
        QStringLiteral("Quote edited, but not saved. Do you want to save it now?"),
        IDialogs::Icon::Confirmation,
        {QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")}, 2, 0);
    // The answer is a button index: 0 Cancel, 1 No, 2 Yes. No closes the window without storing.
    if (answer == 1)
        return true;
    if (answer == 2) {
        // If the save does not complete inside guarded, stored stays false and the window stays
        // open.
        bool stored = false;
        guarded([&] { stored = SaveQuote(); });
        return stored;
    }
    return false;
}

void TEditQuoteForm::reject()
{
    // A value still being typed when the window closes is an edit like any other.
    QuoteGrid->commitOpenEditor();
    // The window closes only when FormCloseQuery allows it.
    if (FormCloseQuery())
        QDialog::reject();
}

// The overwrite question for the export file follows the behaviour, so the package variant
// replaces files without asking.
void TEditQuoteForm::btn_ExportClick() { exportQuoteSheet(this, m_view, m_behaviour.confirmOverwrite); }
