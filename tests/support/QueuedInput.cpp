/*
 * Posts synthetic mouse and key events, so each waits in the queue until the event loop runs next,
 * behind the events posted before it. LoadProbe posts a User event to itself when it is made; when
 * that event arrives, it records whether the wait cursor was showing and whether the window was
 * enabled.
 */
#include "support/QueuedInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace QueuedInput {

namespace {

void post(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // The event's button is always the left one; `buttons` is the state after the event: held on
    // press, none on release.
    QCoreApplication::postEvent(w, new QMouseEvent(type, QPointF(pos), QPointF(w->mapToGlobal(pos)),
                                                   Qt::LeftButton, buttons, Qt::NoModifier));
}

} // namespace

void click(QWidget *w, std::optional<QPoint> pos)
{
    const QPoint at = pos.value_or(w->rect().center());
    post(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    post(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void doubleClick(QWidget *w, QPoint pos)
{
    // The double click comes after a full click: press, release, double click, release.
    click(w, pos);
    post(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    post(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

void keys(QWidget *w, const QString &text, std::optional<int> finalKey)
{
    for (const QChar c : text) {
        // Letter key codes equal upper-case code points, so 'a' gives key 0x41 with its text still
        // "a".
        const int key = c.toUpper().unicode();
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
    if (finalKey) {
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, *finalKey, Qt::NoModifier));
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, *finalKey, Qt::NoModifier));
    }
}

} // namespace QueuedInput

LoadProbe::LoadProbe(QWidget *window) : m_window(window)
{
    // Posted when constructed, so it queues behind any input posted before the probe exists.
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
}

bool LoadProbe::event(QEvent *e)
{
    if (e->type() != QEvent::User)
        return QObject::event(e);
    delivered = true;
    const QCursor *cursor = QGuiApplication::overrideCursor();
    busyPointer = cursor && cursor->shape() == Qt::WaitCursor;
    // The QPointer turns null once the window is deleted, and windowEnabled is then false.
    windowEnabled = m_window && m_window->isEnabled();
    return true;
}
