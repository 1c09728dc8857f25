#include "common/Widgets.h"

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
