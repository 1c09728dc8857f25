#pragma once
// The quote editor: quotes shown in a grid of quote blocks, their manual values typed in,
// calculated, saved and exported as a workbook. The window shows the sheet of its QuoteSheet and
// forwards the user's edits and buttons to it; the package bulk edit is this window over all
// quotes of a package, with the few differences of Behaviour.

#include "core/app/Sql.h"
#include "core/quotes/QuoteSheet.h"

#include <QDialog>

class QPushButton;
class SheetView;

class TEditQuoteForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditQuoteForm(Sql::Database db, QWidget *parent = nullptr);

    void Init(qint32 QS_ID);
    // The first activation's loading; later calls do nothing. Public so that the loading can
    // be driven without a window manager.
    void FormActivate();
    void LoadData();
    // Stores every line's value; false when the save was refused because another window
    // changed the quotes meanwhile (said, and the stored quotes shown with what was typed).
    bool SaveQuote();
    // True when the window may close (asks when there are unsaved values).
    bool FormCloseQuery();

    void btn_CalculateClick();
    void btn_RefreshRatesClick();
    void btn_hideClick();
    void btn_showhiddenClick();
    void btn_SaveClick();
    void btn_cancelClick();
    void btn_ExportClick();

    // The grid's entry validation; true keeps the typed text.
    bool QuoteGridValidateEntry(int row, int col, const QString &text);
    bool isEditCell(int row, int col) const;

    bool quoteSaved() const { return m_view.document().isSaved(); }
    bool dataLoaded() const { return DataLoaded; }
    Sheet &sheet() { return m_view.sheet(); }
    QuoteDocument &document() { return m_view.document(); }
    QuoteSheet &quoteSheet() { return m_view; }
    SheetView *grid() const { return QuoteGrid; }

    void reject() override;

protected:
    // What the package bulk edit does otherwise.
    struct Behaviour
    {
        QuoteSheet::Kind grid = QuoteSheet::Kind::Quote;
        bool warnStoredRates = true;   // the "Warning" about rates loaded as stored
        bool confirmOverwrite = true;  // the export's file dialog asks before replacing a file
    };
    TEditQuoteForm(Sql::Database db, const Behaviour &behaviour, QWidget *parent);

    bool event(QEvent *e) override;
    // What Init does: the quotes to load at the first activation, nothing unsaved.
    void initQuotes(const TIntArray &quoteIds);

    // The headers the blocks are loaded from, in block order.
    TIntArray QuoteIDs;
    bool DataLoaded = false;

private:
    // Loads and calculates the quotes, the window held meanwhile; opening adds what the grid's
    // kind does when it is first shown.
    void loadGrid(bool opening);
    void layoutWindow();
    void connectControls();
    // The save button follows the document: enabled exactly while something is unsaved.
    void showSaved();
    // After a refused save: the quotes as stored, with the values typed here put back on the
    // lines they were typed for; a quote that is gone leaves the grid as it is.
    void showStoredQuotes();

    Sql::Database m_db;
    Behaviour m_behaviour;
    QuoteSheet m_view;

    SheetView *QuoteGrid;
    QPushButton *btn_Save;
    QPushButton *btn_Calculate;
    QPushButton *btn_cancel;
    QPushButton *btn_hide;
    QPushButton *btn_showhidden;
    QPushButton *btn_Export;
    QPushButton *btn_RefreshRates;
};
