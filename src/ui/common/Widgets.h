#pragma once
// Constructors for the controls every window builds: each control carries its name as
// objectName (tests and help find it by that), and no push button becomes the dialog's
// default by accident, so Enter in a grid or edit box never presses one.

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QString>

class QCoreApplication;
class QToolButton;

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &caption);
QLabel *makeLabel(QWidget *parent, const char *objectName, const QString &caption,
                  QWidget *buddy = nullptr);
// A flat picture button without caption: 32 x 32 picture, the tooltip says what it does. It
// takes no focus, so pressing it does not end the editing of the focused box.
QToolButton *makeSpeedButton(QWidget *parent, const char *objectName, const QIcon &icon,
                             const QString &tooltip);

// Enter on a focused push button presses that button, as Space does, in every window. Since no
// button is a default one by accident, Enter would otherwise do nothing there, or fall through
// to the dialog's default button: a keyboard user who tabbed to "No" would get another answer.
void installEnterPressesFocusedButton(QCoreApplication *app);
