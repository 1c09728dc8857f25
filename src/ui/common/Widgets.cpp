#include "ui/common/Widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>

QPushButton *makeButton(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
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
        if (!enter || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto *b = qobject_cast<QPushButton *>(watched);
        if (!b || !b->isEnabled() || !b->hasFocus())
            return false;
        b->click();
        return true;
    }
};

} // namespace

void installEnterPressesFocusedButton(QCoreApplication *app)
{
    app->installEventFilter(new EnterPressesFocusedButton(app));
}
