#pragma once
// Answers the program's message boxes, questions and file dialogs from a script and records
// what was asked. Install with ScriptedDialogs::install(); the previous implementation is
// restored when the returned guard goes.

#include "ui/common/Dialogs.h"

#include <QStringList>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>

class ScriptedDialogs : public IDialogs
{
public:
    struct Asked
    {
        enum Kind { Message, Question, SaveFile, OpenFile } kind;
        QString caption;
        QString text;
        Icon icon = Icon::None;
        QStringList buttons;
        int defaultButton = -1;
        int escapeButton = -1;
        FileDialog file;
    };

    // Answers, consumed in order: for a question the caption of the button to press (or
    // "<close>" to close the box), for a file dialog the file name ("" = cancel).
    std::deque<QString> answers;
    QVector<Asked> asked;
    // Runs while each question is open, before it is answered: what another copy of the
    // program may do meanwhile.
    std::function<void(const Asked &)> whileAsking;

    void message(const QString &caption, const QString &text, Icon icon) override;
    int question(const QString &caption, const QString &text, Icon icon,
                 const QStringList &buttons, int defaultButton, int escapeButton) override;
    QString saveFile(QWidget *parent, const FileDialog &d) override;
    QString openFile(QWidget *parent, const FileDialog &d) override;

    // Captions of the message boxes shown so far (questions excluded).
    QStringList messages() const;
    QStringList questions() const;

    // Installs a fresh scripted implementation for the current test.
    static ScriptedDialogs *install();
};

// Restores the Qt dialogs when a test ends.
struct ScriptedDialogsScope
{
    ScriptedDialogs *d = ScriptedDialogs::install();
    ~ScriptedDialogsScope() { setDialogs(nullptr); }
    ScriptedDialogs *operator->() const { return d; }
};
