#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process itself: a
// file-size limit, a private mount, a signal that would end the process. The child reports
// through a pipe and an exit code; it never returns into the test framework.

#include <QByteArray>
#include <QString>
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

// In a child: a mount namespace of its own (with a user namespace where the child may not make
// one otherwise), so that a file system mounted for a test goes with the child. False where
// neither is allowed; the test is then skipped.
bool enterPrivateMounts();
// Mounts an empty tmpfs of `size` ("200k") on the existing folder.
bool mountTmpfs(const QString &folder, const char *size, bool readOnly = false);
// Fills the file system of `folder` with a file until at most `left` bytes are free.
bool fillDisk(const QString &folder, qint64 left);
