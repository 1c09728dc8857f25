// Must be refused by the include scan, line by line: ".." climbs from a folder on the core's
// include path into the windows or into Qt's widget modules.
#include <core/../ui/common/ErrorGuard.h>
#include <QtCore/../QtWidgets/QWidget>
#include <QtCore/..//QtGui/QImage>
