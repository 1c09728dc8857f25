/*
 * Makes QDateEdit a calendar-only picker with a fixed yyyy-MM-dd display and a popup calendar.
 * Keys are filtered so that only the popup keys reach the base class, and the keys the window
 * needs are ignored.
 */
#include "ui/common/CalendarDateEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWheelEvent>

CalendarDateEdit::CalendarDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
}

QString CalendarDateEdit::sqlText() const
{
    return date().toString(QStringLiteral("yyyy-MM-dd"));
}

void CalendarDateEdit::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
        e->ignore(); // let the window have them
        return;
    case Qt::Key_F4:
        QDateEdit::keyPressEvent(e); // opens the calendar
        return;
    case Qt::Key_Down:
        if (e->modifiers() & Qt::AltModifier) {
            QDateEdit::keyPressEvent(e);
            return;
        }
        break;
    default:
        break;
    }
    // Every other key, including digits and plain arrows, is consumed here without reaching
    // QDateEdit, so the date stays unchanged.
    e->accept();
}

void CalendarDateEdit::wheelEvent(QWheelEvent *e)
{
    // The event is ignored rather than handled, so it goes on to a parent and never steps the
    // date.
    e->ignore();
}

void CalendarDateEdit::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept(); // no paste, no step up or down
}
