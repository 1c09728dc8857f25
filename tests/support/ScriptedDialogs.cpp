/*
 * Records each dialog the program asks for in `asked`, and answers questions and file dialogs by
 * taking the front of `answers`; message boxes are only recorded and take no answer. A test fills
 * `answers` in the order the program will ask, installs the object, then reads `asked`, messages()
 * or questions().
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {
QString take(std::deque<QString> &answers, const QString &what)
{
    // Running out of answers is a non-fatal test failure; the empty string returned then cancels a
    // file dialog.
    if (answers.empty()) {
        ADD_FAILURE() << "no scripted answer for: " << what.toStdString();
        return {};
    }
    QString a = answers.front();
    answers.pop_front();
    return a;
}
} // namespace

void ScriptedDialogs::message(const QString &caption, const QString &text, Icon icon)
{
    asked.append({Asked::Message, caption, text, icon, {}, -1, -1, {}});
}

int ScriptedDialogs::question(const QString &caption, const QString &text, Icon icon,
                              const QStringList &buttons, int defaultButton, int escapeButton)
{
    asked.append({Asked::Question, caption, text, icon, buttons, defaultButton, escapeButton, {}});
    // Runs before the answer is taken, so it sees the question already recorded.
    if (whileAsking)
        whileAsking(asked.last());
    const QString a = take(answers, caption + QStringLiteral(": ") + text);
    if (a == QLatin1String("<close>"))
        return escapeButton;
    const int idx = int(buttons.indexOf(a));
    if (idx < 0)
        ADD_FAILURE() << "scripted answer " << a.toStdString() << " is not a button of "
                      << caption.toStdString();
    // An answer that names no button fails the test but still returns the escape button, which is
    // -1 when the box has none.
    return idx < 0 ? escapeButton : idx;
}

QString ScriptedDialogs::saveFile(QWidget *, const FileDialog &d)
{
    asked.append({Asked::SaveFile, d.title, {}, Icon::None, {}, -1, -1, d});
    return take(answers, QStringLiteral("save dialog ") + d.title);
}

QString ScriptedDialogs::openFile(QWidget *, const FileDialog &d)
{
    asked.append({Asked::OpenFile, d.title, {}, Icon::None, {}, -1, -1, d});
    return take(answers, QStringLiteral("open dialog ") + d.title);
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const Asked &a : asked)
        if (a.kind == Asked::Message)
            out << a.caption + QStringLiteral(": ") + a.text;
    return out;
}

QStringList ScriptedDialogs::questions() const
{
    QStringList out;
    for (const Asked &a : asked)
        if (a.kind == Asked::Question)
            out << a.caption;
    return out;
}

ScriptedDialogs *ScriptedDialogs::install()
{
    auto d = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs *raw = d.get();
    // Ownership moves into setDialogs; the raw pointer stays usable only while this object is
    // installed.
    setDialogs(std::move(d));
    return raw;
}
