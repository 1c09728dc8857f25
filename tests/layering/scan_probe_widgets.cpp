// Must be refused by the include scan: Qt's include root holds the widget modules as well.
#include <QtWidgets/QWidget>
