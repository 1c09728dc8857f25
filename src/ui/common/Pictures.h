#pragma once
// The program's pictures are painted, not shipped: a handful of simple shapes that look the
// same on every desktop.

#include <QIcon>
#include <QPixmap>

namespace Pictures {

QPixmap appIcon(int size = 48);
// The main window's background: 1500 pixels wide, drawn proportionally and centred.
QPixmap background();
QIcon tick();   // green tick
QIcon cross();  // red cross
// Theme icons where the desktop has them, our own arrows otherwise.
QIcon up();
QIcon down();
QIcon top();    // to the first place
QIcon bottom(); // to the last place
// Across to the right-hand list, one or all; and back.
QIcon next();
QIcon allNext();
QIcon previous();
QIcon allPrevious();
QIcon remove();

} // namespace Pictures
