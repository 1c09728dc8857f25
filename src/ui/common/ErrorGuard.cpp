#include "ui/common/ErrorGuard.h"

#include "core/app/Failure.h"
#include "ui/common/Dialogs.h"
#include "ui/common/StaleWriteText.h"

#include <QDebug>

QString currentExceptionText()
{
    try {
        throw;
    } catch (const StaleWrite &e) {
        return staleWriteText(e);
    } catch (const Failure &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showErrorBox(const QString &text)
{
    try {
        dialogs().message(QStringLiteral("Error"), text, IDialogs::Icon::Error);
    } catch (...) {
        qWarning("%s", qUtf8Printable(text));
    }
}
