#pragma once
// Constructors for the controls every window builds: each control carries its name as
// objectName (tests and help find it by that), and no push button becomes the dialog's
// default by accident, so Enter in a grid or edit box never presses one.

#include <QLabel>
#include <QPushButton>
#include <QString>

class QCoreApplication;

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &caption);
QLabel *makeLabel(QWidget *parent, const char *objectName, const QString &caption,
                  QWidget *buddy = nullptr);

// Enter on a focused push button presses that button, as Space does, in every window. Since no
// button is a default one by accident, Enter would otherwise do nothing there, or fall through
// to the dialog's default button: a keyboard user who tabbed to "No" would get another answer.
void installEnterPressesFocusedButton(QCoreApplication *app);
