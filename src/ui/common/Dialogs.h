#pragma once
// Every message box, question and file dialog goes through this interface, so that a test can
// answer them and read what was asked.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

class IDialogs
{
public:
    enum class Icon { None, Information, Warning, Error, Confirmation };

    virtual ~IDialogs() = default;

    virtual void message(const QString &caption, const QString &text, Icon icon) = 0;
    // Buttons from left to right. Returns the index of the chosen button, or `escapeButton`
    // when the box is closed without one (-1: no button counts).
    virtual int question(const QString &caption, const QString &text, Icon icon,
                         const QStringList &buttons, int defaultButton, int escapeButton) = 0;
    struct FileDialog
    {
        QString title;        // empty: the platform's default title
        QString directory;
        QString fileName;
        QString filter;       // Qt filter text, empty for none
        QString defaultSuffix;
        bool confirmOverwrite = false;
    };
    // The chosen file, or an empty string when cancelled.
    virtual QString saveFile(QWidget *parent, const FileDialog &d) = 0;
    virtual QString openFile(QWidget *parent, const FileDialog &d) = 0;
};

// The dialogs in use; the Qt implementation unless a test has set its own.
IDialogs &dialogs();
// Takes ownership; nullptr restores the Qt implementation.
void setDialogs(std::unique_ptr<IDialogs> d);

// The questions of the convention: buttons "No" and "Yes", "No" the default, closing = "No".
// True only for "Yes".
bool askNoYes(const QString &caption, const QString &text,
              IDialogs::Icon icon = IDialogs::Icon::Confirmation);
// A plain message with the application title as caption and no icon.
void showMessage(const QString &text);

// Why a save dialog cannot take `fileName`, or an empty text when it can: a file is only saved
// into a folder that exists. The Qt save dialog shows the reason and keeps the user in it.
QString saveFileRefusal(const QString &fileName);

class QtDialogs : public IDialogs
{
public:
    void message(const QString &caption, const QString &text, Icon icon) override;
    int question(const QString &caption, const QString &text, Icon icon,
                 const QStringList &buttons, int defaultButton, int escapeButton) override;
    QString saveFile(QWidget *parent, const FileDialog &d) override;
    QString openFile(QWidget *parent, const FileDialog &d) override;
};
