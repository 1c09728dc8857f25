#pragma once
// The default error box. No exception may cross a Qt event boundary, so every handler that can
// fail runs inside guarded(): the transaction guards roll back as the exception unwinds, the
// error's text is shown, and the handler returns.

#include <QString>
#include <exception>
#include <utility>

// Shows `text` in the default error box (through the dialog interface).
void showErrorBox(const QString &text);
// The text of the exception in flight.
QString currentExceptionText();

// Runs `f`; returns false when it threw (after showing the error).
template<class F>
bool guarded(F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        showErrorBox(currentExceptionText());
        return false;
    }
}

// Runs `write`; when it fails, runs `reload`, so that a window shows what the database holds,
// and passes the write's error on. An error of that reload is dropped, since the write's is the
// one to report.
template<class Write, class Reload>
void reloadOnFailure(Write &&write, Reload &&reload)
{
    try {
        std::forward<Write>(write)();
    } catch (...) {
        try {
            reload();
        } catch (...) {
        }
        throw;
    }
}

// As reloadOnFailure, and the reload follows a write that succeeded too.
template<class Write, class Reload>
void writeThenReload(Write &&write, Reload &&reload)
{
    reloadOnFailure(std::forward<Write>(write), reload);
    reload();
}
