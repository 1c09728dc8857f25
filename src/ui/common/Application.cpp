#include "ui/common/Application.h"

#include "ui/common/ErrorGuard.h"
#include "ui/common/Help.h"
#include "ui/common/Widgets.h"

#include <csignal>

QuorvaneApplication::QuorvaneApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Quorvane"));
    // Under a file-size limit (ulimit -f) the kernel would end the program the moment a write
    // crosses it, and whatever the user typed would go with it. Ignored, the write fails like
    // any other (the file is too large) and is reported where it happened.
    std::signal(SIGXFSZ, SIG_IGN);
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
