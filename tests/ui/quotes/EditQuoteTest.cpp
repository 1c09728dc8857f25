#include "core/app/Sql.h"
#include "ui/common/ErrorGuard.h"
#include "core/common/Numbers.h"
#include "ui/common/SheetView.h"
#include "ui/quotes/editquote.h"
#include "support/QuoteFixture.h"
#include "support/ScriptedDialogs.h"
#include "support/TempEnv.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One centre: [Hours] manual (empty), [Rate] rate table (stored 3 or looked up 20),
// Labour = [Hours]*[Rate] (adder), the centre total and the price.
class EditQuoteTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        const qint32 ce = costElement(QStringLiteral("Labour"), 1);
        const qint32 wc = centre(QStringLiteral("Assembly"));
        const qint32 hours = variable(QStringLiteral("Hours"), 1);
        const qint32 rateVar = variable(QStringLiteral("Rate"), 0);
        rate(rateVar, QStringLiteral("2026-01-01"), QString(), 20);
        const qint32 m = model(QStringLiteral("M"), QStringLiteral("EUR"));
        modelCell(m, wc, ce, QStringLiteral("[Hours]*[Rate]"), true);
        quote = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), m);
        ids << line(quote, {wc, ce, hours, QStringLiteral("Hours"), 1, std::nullopt});
        ids << line(quote, {wc, ce, rateVar, QStringLiteral("Rate"), 0, std::nullopt});
        ids << line(quote, {wc, ce, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        ids << line(quote, {wc, -1, -1, QStringLiteral("Assembly Total"), 4});
        ids << line(quote, {-1, -1, -1, QStringLiteral("Price"), 5});
    }

    void open(TEditQuoteForm &f)
    {
        f.Init(quote);
        f.FormActivate();
    }

    // The window shown with the editor of the first line's value cell open.
    QLineEdit *openValueEditor(TEditQuoteForm &f)
    {
        f.show();
        QApplication::setActiveWindow(&f);
        SheetView *grid = f.grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->indexOf(5, 1));
        grid->edit(grid->indexOf(5, 1));
        return grid->findChild<QLineEdit *>();
    }

    // Return in an editor: the delegate commits from the event loop and deletes it later.
    static void pressReturn(QLineEdit *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void storeHours(double v)
    {
        db()->exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=:v WHERE QuoteID=:id"),
                   {{QStringLiteral("v"), v}, {QStringLiteral("id"), ids[0]}});
    }

    QPushButton *button(TEditQuoteForm &f, const char *name)
    {
        return f.findChild<QPushButton *>(QLatin1String(name));
    }

    qint32 quote = 0;
    QVector<qint32> ids;
};

} // namespace

TEST_F(EditQuoteTest, LoadsOnFirstActivationOnlyAndWarnsAboutStoredRatesUntilRefreshed)
{
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=3 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[1]}});
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    EXPECT_EQ(f.sheet().text(0, 1), QStringLiteral(" Value "));
    EXPECT_EQ(f.sheet().text(5, 0), QString()); // nothing before the first activation
    open(f);
    f.FormActivate(); // a second activation loads nothing
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Warning: Some table values loaded from save. "
                                                          "You might want to refresh those to the related table data!")});
    EXPECT_EQ(f.sheet().text(6, 1), Numbers::fmt4(3));
    EXPECT_TRUE(f.quoteSaved());
    EXPECT_FALSE(button(f, "btn_Save")->isEnabled());

    QTest::mouseClick(button(f, "btn_RefreshRates"), Qt::LeftButton);
    EXPECT_EQ(dlg->messages().size(), 1); // not again
    EXPECT_EQ(f.sheet().text(6, 1), Numbers::fmt4(20));
    EXPECT_FALSE(f.quoteSaved());
    EXPECT_TRUE(button(f, "btn_Save")->isEnabled());
}

