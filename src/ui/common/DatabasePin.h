#pragma once
// A window that stays open beside the main window (the formula editor) keeps working on the
// database file it was opened on, even when the user opens or creates another database in the
// meantime: otherwise its identifiers, read from one file, would be written into the other.
// Every event delivered to a pinned window or its children runs with Glob.DataBaseDir set to
// the pinned file; the application object applies the pin (see QuorvaneApplication::notify).

#include <QString>

class QObject;
class QWidget;

namespace DatabasePin {

// Pins `window` to `file` until the window is destroyed.
void pin(QWidget *window, const QString &file);
// The file `receiver`'s window is pinned to, or nullptr when it is not pinned.
const QString *fileFor(QObject *receiver);

} // namespace DatabasePin

// Sets Glob.DataBaseDir for the lifetime of the scope and restores it afterwards.
class DatabaseScope
{
public:
    explicit DatabaseScope(const QString &file);
    ~DatabaseScope();
    DatabaseScope(const DatabaseScope &) = delete;
    DatabaseScope &operator=(const DatabaseScope &) = delete;

private:
    QString m_saved;
};
