#include "ui/quotes/editquote.h"

#include "core/app/Sql.h"
#include "ui/common/Dialogs.h"
#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "core/common/Numbers.h"
#include "ui/common/SheetView.h"
#include "ui/common/Widgets.h"
#include "core/sheet/WorkbookWriter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TEditQuoteForm::TEditQuoteForm(Sql::Database db, QWidget *parent)
    : QDialog(parent), m_db(std::move(db)), m_calc(*m_db, m_sheet, QuoteCalculation::Options{})
{
    setObjectName(QStringLiteral("EditQuoteForm"));
    setWindowTitle(QStringLiteral("Edit Quote"));
    resize(1678, 1011);
    setMinimumSize(600, 500);
    // On a smaller screen the window fits the screen rather than running off it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize avail = screen->availableSize();
        if (avail.width() < width() || avail.height() < height())
            resize(std::max(600, std::min(width(), avail.width() * 9 / 10)),
                   std::max(500, std::min(height(), avail.height() * 9 / 10)));
    }
    Help::setKeyword(this, QStringLiteral("html/EditQuote.html"));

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

    QuoteGrid->setCanEdit([this](int r, int c) { return isEditCell(r, c); });
    QuoteGrid->setValidateEntry([this](int r, int c, const QString &t) {
        bool keep = false;
        guarded([&] { keep = QuoteGridValidateEntry(r, c, t); });
        return keep;
    });
    QuoteGrid->setHintFor([this](int r, int) -> std::optional<QString> {
        if (m_calc.Quotes.isEmpty() || r < 1)
            return std::nullopt;
        const int line = r - QuoteCalculation::FirstLineRow;
        const auto &lines = m_calc.Quotes[0].QuoteLines;
        if (line < 0 || line >= lines.size())
            return std::nullopt;
        return lines[line].Formula;
    });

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

    // Creation: the title row stands before anything is loaded.
    m_sheet.setColumnCount(QuoteCalculation::BlockWidth);
    m_calc.SetupHeaderRow(0, true);
    m_calc.ReloadRates = false;
}

void TEditQuoteForm::Init(qint32 QS_ID)
{
    QuoteSetupID = QS_ID;
    setSaved(true);
    m_calc.TableValuesFromSave = false;
}

void TEditQuoteForm::setSaved(bool saved)
{
    QuoteSaved = saved;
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
    guarded([&] { LoadData(); });
}

void TEditQuoteForm::LoadData()
{
    // The lines of an earlier load (and a P&L block below them) go; the title row stays.
    m_sheet.setRowCount(1);
    m_sheet.setColumnCount(QuoteCalculation::BlockWidth);
    m_calc.Quotes.clear();
    if (!m_calc.LoadQuote(0, QuoteSetupID))
        return;
    m_sheet.autoSizeColumn(0);
    m_sheet.autoSizeColumn(3);
    m_sheet.autoSizeColumn(4);
    fitColumns(); // the stored values stand readable behind the warning
    if (m_calc.TableValuesFromSave && !m_calc.ReloadRates)
        dialogs().message(QStringLiteral("Warning"),
                          QStringLiteral("Some table values loaded from save. You might want to "
                                         "refresh those to the related table data!"),
                          IDialogs::Icon::Warning);
    m_calc.runCalculation();
    // The error texts of the first pass would run into the empty cells to their right in a
    // spreadsheet; here the info columns are fitted to them instead.
    m_sheet.autoSizeColumn(3);
    m_sheet.autoSizeColumn(4);
    fitColumns();
}

void TEditQuoteForm::fitColumns()
{
    // The grid cuts a text at its cell's edge, so a price or a P&L name wider than its column
    // would be unreadable; each pass widens what it wrote into. Hidden columns stay hidden.
    for (int c = 0; c < QuoteCalculation::BlockWidth; ++c)
        m_sheet.widenColumnToFit(c);
}

bool TEditQuoteForm::isEditCell(int row, int col) const
{
    if (m_calc.Quotes.isEmpty())
        return false;
    for (const TECell &cell : m_calc.Quotes[0].EditCells)
        if (cell.Row == row && cell.Col == col)
            return true;
    return false;
}

bool TEditQuoteForm::QuoteGridValidateEntry(int row, int col, const QString &text)
{
    if (!isEditCell(row, col))
        return false;
    const auto number = Numbers::parse(text);
    if (!number)
        return false; // the cell gets its previous text back
    TQRecord &line = m_calc.Quotes[0].QuoteLines[row - QuoteCalculation::FirstLineRow];
    // Only a value the line really has can be "the same": 0 typed into an empty cell counts.
    if (line.HasValue && *number == line.Value)
        return true;
    line.Value = *number;
    line.HasValue = true;
    setSaved(false);
    return true;
}

void TEditQuoteForm::btn_CalculateClick()
{
    setSaved(false);
    m_calc.runCalculation();
    fitColumns();
}

void TEditQuoteForm::btn_RefreshRatesClick()
{
    setSaved(false);
    m_calc.ReloadRates = true;
    LoadData();
}

void TEditQuoteForm::btn_hideClick()
{
    m_sheet.setColumnWidth(3, 0);
    m_sheet.setColumnWidth(4, 0);
}

void TEditQuoteForm::btn_showhiddenClick()
{
    m_sheet.autoSizeColumn(3);
    m_sheet.autoSizeColumn(4);
}

void TEditQuoteForm::SaveQuote()
{
    Sql::Connection &db = *m_db;
    Sql::Transaction tr(db);
    Sql::Statement st =
        db.prepare(QStringLiteral("UPDATE Quote SET QuoteVariableValue=:VarValue WHERE QuoteID=:QuoteID"));
    for (const TQuoteBlock &block : m_calc.Quotes) {
        for (const TQRecord &line : block.QuoteLines) {
            st.bind(QStringLiteral(":VarValue"), line.HasValue ? QVariant(line.Value) : QVariant());
            st.bind(QStringLiteral(":QuoteID"), line.QuoteID);
            st.run();
        }
    }
    tr.commit();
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
    if (QuoteSaved)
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

void TEditQuoteForm::btn_ExportClick()
{
    IDialogs::FileDialog d;
    d.filter = QStringLiteral("Excel (*.xlsx);;All types (*)");
    d.defaultSuffix = QStringLiteral("xlsx");
    d.confirmOverwrite = true;
    const QString file = dialogs().saveFile(this, d);
    if (file.isEmpty())
        return;
    WorkbookWriter::save(m_sheet, file);
    dialogs().message(QStringLiteral("File Saved"), QStringLiteral("Your file saved!"),
                      IDialogs::Icon::Information);
}
