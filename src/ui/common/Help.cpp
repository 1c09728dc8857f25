/*
 * Looks up and opens help pages for widgets. A widget's keyword is kept as a dynamic property, and
 * resolve walks up the parent chain to find the nearest one. urlFor turns a keyword into a file
 * URL under Help/ beside the executable, and show hands that URL to a replaceable opener. By
 * default the opener is openInBrowser, which reports a missing or unopenable page instead of
 * failing silently. install puts an application-wide filter in place that turns an unmodified F1
 * press into a call to show.
 */
#include "ui/common/Help.h"

#include "ui/common/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

namespace Help {

namespace {

const char *const kProperty = "helpKeyword";

// The browser opens a page that is there; a missing page, or one that nothing could open, is
// told to the user, who would otherwise see nothing happen at all.
void openInBrowser(const QUrl &url)
{
    const QString file = QDir::toNativeSeparators(url.toLocalFile());
    const QString page = QFileInfo(file).fileName();
    if (!QFileInfo(file).isFile()) {
        dialogs().message(QStringLiteral("Help"),
                          QStringLiteral("The help page \"%1\" is missing.\nIt was looked for at: %2")
                              .arg(page, file),
                          IDialogs::Icon::Warning);
        return;
    }
    if (!QDesktopServices::openUrl(url))
        dialogs().message(QStringLiteral("Help"),
                          QStringLiteral("The help page \"%1\" could not be opened: no program to "
                                         "show it was found.\nThe page is at: %2")
                              .arg(page, file),
                          IDialogs::Icon::Warning);
}

// The opener lives in a function-local static, so it is set up on first use. setOpener replaces it
// for the rest of the run, and show always calls whatever it currently holds.
std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> o = openInBrowser;
    return o;
}

class F1Filter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The event reaches every widget on its way up; answer only for the first one.
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = qobject_cast<QWidget *>(watched);
        // The filter acts only when it sees the event addressed to the focus widget itself, or to
        // the watched widget when nothing has the focus. The ancestors that receive the propagated
        // press are passed over.
        if (watched != target)
            return false;
        const QString kw = resolve(target);
        // With no keyword anywhere up the chain, F1 goes on to the widget as usual.
        if (kw.isEmpty())
            return false;
        show(kw);
        return true;
    }
};

} // namespace

void setKeyword(QWidget *w, const QString &keyword) { w->setProperty(kProperty, keyword); }

QString keyword(const QWidget *w) { return w ? w->property(kProperty).toString() : QString(); }

QString resolve(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        const QString kw = keyword(w);
        if (!kw.isEmpty())
            return kw;
    }
    return {};
}

QUrl urlFor(const QString &keyword)
{
    QString page = keyword;
    // The prefix is optional: "Intro.html" and "html/Intro.html" both lead to Help/Intro.html.
    if (page.startsWith(QLatin1String("html/")))
        page = page.mid(5);
    QString fragment;
    // Only the first '#' splits the keyword; everything after it, any further '#' included,
    // becomes the fragment.
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        fragment = page.mid(hash + 1);
        page = page.left(hash);
    }
    QUrl url = QUrl::fromLocalFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Help/")
                                   + page);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    return url;
}

void show(const QString &keyword) { opener()(urlFor(keyword)); }

void setOpener(std::function<void(const QUrl &)> o)
{
    // Calling an empty std::function throws, so an empty opener falls back to openInBrowser.
    opener() = o ? std::move(o) : openInBrowser;
}

// The filter is a child of the application, so it lives as long as the application does and sees
// key events bound for every object.
void install(QCoreApplication *app) { app->installEventFilter(new F1Filter(app)); }

} // namespace Help
