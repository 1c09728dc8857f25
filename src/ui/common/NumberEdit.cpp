#include "ui/common/NumberEdit.h"

#include "core/common/Numbers.h"

#include <QKeyEvent>
#include <QSignalBlocker>

NumberEdit::NumberEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::guard);
}

void NumberEdit::keyPressEvent(QKeyEvent *e)
{
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isPrint()
        && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = t.at(0);
        const QChar sep = Numbers::decimalSeparator();
        bool pass = false;
        if (c.isDigit() && c.unicode() < 128)
            pass = true;
        else if (c == sep)
            pass = !text().contains(sep);
        else if (c == QLatin1Char('-'))
            pass = m_negativeAllowed && !text().contains(c) && cursorPosition() == 0
                && !hasSelectedText();
        if (!pass) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void NumberEdit::guard(const QString &text)
{
    if (text.isEmpty()) {
        emit guarded(false);
        return;
    }
    if (text.size() == 1) {
        const QChar c = text.at(0);
        if ((c == QLatin1Char('-') && m_negativeAllowed) || c == Numbers::decimalSeparator()) {
            m_lastValid = text;
            emit guarded(false);
        } else if (c.isDigit() && c.unicode() < 128) {
            m_lastValid = text;
            emit guarded(true);
        } else {
            // Emptying the box is itself a change: its guard reports "no number".
            clear();
        }
        return;
    }
    const std::optional<double> v = Numbers::parse(text);
    if (v && (m_negativeAllowed || *v >= 0)) {
        m_lastValid = text;
        emit guarded(true);
        return;
    }
    // Junk, or a negative number where none is allowed. The restored text was accepted before;
    // its own guard reports on it. (A text accepted under another locale may no longer convert:
    // then the box is emptied.)
    if (m_lastValid.size() > 1 && !Numbers::isNumber(m_lastValid))
        m_lastValid.clear();
    setText(m_lastValid);
}
