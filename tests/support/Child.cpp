/*
 * Runs a test body in a forked child and brings back what it wrote to its report through a pipe
 * and how it ended through waitpid. The parent reads the pipe to its end before it waits, so a
 * large report cannot block the child. The other helpers are meant to run inside such a child: a
 * mount namespace of its own, a tmpfs on a folder, and a disk filled down to a given free space,
 * in that order where a test needs all three.
 */
#include "support/Child.h"

#include <QFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

ChildResult runInChild(const std::function<int(QByteArray &report)> &body)
{
    // Left as it is when pipe or fork fails: exited false and signal 0, which matches neither a
    // normal end nor a kill.
    ChildResult res;
    int fds[2];
    if (pipe(fds) != 0)
        return res;
    std::fflush(nullptr); // nothing buffered is printed twice
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return res;
    }
    if (pid == 0) {
        close(fds[0]);
        QByteArray report;
        // Stays 1 when the body throws, so a throwing child still ends with a failing exit code.
        int code = 1;
        try {
            code = body(report);
        } catch (...) {
            report += "\nthe child threw";
        }
        // write may take only part of the buffer, so it loops on the rest; a failed write stops it
        // and the parent gets a shortened report.
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.constData() + done, size_t(report.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        close(fds[1]);
        // _exit skips atexit handlers, static destructors and stdio flushing of the copied test
        // process.
        _exit(code);
    }
    // Without closing its own write end the parent's read would never see end of file.
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        res.report.append(buf, n);
    close(fds[0]);
    int status = 0;
    // Retried only when a signal interrupted the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        res.exited = true;
        res.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        res.signal = WTERMSIG(status);
    }
    return res;
}

bool enterPrivateMounts()
{
    if (unshare(CLONE_NEWNS) != 0) {
        // Read before the user namespace is made, because inside it the ids are unmapped until the
        // maps below are written.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        auto put = [](const char *file, const QByteArray &text) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // An unprivileged process must deny setgroups before the kernel lets it write gid_map.
        put("/proc/self/setgroups", "deny");
        // Maps id 0 inside to the saved id outside, one id wide: uid 1000 writes "0 1000 1".
        if (!put("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !put("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Recursively private, so mounts made after this do not propagate to the parent's namespace.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool mountTmpfs(const QString &folder, const char *size, bool readOnly)
{
    // `size` is appended to the option: "200k" gives "size=200k".
    return mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", readOnly ? MS_RDONLY : 0,
                 (QByteArray("size=") + size).constData())
        == 0;
}

bool fillDisk(const QString &folder, qint64 left)
{
    // False only when the filler cannot be opened; a write or flush that fails because the disk is
    // full ends the loop with true. Each block is flushed so that the free space checked next
    // counts it.
    QFile filler(folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'f');
    while (QStorageInfo(folder).bytesAvailable() > left)
        if (filler.write(block) != block.size() || !filler.flush())
            break;
    return true;
}
