#include "ui/common/ErrorGuard.h"

#include "core/app/Failure.h"
#include "core/app/Sql.h"
#include "ui/common/Dialogs.h"
#include "ui/common/StaleWriteText.h"

#include <QDebug>

QString currentExceptionText()
{
    try {
        throw;
    } catch (const StaleWrite &e) {
        return staleWriteText(e);
    } catch (const Sql::Error &e) {
        // SQLite's words say only what ran out; the user also needs to know what became of the
        // change. The write met the full disk inside its transaction, which was undone.
        if (e.isFull())
            return e.message()
                   + QStringLiteral("\nNothing was stored: the database is as it was before. Free some "
                                    "space on the disk, then try again.");
        return e.message();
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
