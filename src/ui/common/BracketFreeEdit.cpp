/*
 * Keeps bracket characters out of the line edit in two layers: keyPressEvent drops any key whose
 * text holds one, and guard, run on every text change, catches pasted or programmatically set text
 * by rolling back to m_last.
 */
#include "ui/common/BracketFreeEdit.h"

#include "ui/common/EditingDone.h"

#include <QKeyEvent>

BracketFreeEdit::BracketFreeEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &BracketFreeEdit::guard);
    connect(watchEditingDone(this), &EditingDone::editingDone, this, &BracketFreeEdit::editingDone);
}

bool BracketFreeEdit::hasBracket(const QString &text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('{')
            || c == QLatin1Char('}'))
            return true;
    return false;
}

void BracketFreeEdit::keyPressEvent(QKeyEvent *e)
{
    if (hasBracket(e->text())) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void BracketFreeEdit::guard(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!hasBracket(text)) {
        m_last = text;
        return;
    }
    // A lone bracket, such as a pasted "[", empties the box. Longer text returns to m_last, or
    // empties the box when m_last itself holds a bracket, which setLastAccepted allows.
    if (text.size() == 1)
        clear();
    else
        setText(hasBracket(m_last) ? QString() : m_last);
}
