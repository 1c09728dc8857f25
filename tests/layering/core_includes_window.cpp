// Must not compile: the core is built without windows, so a window header is out of its reach.
#include "ui/app/MainWindow.h"