TEST_F(EditQuoteTest, OnlyManualValueCellsAreEditableAndEntriesAreValidated)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    open(f);
    SheetModel *m = f.grid()->sheetModel();
    for (int r = 5; r < 10; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(bool(m->flags(f.grid()->indexOf(r, c)) & Qt::ItemIsEditable), r == 5 && c == 1)
                << r << "," << c;

    const QString sep = QString(Numbers::decimalSeparator());
    struct Case
    {
        QString typed;
        bool kept;       // the typed text stays in the cell
        bool savedAfter; // the quote still counts as saved
        std::optional<double> value;
    } cases[] = {
        {QString(), false, true, std::nullopt},
        {QStringLiteral("abc"), false, true, std::nullopt},
        {QStringLiteral("1-2"), false, true, std::nullopt},
        {QStringLiteral("0"), true, false, 0.0}, // 0 into an empty cell is a value
        {QStringLiteral("2") + sep + QStringLiteral("5"), true, false, 2.5},
    };
    for (const Case &c : cases) {
        const QString before = f.sheet().text(5, 1);
        EXPECT_EQ(m->setData(f.grid()->indexOf(5, 1), c.typed, Qt::EditRole), c.kept) << c.typed.toStdString();
        EXPECT_EQ(f.sheet().text(5, 1), c.kept ? c.typed : before);
        EXPECT_EQ(f.quoteSaved(), c.savedAfter) << c.typed.toStdString();
        const TQRecord &l = f.document().Quotes[0].QuoteLines[0];
        EXPECT_EQ(l.HasValue, c.value.has_value());
        if (c.value)
            EXPECT_EQ(l.Value, *c.value);
    }
    // Typing the same number again after a save leaves the quote saved, and the cell as it was.
    f.SaveQuote();
    EXPECT_FALSE(m->setData(f.grid()->indexOf(5, 1), QStringLiteral("2") + sep + QStringLiteral("50"), Qt::EditRole));
    EXPECT_EQ(f.sheet().text(5, 1), QStringLiteral("2") + sep + QStringLiteral("5"));
    EXPECT_TRUE(f.quoteSaved());
    // Nothing is recalculated until asked.
    EXPECT_EQ(f.sheet().text(7, 1), QString());
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_Calculate")), Qt::LeftButton);
    EXPECT_EQ(f.sheet().text(7, 1), Numbers::fmt4(50));
    EXPECT_EQ(f.sheet().text(9, 1), Numbers::fmt4(50));

    // The hint is the line's formula; over the title rows it keeps the last one.
    auto hintAt = [&](int r, int c) {
        f.grid()->updateHintAt(f.grid()->visualRect(f.grid()->indexOf(r, c)).center());
        return f.grid()->hint();
    };
    f.resize(900, 700);
    f.show();
    EXPECT_EQ(hintAt(7, 0), QStringLiteral("[Hours]*[Rate]"));
    EXPECT_EQ(hintAt(2, 0), QStringLiteral("[Hours]*[Rate]"));
    EXPECT_EQ(hintAt(5, 3), QString());
}

TEST_F(EditQuoteTest, SaveWritesEveryLineNullWithoutValueInOneTransaction)
{
    ScriptedDialogsScope dlg;
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=99 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[2]}});
    TEditQuoteForm f(this->db());
    open(f);
    // [Hours] has no value: Labour keeps its stored 99, total and price follow it.
    EXPECT_EQ(f.sheet().text(9, 1), Numbers::fmt4(99));
    f.document().Quotes[0].QuoteLines[2].HasValue = false; // as a failed formula leaves it

    // A failing update in the middle rolls back the whole save.
    db.exec(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON Quote WHEN NEW.QuoteID=%1 "
                           "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END").arg(ids[3]));
    f.btn_CalculateClick();
    EXPECT_FALSE(guarded([&] { f.SaveQuote(); }));
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("Error: disk on fire")});
    EXPECT_EQ(storedValue(ids[2]), std::optional<double>(99));
    EXPECT_FALSE(f.quoteSaved());

    db.exec(QStringLiteral("DROP TRIGGER boom"));
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_Save")), Qt::LeftButton);
    EXPECT_TRUE(f.quoteSaved());
    EXPECT_EQ(storedValue(ids[0]), std::nullopt);
    EXPECT_EQ(storedValue(ids[1]), std::optional<double>(20));
    EXPECT_EQ(storedValue(ids[2]), std::nullopt);
    EXPECT_EQ(storedValue(ids[4]), std::optional<double>(99));
}

