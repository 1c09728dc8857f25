// The Qt dialogs behind the one dialog interface, driven with the keyboard.
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs `act` on the modal box once it shows.
void whenModalShows(std::function<void(QWidget *)> act)
{
    // A zero-delay timer runs only once the modal dialog's own event loop is running, so the box
    // exists by then; a failed ASSERT returns from this lambda only.
    QTimer::singleShot(0, [act] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // Makes the box the active window so focus changes and key clicks land in it.
        QApplication::setActiveWindow(box);
        act(box);
    });
}

// Finds a push button by its exact caption, or returns nullptr when no button has it.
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
    // The default button is index 2 ("Create New"), so Enter with untouched focus answers 2. With
    // escapeButton -1, Escape answers -1. With escapeButton 0, Escape answers 0 even though
    // "Select" has the focus.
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
        // Captures the case by value, because the lambda runs later, inside the modal loop that
        // question() starts.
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
        // The arguments are the button list, default button index 2, and the case's escape button.
        EXPECT_EQ(dialogs.question("Caption", "Text", IDialogs::Icon::None, buttons, 2, c.escapeButton),
                  c.expected);
    }
}

TEST(QtDialogsTest, ASaveNameNeedsAnExistingFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.txt"));
    {
        // An existing plain file, used both as a name to overwrite and as a path segment that is
        // no folder.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct
    {
        QString name;
        QString refusedFolder; // empty: the name is taken
    } cases[] = {
        {dir.filePath(QStringLiteral("quote.xlsx")), {}},
        {file, {}}, // an existing file: the overwrite question is the dialog's own
        {dir.filePath(QStringLiteral("gone/quote.xlsx")), dir.filePath(QStringLiteral("gone"))},
        {dir.filePath(QStringLiteral("gone/deeper/quote.xlsx")),
         dir.filePath(QStringLiteral("gone/deeper"))},
        {file + QStringLiteral("/quote.xlsx"), file}, // a file is no folder
        {QString(), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // An empty string means the name can be taken; otherwise the message names the file's own
        // parent folder. For example, "gone/deeper/quote.xlsx" reports "gone/deeper", not the
        // higher missing "gone".
        const QString why = saveFileRefusal(c.name);
        if (c.refusedFolder.isEmpty())
            EXPECT_EQ(why, QString());
        else
            EXPECT_EQ(why, QStringLiteral("The folder \"%1\" does not exist. Choose a folder that "
                                          "exists.")
                               .arg(c.refusedFolder));
    }
}

TEST(QtDialogsTest, TheSaveDialogKeepsTheUserWhileTheFolderIsMissing)
{
    QTemporaryDir dir;
    QtDialogs dialogs;
    IDialogs::FileDialog d;
    d.title = QStringLiteral("Export");
    d.directory = dir.path();
    d.defaultSuffix = QStringLiteral("xlsx");
    QStringList refusals;
    // Type a name in a missing folder, press Enter: a warning, and the dialog stays; then a
    // name in the dialog's own folder is taken.
    whenModalShows([&](QWidget *dlg) {
        // The test expects a widget-based dialog whose name box has this object name.
        auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(dir.filePath(QStringLiteral("gone/quote.xlsx")));
        // Queued before Enter is pressed below, so it runs once the refusal warning has opened
        // over the save dialog.
        QTimer::singleShot(0, [&, dlg, name] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            // The warning is a modal box of its own, not the save dialog.
            ASSERT_NE(box, dlg);
            if (auto *mb = qobject_cast<QMessageBox *>(box))
                refusals << mb->windowTitle() + QStringLiteral(": ") + mb->text();
            QTest::keyClick(box, Qt::Key_Return);
            // Another zero-delay step: by then the warning is closed and the save dialog is the
            // modal widget again.
            QTimer::singleShot(0, [dlg, name] {
                EXPECT_EQ(QApplication::activeModalWidget(), dlg);
                name->setText(QStringLiteral("quote"));
                QTest::keyClick(name, Qt::Key_Return);
            });
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The bare name "quote" is resolved in d.directory and given defaultSuffix, so the result is
    // dir/quote.xlsx.
    EXPECT_EQ(dialogs.saveFile(nullptr, d), dir.filePath(QStringLiteral("quote.xlsx")));
    const QString why = saveFileRefusal(dir.filePath(QStringLiteral("gone/quote.xlsx")));
    // Exactly one warning appeared, titled with the dialog's title and worded as saveFileRefusal
    // words it.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("Export: ") + why});
}
