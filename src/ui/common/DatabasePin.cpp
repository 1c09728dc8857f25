/*
 * Keeps one process-wide map from top-level window to pinned database file. DatabaseScope swaps
 * Glob.DataBaseDir for the length of a scope.
 */
#include "ui/common/DatabasePin.h"

#include "core/app/Globals.h"

#include <QHash>
#include <QWidget>

namespace DatabasePin {

namespace {
QHash<const QWidget *, QString> &pins()
{
    static QHash<const QWidget *, QString> p;
    return p;
}
} // namespace

void pin(QWidget *window, const QString &file)
{
    pins().insert(window, file);
    // The entry goes when the window is destroyed, so a later widget at the same address is not
    // taken as pinned. Pinning again replaces the file.
    QObject::connect(window, &QObject::destroyed, [window] { pins().remove(window); });
}

const QString *fileFor(QObject *receiver)
{
    // Most of the time nothing is pinned; keep the per-event cost at one test.
    if (pins().isEmpty() || !receiver || !receiver->isWidgetType())
        return nullptr;
    // The lookup uses the receiver's top-level window, so every child shares that window's pin.
    // The returned pointer points into the map.
    const auto it = pins().constFind(static_cast<QWidget *>(receiver)->window());
    return it == pins().constEnd() ? nullptr : &it.value();
}

} // namespace DatabasePin

DatabaseScope::DatabaseScope(const QString &file)
    : m_saved(Glob.DataBaseDir)
{
    Glob.DataBaseDir = file;
}

DatabaseScope::~DatabaseScope() { Glob.DataBaseDir = m_saved; }