TEST_F(EditQuoteTest, CloseQuestionKeepsTheWindowOnCancelAndEscape)
{
    const struct { QString answer; bool closes; bool saves; } cases[] = {
        {QStringLiteral("Cancel"), false, false},
        {QStringLiteral("<close>"), false, false},
        {QStringLiteral("No"), true, false},
        {QStringLiteral("Yes"), true, true},
    };
    for (const auto &c : cases) {
        Sql::Connection &db = *this->db();
        db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=NULL"), {});
        ScriptedDialogsScope dlg;
        TEditQuoteForm f(this->db());
        open(f);
        f.show();
        f.btn_CalculateClick(); // unsaved now
        dlg->answers.push_back(c.answer);
        f.close();
        EXPECT_EQ(f.isVisible(), !c.closes) << c.answer.toStdString();
        EXPECT_EQ(dlg->questions(), QStringList{QStringLiteral("Save Quote")});
        ASSERT_EQ(dlg->asked.size(), 1);
        EXPECT_EQ(dlg->asked[0].buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("No"), QStringLiteral("Yes")}));
        EXPECT_EQ(dlg->asked[0].defaultButton, 2);
        EXPECT_EQ(storedValue(ids[1]).has_value(), c.saves) << c.answer.toStdString();
    }
    {
        // Escape on the window asks too, and closing the question keeps the window open.
        ScriptedDialogsScope dlg;
        TEditQuoteForm f(this->db());
        open(f);
        f.show();
        f.btn_CalculateClick();
        dlg->answers.push_back(QStringLiteral("<close>"));
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(dlg->questions(), QStringList{QStringLiteral("Save Quote")});
        f.btn_cancelClick();
    }
    // "Cancel && Close" asks nothing and saves nothing.
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=NULL"), {});
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    open(f);
    f.show();
    f.btn_CalculateClick();
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_cancel")), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(EditQuoteTest, InfoColumnsHideAndShowAndTheExportMatchesTheGrid)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    open(f);
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_hide")), Qt::LeftButton);
    EXPECT_TRUE(f.grid()->isColumnHidden(3));
    EXPECT_TRUE(f.grid()->isColumnHidden(4));

    const QString file = path(QStringLiteral("quote.xlsx"));
    dlg->answers.push_back(QString()); // cancelled: nothing written
    f.btn_ExportClick();
    EXPECT_TRUE(dlg->messages().isEmpty());
    dlg->answers.push_back(file);
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_Export")), Qt::LeftButton);
    EXPECT_EQ(dlg->messages(), QStringList{QStringLiteral("File Saved: Your file saved!")});
    ASSERT_EQ(dlg->asked.size(), 3); // two file dialogs, then the message
    EXPECT_TRUE(dlg->asked[1].file.confirmOverwrite);
    EXPECT_EQ(dlg->asked[1].file.defaultSuffix, QStringLiteral("xlsx"));

    const WorkbookCheck check = expectWorkbookMatchesSheet(file, f.sheet(), 5);
    if (check.ok()) {
        const QJsonObject cols = check.read.sheet.value(QStringLiteral("columns")).toObject();
        EXPECT_TRUE(cols.value(QStringLiteral("D")).toObject().value(QStringLiteral("hidden")).toBool());
    }

    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("btn_showhidden")), Qt::LeftButton);
    EXPECT_FALSE(f.grid()->isColumnHidden(3));
    EXPECT_GT(f.sheet().columnWidth(4), 0);
}

