#pragma once
// A window that builds its grid on the one UI thread cannot answer while it does, and the
// window system queues what the user does meanwhile. Delivered once the grid stands, a double
// click and a few keys made over a white grid would edit a cell the user never saw, and a click
// on a button that looked ready would press it. For as long as a hold lives its window shows that
// it works (the busy pointer, the controls greyed) and takes no input; when it ends, what was
// queued meanwhile is dropped before the window takes input again.
//
//   {
//       LoadingHold hold(this);
//       grid.load(...);
//   } // queued input dropped, the window answers again
//
// Messages are shown after the hold ends: a box opened during it would get no input either.

#include <QObject>
#include <QPointer>

class QWidget;

class LoadingHold : public QObject
{
public:
    explicit LoadingHold(QWidget *window);
    ~LoadingHold() override;
    LoadingHold(const LoadingHold &) = delete;
    LoadingHold &operator=(const LoadingHold &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether `event` for `target` is input to the held window.
    bool holds(QObject *target, const QEvent *event) const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
    bool m_wasEnabled = true;
};
