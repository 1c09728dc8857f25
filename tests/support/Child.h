#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process itself: a
// file-size limit, a private mount, a signal that would end the process. The child reports
// through a pipe and an exit code; it never returns into the test framework.

#include <QByteArray>
#include <functional>

struct ChildResult
{
    bool exited = false; // ended through _exit (false: killed by a signal, or fork failed)
    int exitCode = -1;
    int signal = 0;      // the signal that ended the child, if any
    QByteArray report;   // what the child wrote to its report
};

// `body` runs in the child and returns its exit code; `report` goes back to the parent.
ChildResult runInChild(const std::function<int(QByteArray &report)> &body);