TEST_F(EditQuoteTest, AFailedExportSaysWhyAndKeepsTheExistingFile)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(db());
    open(f);
    const QString file = path(QStringLiteral("kept.xlsx"));
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an existing workbook");
    }
    // The folder goes between the dialog and the write: the error box names the cause.
    dlg->answers.push_back(path(QStringLiteral("gone/quote.xlsx")));
    QTest::mouseClick(button(f, "btn_Export"), Qt::LeftButton);
    const QStringList shown = dlg->messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error: The folder does not exist. ")))
        << shown[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("gone"))));

    // A failure in the middle of the write leaves the file that was there.
    f.sheet().setText(5, 0, QString(40000, QLatin1Char('x'))); // past a cell's length limit
    dlg->answers.push_back(file);
    QTest::mouseClick(button(f, "btn_Export"), Qt::LeftButton);
    ASSERT_EQ(dlg->messages().size(), 2);
    EXPECT_FALSE(dlg->messages()[1].startsWith(QStringLiteral("File Saved")));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an existing workbook"));
    EXPECT_EQ(QDir(path(QString())).entryList({QStringLiteral("*.tmp")}, QDir::Hidden | QDir::Files),
              QStringList());
}

TEST_F(EditQuoteTest, TabLeavesTheGridAlsoFromAnOpenEditorThroughTheEntryCheck)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(db());
    open(f);
    f.show();
    QApplication::setActiveWindow(&f);
    SheetView *grid = f.grid();
    auto editor = [&] { return grid->findChild<QLineEdit *>(); };
    auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const struct
    {
        const char *what;
        Qt::Key key;
        const char *typed; // nullptr: no editor open
        const char *focusAfter;
        const char *cellAfter;
    } cases[] = {
        {"Tab", Qt::Key_Tab, nullptr, "btn_hide", ""},
        {"Shift+Tab", Qt::Key_Backtab, nullptr, "btn_cancel", ""},
        {"Tab ends a valid entry", Qt::Key_Tab, "7", "btn_hide", "7"},
        {"Shift+Tab ends a valid entry", Qt::Key_Backtab, "8", "btn_cancel", "8"},
        {"Tab refuses an invalid entry", Qt::Key_Tab, "1-2", "btn_hide", "8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        grid->setFocus();
        grid->setCurrentIndex(grid->indexOf(5, 1));
        QWidget *target = grid;
        if (c.typed) {
            QTest::keyClick(grid, c.typed[0]);
            ASSERT_NE(editor(), nullptr);
            QTest::keyClicks(editor(), QString::fromLatin1(c.typed + 1));
            target = editor();
        }
        QTest::keyClick(target, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.focusAfter));
        EXPECT_EQ(editor(), nullptr);
        EXPECT_EQ(f.sheet().text(5, 1), QString::fromLatin1(c.cellAfter));
    }
    EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, 8);
    EXPECT_TRUE(button(f, "btn_Save")->isEnabled());
    f.btn_cancelClick();
}

TEST_F(EditQuoteTest, MissingHeaderLoadsNothing)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    f.Init(4242);
    f.FormActivate();
    EXPECT_TRUE(f.document().Quotes.isEmpty());
    EXPECT_EQ(f.sheet().rowCount(), 1);
    EXPECT_TRUE(dlg->asked.isEmpty());
}

