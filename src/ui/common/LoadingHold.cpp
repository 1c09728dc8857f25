#include "ui/common/LoadingHold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool isInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The close box clicked while the window was busy, like any other click; a window
        // that closes itself is not held.
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace

LoadingHold::LoadingHold(QWidget *window) : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (!window)
        return;
    m_focus = window->focusWidget();
    m_wasEnabled = window->isEnabled();
    window->setEnabled(false);
    // Nothing paints until the load ends: the greyed window is shown now, not a white one with
    // controls that look ready.
    if (window->isVisible())
        window->repaint();
}

LoadingHold::~LoadingHold()
{
    // What the user did while the window was held has been queued; it reaches the filter now
    // and goes no further.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    if (m_window) {
        m_window->setEnabled(m_wasEnabled);
        if (m_focus && m_focus->isEnabled() && m_window->isActiveWindow())
            m_focus->setFocus();
    }
    QCoreApplication::instance()->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
}

bool LoadingHold::holds(QObject *target, const QEvent *event) const
{
    if (!m_window || !isInput(event))
        return false;
    if (auto *w = qobject_cast<QWidget *>(target))
        return w == m_window || m_window->isAncestorOf(w);
    if (auto *win = qobject_cast<QWindow *>(target))
        return win == m_window->windowHandle();
    return false;
}

bool LoadingHold::eventFilter(QObject *watched, QEvent *event)
{
    return holds(watched, event) || QObject::eventFilter(watched, event);
}
