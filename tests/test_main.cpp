// One QApplication for every test, offscreen unless a display is asked for, with the locale
// chosen on the command line: --locale=point (C) or --locale=comma (German).

#include "ui/common/Application.h"
#include "support/ScriptedDialogs.h"

#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QString locale = QStringLiteral("point");
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--locale="))
            locale = QString::fromUtf8(a.mid(9));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QuorvaneApplication app(argc, argv);
    QLocale::setDefault(locale == QLatin1String("comma") ? QLocale(QLocale::German, QLocale::Germany)
                                                         : QLocale::c());
    return RUN_ALL_TESTS();
}
