#pragma once
// A date box whose date is chosen with the calendar only: typing, arrow keys and the mouse
// wheel do nothing, so the date is always a whole, valid day. The text is "yyyy-MM-dd",
// which is also the form the database compares (use sqlText()).

#include <QDateEdit>

class CalendarDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit CalendarDateEdit(QWidget *parent = nullptr);
    // The date as the database stores dates, in every locale.
    QString sqlText() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
};
