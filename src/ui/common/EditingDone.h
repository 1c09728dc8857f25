#pragma once
// The end of editing in an edit box: Enter, Tab (before the focus moves on), or leaving the box
// some other way, also when nothing changed; once per leaving. Another window taking the focus
// for a moment (a message box, a popup) does not end it.
//
// Usage:
//     connect(watchEditingDone(edit), &EditingDone::editingDone, this, [this] { ... });
// A window that owns the box disconnects from it in its destructor: the box may lose the focus
// while the window's children are being destroyed.

#include <QObject>

class QLineEdit;

class EditingDone : public QObject
{
    Q_OBJECT
public:
    explicit EditingDone(QLineEdit *edit);

signals:
    void editingDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_leavingByTab = false;
};

// Watches `edit` (the watcher is its child).
EditingDone *watchEditingDone(QLineEdit *edit);