TEST_F(EditQuoteTest, TypingIntoTheGridCommitsOnEnterAndOnClosingTheWindow)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(this->db());
    open(f);
    f.show();
    QApplication::setActiveWindow(&f);
    SheetView *grid = f.grid();
    const QString sep = QString(Numbers::decimalSeparator());
    auto editor = [&] { return grid->findChild<QLineEdit *>(); };
    // Typing starts an editor over the cell's text; a typed decimal separator replaces the
    // selected old value even when that held a separator, so ".5" typed over "2.5" is 0.5.
    auto type = [&](const QString &keys) {
        grid->setFocus();
        grid->setCurrentIndex(grid->indexOf(5, 1));
        QTest::keyClick(grid, keys.at(0).toLatin1());
        ASSERT_NE(editor(), nullptr);
        QTest::keyClicks(editor(), keys.mid(1));
    };
    // The delegate commits a Return from the event loop and deletes the editor later.
    auto enter = [&] {
        QTest::keyClick(editor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    type(QStringLiteral("2") + sep + QStringLiteral("5"));
    enter();
    EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, 2.5);
    f.SaveQuote();
    type(sep + QStringLiteral("5"));
    enter();
    EXPECT_EQ(f.sheet().text(5, 1), sep + QStringLiteral("5"));
    EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, 0.5);
    f.SaveQuote();

    // A value still in the editor when the window is closed counts as typed: it is asked
    // about, not dropped.
    type(QStringLiteral("7"));
    dlg->answers.push_back(QStringLiteral("Yes"));
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(dlg->questions(), QStringList{QStringLiteral("Save Quote")});
    EXPECT_EQ(storedValue(ids[0]), std::optional<double>(7));
}

TEST_F(EditQuoteTest, AValueCellEndedAsItIsShownLeavesTheQuoteSaved)
{
    ScriptedDialogsScope dlg;
    // Four decimals show it as 333.3333, which is not the value stored.
    const double stored = 1000.0 / 3;
    storeHours(stored);
    TEditQuoteForm f(this->db());
    open(f);
    QLineEdit *editor = openValueEditor(f);
    ASSERT_NE(editor, nullptr);
    // The editor opens on the value itself, as an edit line shows it.
    EXPECT_EQ(editor->text(), Numbers::shortest(stored));
    pressReturn(editor);
    EXPECT_FALSE(button(f, "btn_Save")->isEnabled());
    EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, stored);
    EXPECT_EQ(f.sheet().text(5, 1), Numbers::fmt4(stored));

    // Closing with the cell open again asks nothing and writes nothing.
    f.grid()->edit(f.grid()->indexOf(5, 1));
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(storedValue(ids[0]), std::optional<double>(stored));
}

TEST_F(EditQuoteTest, TheFigureAValueCellShowsCanBeTypedOverTheValueItRounds)
{
    // Each value shows as a figure that reads back as another number; typed into the editor,
    // that figure is what the user means, and it is what is priced and stored.
    const QString sep = QString(Numbers::decimalSeparator());
    const struct
    {
        double stored;
        QString typed;
        double value;
    } cases[] = {
        {0.00003, QStringLiteral("0"), 0},
        {-3e-18, QStringLiteral("0"), 0},
        {58.84456, QStringLiteral("58") + sep + QStringLiteral("8446"), 58.8446},
        {1000.0 / 3, QStringLiteral("333") + sep + QStringLiteral("3333"), 333.3333},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        ScriptedDialogsScope dlg;
        storeHours(c.stored);
        TEditQuoteForm f(this->db());
        open(f);
        ASSERT_EQ(f.sheet().text(5, 1), c.typed);
        QLineEdit *editor = openValueEditor(f);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Numbers::parse(editor->text()), std::optional<double>(c.stored));
        editor->selectAll();
        QTest::keyClicks(editor, c.typed);
        pressReturn(editor);
        EXPECT_EQ(f.document().Quotes[0].QuoteLines[0].Value, c.value);
        ASSERT_TRUE(button(f, "btn_Save")->isEnabled());
        QTest::mouseClick(button(f, "btn_Calculate"), Qt::LeftButton);
        EXPECT_EQ(f.sheet().text(9, 1), Numbers::fmt4(c.value * 20)); // the price: Hours x Rate
        QTest::mouseClick(button(f, "btn_Save"), Qt::LeftButton);
        EXPECT_EQ(storedValue(ids[0]), std::optional<double>(c.value));
    }
}

