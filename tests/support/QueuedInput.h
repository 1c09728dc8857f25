#pragma once
// What the user does while the UI thread is busy, as the window system queues it: posted, so
// that it is delivered only when events are processed next, after the work that was running.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

class QWidget;

namespace QueuedInput {

// A left click (a double click: press, release, double click, release) at `pos` in `w`, its
// centre when none is given.
void click(QWidget *w, std::optional<QPoint> pos = std::nullopt);
void doubleClick(QWidget *w, QPoint pos);
// Each character as a key press and release, then `finalKey` when one is given.
void keys(QWidget *w, const QString &text, std::optional<int> finalKey = std::nullopt);

} // namespace QueuedInput

// Queued like input: when the events queued before it are delivered it notes whether the busy
// pointer was showing and whether the window took input.
class LoadProbe : public QObject
{
public:
    explicit LoadProbe(QWidget *window);

    bool delivered = false;
    bool busyPointer = false;
    bool windowEnabled = true;

protected:
    bool event(QEvent *e) override;

private:
    QPointer<QWidget> m_window;
};
