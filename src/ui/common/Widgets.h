#pragma once
// Constructors for the controls every window builds: each control carries its name as
// objectName (tests and help find it by that), and no push button becomes the dialog's
// default by accident, so Enter in a grid or edit box never presses one.

#include <QLabel>
#include <QPushButton>
#include <QString>

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &caption);
QLabel *makeLabel(QWidget *parent, const char *objectName, const QString &caption,
                  QWidget *buddy = nullptr);
