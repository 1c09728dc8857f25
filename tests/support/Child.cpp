#include "support/Child.h"

#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

ChildResult runInChild(const std::function<int(QByteArray &report)> &body)
{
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
        int code = 1;
        try {
            code = body(report);
        } catch (...) {
            report += "\nthe child threw";
        }
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = write(fds[1], report.constData() + done, size_t(report.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        close(fds[1]);
        _exit(code);
    }
    close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        res.report.append(buf, n);
    close(fds[0]);
    int status = 0;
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
