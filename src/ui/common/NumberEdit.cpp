#include "ui/common/NumberEdit.h"

#include "core/common/Numbers.h"

#include <QSignalBlocker>

NumberEdit::NumberEdit(QWidget *parent)
    : QLineEdit(parent)
    , m_entry(new NumberEntry::Filter(this, NumberEntry::Minus::Leading))
{
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::guard);
}

void NumberEdit::setNegativeAllowed(bool allowed)
{
    m_negativeAllowed = allowed;
    m_entry->setMinus(allowed ? NumberEntry::Minus::Leading : NumberEntry::Minus::None);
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
