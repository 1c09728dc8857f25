#pragma once

#include <QApplication>

// The application object: the safety net that turns an exception escaping any event handler
// into the default error box instead of ending the program, and the home of F1 help.
class QuorvaneApplication : public QApplication
{
    Q_OBJECT
public:
    QuorvaneApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
