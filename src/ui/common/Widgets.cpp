/*
 * Builds push buttons, labels and flat picture buttons with their object names set and their
 * parent as owner. It also installs one application-wide filter that turns Enter on a focused,
 * enabled push button into a click.
 */
#include "ui/common/Widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QToolButton>

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    // Without auto-default, a focused button never becomes the dialog's default, so Enter reaches
    // it only through the filter below.
    b->setAutoDefault(false);
    return b;
}

QLabel *makeLabel(QWidget *parent, const char *objectName, const QString &caption, QWidget *buddy)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(objectName));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

QToolButton *makeSpeedButton(QWidget *parent, const char *objectName, const QIcon &icon,
                             const QString &tooltip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(objectName));
    b->setIcon(icon);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tooltip);
    return b;
}

namespace {

class EnterPressesFocusedButton : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, which is masked out so both Enter keys count.
        // Shift+Enter or Ctrl+Enter passes on untouched.
        if (!enter || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *b = qobject_cast<QPushButton *>(watched);
        if (!b || !b->isEnabled() || !b->hasFocus())
            return false;
        b->click();
        // Returning true consumes the press, so the dialog does not act on it a second time.
        return true;
    }
};

} // namespace

void installEnterPressesFocusedButton(QCoreApplication *app)
{
    app->installEventFilter(new EnterPressesFocusedButton(app));
}
