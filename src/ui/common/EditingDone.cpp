#include "ui/common/EditingDone.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

EditingDone::EditingDone(QLineEdit *edit)
    : QObject(edit)
{
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::returnPressed, this, &EditingDone::editingDone);
}

EditingDone *watchEditingDone(QLineEdit *edit)
{
    return new EditingDone(edit);
}

bool EditingDone::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *k = static_cast<QKeyEvent *>(event);
        m_leavingByTab = false;
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Tab ends the editing before the next control is chosen, so that a control the
            // end of editing enables can take the focus. The focus-out that follows is the
            // same leaving.
            emit editingDone();
            m_leavingByTab = true;
        }
        break;
    }
    case QEvent::FocusIn:
        m_leavingByTab = false;
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (m_leavingByTab)
            m_leavingByTab = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit editingDone();
        break;
    }
    default:
        break;
    }
    return false;
}
