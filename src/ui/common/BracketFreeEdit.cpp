#include "ui/common/BracketFreeEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

BracketFreeEdit::BracketFreeEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &BracketFreeEdit::guard);
    connect(this, &QLineEdit::returnPressed, this, &BracketFreeEdit::editingDone);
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

bool BracketFreeEdit::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Tab ends the editing before the next control is chosen, so that a control the
            // end of editing enables (a new sum's description box) can take the focus.
            emit editingDone();
            m_leavingByTab = true;
            const bool handled = QLineEdit::event(e);
            m_leavingByTab = false;
            return handled;
        }
    }
    return QLineEdit::event(e);
}

void BracketFreeEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Leaving the box ends the editing (once: Tab has ended it already); a message box or
    // another window taking the focus for a moment does not.
    if (!m_leavingByTab && e->reason() != Qt::ActiveWindowFocusReason
        && e->reason() != Qt::PopupFocusReason)
        emit editingDone();
}

void BracketFreeEdit::guard(const QString &text)
{
    if (text.isEmpty())
        return;
    if (!hasBracket(text)) {
        m_last = text;
        return;
    }
    if (text.size() == 1)
        clear();
    else
        setText(hasBracket(m_last) ? QString() : m_last);
}
