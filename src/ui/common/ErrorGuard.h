#pragma once
// The default error box. No exception may cross a Qt event boundary, so every handler that can
// fail runs inside guarded(): the transaction guards roll back as the exception unwinds, the
// error's text is shown, and the handler returns.

#include "core/app/Failure.h"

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

// The one way a window meets a write that the core refused as stale (StaleWrite: another window
// or another copy of the program changed what the window loaded): the refusal is said in plain
// words, then `showStored` puts what is stored on screen; the caller keeps or lets go what the
// user typed by its own rules. Returns whether `write` stored. Any other failure passes on to the
// caller's guard.
template<class Write, class ShowStored>
[[nodiscard]] bool storeOrShowStored(Write &&write, ShowStored &&showStored)
{
    try {
        std::forward<Write>(write)();
        return true;
    } catch (const StaleWrite &) {
        showErrorBox(currentExceptionText());
        std::forward<ShowStored>(showStored)();
        return false;
    }
}

// As reloadOnFailure, and the reload follows a write that succeeded too.
template<class Write, class Reload>
void writeThenReload(Write &&write, Reload &&reload)
{
    reloadOnFailure(std::forward<Write>(write), reload);
    reload();
}
