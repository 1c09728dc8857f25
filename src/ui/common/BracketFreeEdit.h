#pragma once
// An edit box for a name that formulas write in brackets: "[", "]", "{" and "}" cannot be
// typed, and a pasted text holding one of them puts back the last accepted text (one such
// character alone empties the box). editingDone() fires when the user presses Enter or leaves
// the box, also when nothing changed (once per leaving; Tab fires it before the focus moves);
// not when another window takes the focus.

#include <QLineEdit>

class BracketFreeEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit BracketFreeEdit(QWidget *parent = nullptr);

    QString lastAccepted() const { return m_last; }
    void setLastAccepted(const QString &text) { m_last = text; }

    static bool hasBracket(const QString &text);

signals:
    void editingDone();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void guard(const QString &text);
    QString m_last;
};
