#include "ui/common/Help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QWidget>

namespace Help {

namespace {

const char *const kProperty = "helpKeyword";

std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> o = [](const QUrl &url) {
        QDesktopServices::openUrl(url);
    };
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
        if (watched != target)
            return false;
        const QString kw = resolve(target);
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
    if (page.startsWith(QLatin1String("html/")))
        page = page.mid(5);
    QString fragment;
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

void setOpener(std::function<void(const QUrl &)> o) { opener() = std::move(o); }

void install(QCoreApplication *app) { app->installEventFilter(new F1Filter(app)); }

} // namespace Help
