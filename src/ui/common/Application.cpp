#include "ui/common/Application.h"

#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Widgets.h"

QuorvaneApplication::QuorvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvane"));
    Help::install(this);
    installEnterPressesFocusedButton(this);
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
