#include "core/common/Numbers.h"
#include "ui/common/NumberEdit.h"
#include "ui/common/NumberEntry.h"
#include "ui/common/SheetView.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using NumberEntry::Minus;

namespace {

QString sep() { return QString(Numbers::decimalSeparator()); }
// The separator of the other locale: a character no number box takes here.
QString otherSep() { return sep() == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(","); }

} // namespace

TEST(NumberEntryTest, TypedKeysFollowTheLocaleAndTheBoxesMinusRule)
{
    struct Case
    {
        QString text, typed;
        bool atStart;
        Minus minus;
        bool accepted;
    } cases[] = {
        {QString(), QStringLiteral("7"), true, Minus::None, true},
        {QStringLiteral("1"), sep(), false, Minus::None, true},
        {QStringLiteral("1") + sep() + QStringLiteral("5"), sep(), false, Minus::Anywhere, false}, // a second one
        {QStringLiteral("1"), otherSep(), false, Minus::Anywhere, false},
        {QStringLiteral("1"), QStringLiteral("e"), false, Minus::Anywhere, false},
        {QStringLiteral("1"), QStringLiteral(" "), false, Minus::Anywhere, false},
        {QStringLiteral("1"), QStringLiteral("\b"), false, Minus::None, true},
        {QStringLiteral("1"), QString(), false, Minus::None, true}, // arrows, Enter: no character
        // The grid's editor takes a minus anywhere; the entry is checked when it is finished.
        {QStringLiteral("1"), QStringLiteral("-"), false, Minus::Anywhere, true},
        {QStringLiteral("-1-"), QStringLiteral("-"), false, Minus::Anywhere, true},
        // A number box takes one, at the start.
        {QStringLiteral("1"), QStringLiteral("-"), true, Minus::Leading, true},
        {QStringLiteral("1"), QStringLiteral("-"), false, Minus::Leading, false},
        {QStringLiteral("-1"), QStringLiteral("-"), true, Minus::Leading, false},
        {QString(), QStringLiteral("-"), true, Minus::None, false},
        // A key that writes several characters at once.
        {QString(), QStringLiteral("12"), true, Minus::None, true},
        {QString(), QStringLiteral("1e"), true, Minus::None, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberEntry::keyAccepted(c.typed, c.text, c.atStart, c.minus), c.accepted)
            << c.text.toStdString() << " + " << c.typed.toStdString() << " minus " << int(c.minus);

    // Through the filter, in the grid's editor and in a number box.
    QLineEdit edit;
    new NumberEntry::Filter(&edit, Minus::Anywhere);
    QTest::keyClicks(&edit, QStringLiteral("1a2") + otherSep() + sep() + QStringLiteral("5") + sep() + QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QStringLiteral("12") + sep() + QStringLiteral("5-"));
    NumberEdit box;
    QTest::keyClicks(&box, QStringLiteral("-1a2") + otherSep() + sep() + QStringLiteral("5") + sep() + QStringLiteral("-"));
    EXPECT_EQ(box.text(), QStringLiteral("-12") + sep() + QStringLiteral("5"));
    // Typing over a selection that holds the separator may bring a new one.
    edit.selectAll();
    QTest::keyClicks(&edit, sep() + QStringLiteral("5"));
    EXPECT_EQ(edit.text(), sep() + QStringLiteral("5"));
}

namespace {

// A box of each kind, holding "3" when the text arrives.
struct Box
{
    const char *what;
    Minus minus;
    std::function<QLineEdit *()> make;
};

// The grid's cell editor, as the sheet view opens it over a cell.
struct GridEditor
{
    GridEditor()
    {
        sheet.setText(0, 0, QStringLiteral("3"));
        view.setSheet(&sheet);
        view.setCanEdit([](int, int) { return true; });
        view.show();
        view.edit(view.indexOf(0, 0));
    }
    QLineEdit *editor() { return view.findChild<QLineEdit *>(); }
    Sheet sheet;
    SheetView view;
};

} // namespace

TEST(NumberEntryTest, ArrivingTextWithACharacterTheBoxRefusesIsRefusedWhole)
{
    struct Case
    {
        QString text;
        bool accepted;      // in every box
        bool needsNegative; // accepted only where "-" can be typed
        QString lands = {}; // what the box takes of it, when that is not the text itself
    } cases[] = {
        {QStringLiteral("12"), true, false},
        {QStringLiteral("1") + sep() + QStringLiteral("5"), true, false},
        {QStringLiteral("-4"), true, true},
        {QStringLiteral("1") + otherSep() + QStringLiteral("5"), false, false}, // not 15
        {QStringLiteral("7e3"), false, false},                                   // not 73, nor 7000
        {QStringLiteral("1e400"), false, false},
        // A cell copied from a spreadsheet ends with a line break; blanks at the ends go too.
        {QStringLiteral("12\n"), true, false, QStringLiteral("12")},
        {QStringLiteral("12\r\n"), true, false, QStringLiteral("12")},
        {QStringLiteral(" 12"), true, false, QStringLiteral("12")},
        {QStringLiteral("12 "), true, false, QStringLiteral("12")},
        {QStringLiteral("\t-4\r\n"), true, true, QStringLiteral("-4")},
        {QStringLiteral(" 1") + sep() + QStringLiteral("5\t\n"), true, false, QStringLiteral("1") + sep() + QStringLiteral("5")},
        // What is refused inside stays refused whole.
        {QStringLiteral("1 000"), false, false},
        {QStringLiteral("1\n2"), false, false},
        {QStringLiteral("1") + otherSep() + QStringLiteral("5\n"), false, false},
        {QStringLiteral("7e3\r\n"), false, false},
    };

    std::unique_ptr<NumberEdit> numberBox;
    std::unique_ptr<GridEditor> grid;
    const Box boxes[] = {
        {"number box", Minus::Leading,
         [&] {
             numberBox = std::make_unique<NumberEdit>();
             numberBox->show();
             return numberBox.get();
         }},
        {"number box without negatives", Minus::None,
         [&] {
             numberBox = std::make_unique<NumberEdit>();
             numberBox->setNegativeAllowed(false);
             numberBox->show();
             return numberBox.get();
         }},
        {"grid cell editor", Minus::Anywhere,
         [&] {
             grid = std::make_unique<GridEditor>();
             return grid->editor();
         }},
    };

    // A box that is greyed or read-only takes nothing, by any route.
    enum class State { Open, Disabled, ReadOnly };
    const std::pair<State, const char *> states[] = {
        {State::Open, "open"}, {State::Disabled, "disabled"}, {State::ReadOnly, "read-only"}};

    // A middle click pastes the selection clipboard, which the test platform lacks.
    QString selection;
    NumberEntry::setSelectionSource([&] { return std::optional<QString>(selection); });
    struct RestoreSelection
    {
        ~RestoreSelection() { NumberEntry::setSelectionSource({}); }
    } restoreSelection;

    // Each route replaces the selected "3" with the text, except a drop and a middle click,
    // which put it in front, where they fall.
    struct Route
    {
        const char *what;
        bool replaces;
        std::function<void(QLineEdit *, const QString &, bool takes, bool open)> send;
    };
    const Route routes[] = {
        {"Ctrl+V", true,
         [](QLineEdit *e, const QString &t, bool, bool) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert", true,
         [](QLineEdit *e, const QString &t, bool, bool) {
             QGuiApplication::clipboard()->setText(t);
             QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"context menu", true,
         [](QLineEdit *e, const QString &t, bool takes, bool open) {
             QGuiApplication::clipboard()->setText(t);
             QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(2, 2), e->mapToGlobal(QPoint(2, 2)));
             QApplication::sendEvent(e, &ev);
             auto *menu = e->findChild<QMenu *>();
             if (!open && !menu)
                 return; // a greyed box has no menu
             ASSERT_NE(menu, nullptr);
             QAction *paste = nullptr;
             for (QAction *a : menu->actions())
                 if (a->text().startsWith(QLatin1String("&Paste")))
                     paste = a;
             if (open)
                 ASSERT_NE(paste, nullptr);
             if (paste) {
                 // A paste the box refuses is not offered.
                 EXPECT_EQ(paste->isEnabled(), takes);
                 paste->trigger();
             }
             menu->close();
             delete menu;
         }},
        {"drop", false,
         [](QLineEdit *e, const QString &t, bool, bool) {
             QMimeData mime;
             mime.setText(t);
             const QPointF at(1, e->height() / 2);
             QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(e, &enter);
             QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(e, &drop);
         }},
        {"middle click", false,
         [&selection](QLineEdit *e, const QString &t, bool, bool) {
             selection = t;
             QTest::mouseClick(e, Qt::MiddleButton, {}, QPoint(1, e->height() / 2));
         }},
        {"input method", true,
         [](QLineEdit *e, const QString &t, bool, bool) {
             QInputMethodEvent ev;
             ev.setCommitString(t);
             QApplication::sendEvent(e, &ev);
         }},
    };

    for (const Box &b : boxes) {
        for (const auto &[state, stateName] : states) {
            // The grid's editor is never greyed or read-only: it closes with its cell.
            if (state != State::Open && b.minus == Minus::Anywhere)
                continue;
            for (const Route &r : routes) {
                for (const Case &c : cases) {
                    SCOPED_TRACE(std::string(b.what) + ", " + stateName + ", " + r.what + ": "
                                 + c.text.toStdString());
                    QLineEdit *e = b.make();
                    ASSERT_NE(e, nullptr);
                    e->setText(QStringLiteral("3"));
                    e->selectAll();
                    e->setEnabled(state != State::Disabled);
                    e->setReadOnly(state == State::ReadOnly);
                    const bool open = state == State::Open;
                    const bool takes = open && c.accepted && !(c.needsNegative && b.minus == Minus::None);
                    r.send(e, c.text, takes, open);
                    const QString lands = c.lands.isEmpty() ? c.text : c.lands;
                    EXPECT_EQ(e->text(), takes ? (r.replaces ? lands : lands + QStringLiteral("3"))
                                               : QStringLiteral("3"));
                }
            }
        }
    }
}
