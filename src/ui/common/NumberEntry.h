#pragma once
// Which characters a number box takes, written once for every way text gets into a line edit.
// Typed keys are filtered one by one, with the rules about where a separator or a minus may
// go; text that arrives in one piece (pasted by shortcut, middle click or the context menu,
// dropped, committed by an input method) is refused whole when it holds any character the box
// does not take. Stripping the refused characters instead would silently make another number
// of it: a pasted "1,5" would become 15. Blanks, tabs and line breaks at its ends are dropped
// first: a cell copied from a spreadsheet arrives as "12\n", a number copied from prose with a
// blank beside it; one inside ("1 000") still refuses the whole text. A box that is disabled
// or read-only takes nothing, by any route.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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

// Text that arrives whole, as the box takes it: without blanks, tabs and line breaks at its
// ends; nothing when any character left is one the box does not take.
std::optional<QString> arriving(const QString &text, Minus minus);

// A key's text typed into a box that keeps `staying` (its text without the selection, which the
// key replaces); `caretAtStart`: the caret is at position 0 with nothing selected. Keys without
// a character (arrows, Enter) and control characters (backspace) pass. A second separator is
// refused.
bool keyAccepted(const QString &typed, const QString &staying, bool caretAtStart, Minus minus);

// What a middle click pastes: the selection clipboard's text, or nothing where the platform has
// no selection clipboard. A test on such a platform (offscreen) stands in for one with
// setSelectionSource; an empty source gives the platform's back.
std::optional<QString> selectionText();
void setSelectionSource(std::function<std::optional<QString>()> source);

// Holds a line edit to the rule above; a child of the edit, installed on it.
class Filter : public QObject
{
public:
    Filter(QLineEdit *edit, Minus minus);
    void setMinus(Minus minus) { m_minus = minus; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<QString> taken(const QString &text) const { return arriving(text, m_minus); }
    // Whether a paste from the clipboard is dealt with here: refused, or pasted as the box
    // takes it. Text the box takes as it stands is left to the edit's own paste.
    bool pasteHandled();
    // A middle click's paste, always made here: the edit's own would read the platform's
    // selection, not the one selectionText() gives.
    void pasteSelection(const QString &text);
    bool filterKey(QKeyEvent *e);
    void showContextMenu(const QPoint &globalPos);

    QLineEdit *m_edit;
    Minus m_minus;
};

} // namespace NumberEntry