TEST_F(EditQuoteTest, ShownColumnsWidenToTheirTextsHiddenOnesStayHidden)
{
    ScriptedDialogsScope dlg;
    Sql::Connection &db = *this->db();
    db.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=123456.789 WHERE QuoteID=:id"),
            {{QStringLiteral("id"), ids[0]}});
    db.exec(QStringLiteral("UPDATE CostElement SET CostElementName='Labour and handling'"), {});
    TEditQuoteForm f(this->db());
    open(f);
    auto fits = [&](int col) {
        for (int r = 0; r < f.sheet().rowCount(); ++r) {
            if (f.sheet().mergeAt(r, col))
                continue;
            if (f.sheet().measure(f.sheet().text(r, col), f.sheet().format(r, col)) > f.sheet().columnWidth(col))
                return ::testing::AssertionFailure() << "row " << r << " col " << col << ": "
                                                     << f.sheet().text(r, col).toStdString();
        }
        return ::testing::AssertionSuccess();
    };
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(fits(c));

    f.btn_hideClick();
    ASSERT_TRUE(f.document().Quotes[0].QuoteLines[0].HasValue);
    ASSERT_TRUE(f.grid()->sheetModel()->setData(f.grid()->indexOf(5, 1), QStringLiteral("98765432"), Qt::EditRole));
    f.btn_CalculateClick();
    for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(fits(c));
    EXPECT_TRUE(f.sheet().isColumnHidden(3));
    EXPECT_TRUE(f.sheet().isColumnHidden(4));
}

namespace {

// Two centres and three cost elements, figures chosen so that every P&L rule shows: the
// elements are listed in their stored order, not in the order they were created; one element
// gets amounts from two centres, one of them a line that does not count into its centre total
// or the price; one element is used by no line; an amount needs rounding to four decimals.
class EditQuotePnLTest : public QuoteFixture
{
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        makeDatabase();
        const qint32 labour = costElement(QStringLiteral("Labour"), 2);
        costElement(QStringLiteral("Freight"), 3);
        const qint32 material = costElement(QStringLiteral("Material"), 1);
        const qint32 assembly = centre(QStringLiteral("Assembly"));
        const qint32 setup = centre(QStringLiteral("Setup"));
        const qint32 m = model(QStringLiteral("M"), QStringLiteral("EUR"));
        modelCell(m, assembly, labour, QStringLiteral("[Hours]*[Rate]"), true);
        modelCell(m, assembly, material, QStringLiteral("[Parts]"), true, 2);
        modelCell(m, setup, labour, QStringLiteral("[Setup hours]*7"), false);
        quote = header(QStringLiteral("Q1"), QStringLiteral("2026-02-01"), m);
        line(quote, {assembly, labour, variable(QStringLiteral("Hours"), 1), QStringLiteral("Hours"), 1, 2.5});
        line(quote, {assembly, labour, variable(QStringLiteral("Rate"), 1), QStringLiteral("Rate"), 1, 40});
        line(quote, {assembly, material, variable(QStringLiteral("Parts"), 1), QStringLiteral("Parts"), 1, 12.34567});
        line(quote, {assembly, labour, -1, QStringLiteral("Labour"), 3, std::nullopt, true});
        line(quote, {assembly, material, -1, QStringLiteral("Material"), 3, std::nullopt, true});
        line(quote, {assembly, -1, -1, QStringLiteral("Assembly Total"), 4});
        line(quote, {setup, labour, variable(QStringLiteral("Setup hours"), 1), QStringLiteral("Setup hours"), 1, 1.5});
        line(quote, {setup, labour, -1, QStringLiteral("Setup"), 3, std::nullopt, false});
        line(quote, {setup, -1, -1, QStringLiteral("Setup Total"), 4});
        line(quote, {-1, -1, -1, QStringLiteral("Price"), 5});
    }

    qint32 quote = 0;
};

// A cell as the window's grid shows it.
QVariant shown(TEditQuoteForm &f, int sheetRow, int col, int role = Qt::DisplayRole)
{
    auto *view = f.findChild<SheetView *>(QStringLiteral("QuoteGrid"));
    return view->model()->data(view->indexOf(sheetRow, col), role);
}

} // namespace

