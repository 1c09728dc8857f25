#pragma once
// Help keywords: "html/Page.html" optionally followed by "#anchor". F1 shows the page of the
// focused widget or of its nearest ancestor that names one, from "Help/" beside the executable.

#include <QString>
#include <QUrl>
#include <functional>

class QObject;
class QWidget;
class QCoreApplication;

namespace Help {

void setKeyword(QWidget *w, const QString &keyword);
QString keyword(const QWidget *w);
// The keyword of `w` or of its nearest ancestor that has one; empty when none has.
QString resolve(const QWidget *w);
// "html/X.html#a" -> file URL of Help/X.html beside the executable, fragment "a".
QUrl urlFor(const QString &keyword);
// Opens the page of `keyword` in the desktop's browser (or whatever opener a test set). A page
// that is not there is not opened: a message names it and where it was looked for.
void show(const QString &keyword);
// nullptr restores the desktop's browser.
void setOpener(std::function<void(const QUrl &)> opener);
// Installs the application-wide F1 filter.
void install(QCoreApplication *app);

} // namespace Help
