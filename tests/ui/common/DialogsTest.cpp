// The Qt dialogs behind the one dialog interface, driven with the keyboard.
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal box once it shows.
void whenModalShows(std::function<void(QWidget *)> act)
{
    QTimer::singleShot(0, [act] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        QApplication::setActiveWindow(box);
        act(box);
    });
}

QPushButton *buttonNamed(QWidget *box, const QString &caption)
{
    for (QPushButton *b : box->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

TEST(QtDialogsTest, QuestionKeysPressTheFocusedButtonTheDefaultOrNone)
{
    const QStringList buttons = {"No", "Select", "Create New"};
    struct Case
    {
        const char *what;
        int escapeButton; // -1: closing the box is no answer (a box of its own, not QMessageBox)
        const char *focus;  // button to focus first, or nullptr
        Qt::Key key;
        int expected;
    };
    const Case cases[] = {
        {"Enter on a focused No", -1, "No", Qt::Key_Return, 0},
        {"Enter on a focused Select", -1, "Select", Qt::Key_Return, 1},
        {"Enter without moving the focus", -1, nullptr, Qt::Key_Return, 2},
        {"Escape is no answer", -1, nullptr, Qt::Key_Escape, -1},
        {"message box: Enter on a focused No", 0, "No", Qt::Key_Return, 0},
        {"message box: Enter without moving the focus", 0, nullptr, Qt::Key_Return, 2},
        {"message box: Escape", 0, "Select", Qt::Key_Escape, 0},
    };
    QtDialogs dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        whenModalShows([c](QWidget *box) {
            QWidget *target = box;
            if (c.focus) {
                QPushButton *b = buttonNamed(box, QString::fromLatin1(c.focus));
                ASSERT_NE(b, nullptr);
                b->setFocus();
                target = b;
            } else if (QApplication::focusWidget()) {
                target = QApplication::focusWidget();
            }
            QTest::keyClick(target, c.key);
        });
        EXPECT_EQ(dialogs.question("Caption", "Text", IDialogs::Icon::None, buttons, 2, c.escapeButton),
                  c.expected);
    }
}
