/*
 * Routes every message, question and file choice through one replaceable IDialogs object, which is
 * created as QtDialogs on first use unless a test has set its own. QtDialogs::question uses a
 * QMessageBox when an escape button is given and a small hand-built dialog when none is. Both file
 * dialogs use SaveFileDialog, which checks the chosen name with saveFileRefusal before closing.
 * askNoYes and showMessage are fixed shapes of question and message.
 */
#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The holder starts empty. dialogs() fills it with QtDialogs on first call and again after
// setDialogs(nullptr).
std::unique_ptr<IDialogs> &current()
{
    static std::unique_ptr<IDialogs> d;
    return d;
}

QMessageBox::Icon toQt(IDialogs::Icon icon)
{
    switch (icon) {
    case IDialogs::Icon::Information:
        return QMessageBox::Information;
    case IDialogs::Icon::Warning:
        return QMessageBox::Warning;
    case IDialogs::Icon::Error:
        return QMessageBox::Critical;
    case IDialogs::Icon::Confirmation:
        return QMessageBox::Question;
    case IDialogs::Icon::None:
        break;
    }
    // Icon::None, and any value outside the enum, become NoIcon.
    return QMessageBox::NoIcon;
}

// A question whose close box means "no button at all": QMessageBox ignores the close box when
// it has no escape button, so this small dialog stands in for that case.
int askWithoutEscape(const QString &caption, const QString &text, IDialogs::Icon icon,
                     const QStringList &buttons, int defaultButton)
{
    QDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.setMinimumWidth(420);
    auto *layout = new QVBoxLayout(&dlg);
    auto *top = new QHBoxLayout;
    const QMessageBox::Icon qicon = toQt(icon);
    if (qicon != QMessageBox::NoIcon) {
        auto *pic = new QLabel(&dlg);
        // A throwaway message box supplies the platform's pixmap for the icon, so the picture
        // matches the one in a regular message box.
        QMessageBox probe(qicon, QString(), QString());
        pic->setPixmap(probe.iconPixmap());
        top->addWidget(pic, 0, Qt::AlignTop);
    }
    auto *label = new QLabel(text, &dlg);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto *row = new QHBoxLayout;
    row->addStretch();
    // This stays -1 when the dialog is closed by its close box or Escape, and the caller receives
    // that as the no-button result.
    int chosen = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = new QPushButton(buttons.at(i), &dlg);
        b->setObjectName(QStringLiteral("btn_") + QString::number(i));
        // Every button stays auto-default, as in a message box: Enter presses the focused
        // button, and the default one only while no other button has the focus.
        if (i == defaultButton) {
            b->setDefault(true);
            b->setFocus();
        }
        QObject::connect(b, &QPushButton::clicked, &dlg, [&dlg, &chosen, i] {
            chosen = i;
            dlg.accept();
        });
        row->addWidget(b);
    }
    row->addStretch();
    layout->addLayout(row);
    dlg.exec();
    return chosen;
}

// The save dialog that refuses a name it cannot save under, telling why, so that the user
// chooses again instead of finding out only when the write fails.
class SaveFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty()) {
            // Only the first selected file is checked, matching what saveFile and openFile return.
            const QString why = saveFileRefusal(files.constFirst());
            if (!why.isEmpty()) {
                QMessageBox box(QMessageBox::Warning, windowTitle(), why, QMessageBox::Ok, this);
                box.setTextFormat(Qt::PlainText);
                box.exec();
                // Returning without the base accept keeps the dialog open, so the user can choose
                // again.
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

QString saveFileRefusal(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    // The name is resolved to an absolute folder. For example, "/x/none/a.db" is refused when
    // "/x/none" is not a directory, while an empty name passes.
    const QString folder = QFileInfo(fileName).absolutePath();
    if (QFileInfo(folder).isDir())
        return {};
    return QStringLiteral("The folder \"%1\" does not exist. Choose a folder that exists.")
        .arg(QDir::toNativeSeparators(folder));
}

IDialogs &dialogs()
{
    auto &d = current();
    if (!d)
        d = std::make_unique<QtDialogs>();
    return *d;
}

void setDialogs(std::unique_ptr<IDialogs> d) { current() = std::move(d); }

bool askNoYes(const QString &caption, const QString &text, IDialogs::Icon icon)
{
    // The buttons are No (index 0) and Yes (index 1), and both default and escape are 0, so
    // closing the box counts as No.
    return dialogs().question(caption, text, icon,
                              {QStringLiteral("No"), QStringLiteral("Yes")}, 0, 0)
        == 1;
}

void showMessage(const QString &text)
{
    dialogs().message(QStringLiteral("Quorvane"), text, IDialogs::Icon::None);
}

void QtDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

int QtDialogs::question(const QString &caption, const QString &text, Icon icon,
                        const QStringList &buttons, int defaultButton, int escapeButton)
{
    // A negative escapeButton cannot be given to QMessageBox, so the hand-built dialog answers -1
    // on close.
    if (escapeButton < 0)
        return askWithoutEscape(caption, text, icon, buttons, defaultButton);
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    QList<QPushButton *> added;
    // ActionRole keeps the buttons in the order given; role layouts would reorder them.
    for (const QString &b : buttons)
        added << box.addButton(b, QMessageBox::ActionRole);
    // An out-of-range default index is ignored, and the box then picks its own default.
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(added.at(defaultButton));
    if (escapeButton < added.size())
        box.setEscapeButton(added.at(escapeButton));
    box.exec();
    // clickedButton is none of the added buttons when the box closes without a click, so indexOf
    // yields -1 and escapeButton is returned. For example, askNoYes closed by its close box
    // returns 0.
    const int idx = int(added.indexOf(qobject_cast<QPushButton *>(box.clickedButton())));
    return idx < 0 ? escapeButton : idx;
}

QString QtDialogs::saveFile(QWidget *parent, const FileDialog &d)
{
    SaveFileDialog dlg(parent, d.title, d.directory, d.filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // Overwrite confirmation is off unless the caller asks for it.
    if (!d.confirmOverwrite)
        dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (!d.defaultSuffix.isEmpty())
        dlg.setDefaultSuffix(d.defaultSuffix);
    if (!d.fileName.isEmpty())
        dlg.selectFile(d.fileName);
    // Both cancel and an empty selection give an empty string, which callers read as cancelled.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

QString QtDialogs::openFile(QWidget *parent, const FileDialog &d)
{
    // The open dialog reuses the refusing dialog, so a typed name in a folder that does not exist
    // is refused here as well.
    SaveFileDialog dlg(parent, d.title, d.directory, d.filter);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The file need not exist: a name typed here may be a database still to be created.
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (!d.fileName.isEmpty())
        dlg.selectFile(d.fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}