TEST_F(EditQuotePnLTest, ThePnLBlockListsEveryCostElementUnderTheLines)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(db());
    f.Init(quote);
    f.FormActivate();
    // Labour 2.5 * 40 = 100 and Material 12.34567 make the price 112.34567; the setup line
    // (1.5 * 7 = 10.5) is no adder, so it counts into Labour's amount (110.5) but not into the
    // price. Shares: 12.34567 / 112.34567 = 10.989 %, 110.5 / 112.34567 = 98.357 %.
    const QString sep = QString(Numbers::decimalSeparator());
    auto local = [&](const char *text) { return QString::fromLatin1(text).replace(QLatin1Char('.'), sep); };
    ASSERT_EQ(shown(f, 14, 0).toString(), QStringLiteral("Price"));
    ASSERT_EQ(shown(f, 14, 1).toString(), local("112.3457"));

    // Ten lines in rows 5 to 14: the block starts at row 16, two rows per cost element.
    const struct
    {
        int row;
        const char *caption, *amount, *currency;
    } rows[] = {
        {16, "Material", "12.3457", " EUR"},
        {17, "Material %", "10.99 %", ""},
        {18, "Labour", "110.5", " EUR"},
        {19, "Labour %", "98.36 %", ""},
        {20, "Freight", "0", " EUR"},
        {21, "Freight %", "0 %", ""},
    };
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(shown(f, 15, c).toString(), QString()) << "the row between lines and P&L, col " << c;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(shown(f, r.row, 0).toString(), QString::fromLatin1(r.caption));
        EXPECT_EQ(shown(f, r.row, 1).toString(), local(r.amount));
        EXPECT_EQ(shown(f, r.row, 2).toString(), QString::fromLatin1(r.currency));
        const Qt::Alignment align[] = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
        for (int c = 0; c < 3; ++c) {
            const QFont font = shown(f, r.row, c, Qt::FontRole).value<QFont>();
            EXPECT_TRUE(font.bold() && font.italic()) << c;
            EXPECT_EQ(shown(f, r.row, c, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                      align[c])
                << c;
        }
    }
    EXPECT_EQ(f.findChild<SheetView *>(QStringLiteral("QuoteGrid"))->model()->rowCount(), 21)
        << "nothing below the block";
}

TEST_F(EditQuoteTest, ASaveRefusedByAnotherCopysChangeShowsTheStoredQuoteWithWhatWasTyped)
{
    ScriptedDialogsScope dlg;
    TEditQuoteForm f(db());
    f.show();
    open(f);
    ASSERT_TRUE(f.QuoteGridValidateEntry(5, 1, QStringLiteral("3")));
    // The other copy's editor stores a rate on the same quote meanwhile.
    Sql::Connection theirs(db()->fileName());
    theirs.exec(QStringLiteral("UPDATE Quote SET QuoteVariableValue=7 WHERE QuoteID=:id"),
                {{QStringLiteral("id"), ids[1]}});

    QTest::mouseClick(button(f, "btn_Save"), Qt::LeftButton);
    ASSERT_EQ(dlg->messages().size(), 1);
    EXPECT_TRUE(dlg->messages()[0].startsWith(
        QLatin1String("Error: The quote \"Q1\" was changed in another window")));
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.quoteSaved());
    EXPECT_EQ(storedValue(ids[0]), std::nullopt);
    EXPECT_EQ(storedValue(ids[1]), std::optional<double>(7));
    // The stored rate, the typed hours, and what they make.
    EXPECT_EQ(f.sheet().text(5, 1), Numbers::fmt4(3));
    EXPECT_EQ(f.sheet().text(6, 1), Numbers::fmt4(7));
    EXPECT_EQ(f.sheet().text(7, 1), Numbers::fmt4(21));

    // Saved again, over the quote as stored now.
    QTest::mouseClick(button(f, "btn_Save"), Qt::LeftButton);
    EXPECT_EQ(dlg->messages().size(), 1);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(storedValue(ids[0]), std::optional<double>(3));
    EXPECT_EQ(storedValue(ids[4]), std::optional<double>(21));
}
