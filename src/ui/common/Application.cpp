#include "common/Application.h"

#include "common/ErrorGuard.h"
#include "common/Help.h"

QuorvaneApplication::QuorvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvane"));
    Help::install(this);
}

bool QuorvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showErrorBox(currentExceptionText());
        return true;
    }
}
