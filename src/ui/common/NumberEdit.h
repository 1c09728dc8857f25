#pragma once
// An edit box that holds a number typed with the locale's decimal separator, or a prefix of
// one ("-", a lone separator). Used where a value or a constant is typed in.
//
// Key filter (NumberEntry): only digits, "-" and the decimal separator are typed in (editing
// keys pass); a second separator is dropped, and "-" is dropped when the text has one, when the
// caret is not at the start or when text is selected. Pasted or dropped text is taken without
// the blanks and line breaks at its ends; holding any other character, it is refused whole.
// Change guard, on every change of the text (also one made by the program): an empty text is
// left alone; one character is accepted when it is "-", the separator or a digit, otherwise
// the box is emptied; a longer text is accepted when it converts to a number, otherwise the
// last accepted text comes back (a paste that makes no number, such as a second separator).
// After each change `guarded(isNumber)` tells whether the text now denotes a number.
// Without negatives (setNegativeAllowed(false)) "-" can neither be typed nor pasted; a lone "-"
// set by the program empties the box and a negative number brings back the last accepted text.

#include "ui/common/NumberEntry.h"

#include <QLineEdit>

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    QString lastValid() const { return m_lastValid; }
    void setLastValid(const QString &text) { m_lastValid = text; }
    void setNegativeAllowed(bool allowed);

signals:
    void guarded(bool isNumber);

private:
    void guard(const QString &text);

    QString m_lastValid;
    bool m_negativeAllowed = true;
    NumberEntry::Filter *m_entry;
};
