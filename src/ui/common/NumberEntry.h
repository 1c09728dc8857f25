#pragma once
// Which characters a number box takes, written once for every way text gets into a line edit.
// Typed keys are filtered one by one, with the rules about where a separator or a minus may
// go; text that arrives in one piece (pasted by shortcut, middle click or the context menu,
// dropped, committed by an input method) is refused whole when it holds any character the box
// does not take. Stripping the refused characters instead would silently make another number
// of it: a pasted "1,5" would become 15.

#include <QObject>
#include <QString>

class QKeyEvent;
class QLineEdit;

namespace NumberEntry {

enum class Minus
{
    None,     // no negatives
    Leading,  // one "-", typed at the start with nothing selected
    Anywhere, // any number of them, anywhere; the whole entry is checked when it is finished
};

// ASCII digits, the locale's decimal separator and, unless negatives are barred, "-".
bool allows(QChar c, Minus minus);
bool allowsAll(const QString &text, Minus minus);

// A key's text typed into a box that keeps `staying` (its text without the selection, which the
// key replaces); `caretAtStart`: the caret is at position 0 with nothing selected. Keys without
// a character (arrows, Enter) and control characters (backspace) pass. A second separator is
// refused.
bool keyAccepted(const QString &typed, const QString &staying, bool caretAtStart, Minus minus);

// Holds a line edit to the rule above; a child of the edit, installed on it.
class Filter : public QObject
{
public:
    Filter(QLineEdit *edit, Minus minus);
    void setMinus(Minus minus) { m_minus = minus; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool refuses(const QString &inserted) const { return !allowsAll(inserted, m_minus); }
    bool filterKey(QKeyEvent *e) const;
    void showContextMenu(const QPoint &globalPos);

    QLineEdit *m_edit;
    Minus m_minus;
};

} // namespace NumberEntry
