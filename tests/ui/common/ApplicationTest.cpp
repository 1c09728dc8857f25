// The application object that every test runs under, as the program does.
#include "support/Child.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

TEST(ApplicationTest, AWritePastAFileSizeLimitFailsInsteadOfEndingTheProgram)
{
    // Under "ulimit -f" the kernel ends a process that writes past the limit, unless it ignores
    // SIGXFSZ; then the write fails and the program can say so and keep what was typed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.bin"));
    const ChildResult r = runInChild([&](QByteArray &report) {
        const rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        const int fd = open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT, 0644);
        if (fd < 0)
            return 3;
        const QByteArray data(16384, 'x');
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = write(fd, data.constData() + done, size_t(data.size() - done));
            if (n < 0) {
                report = std::strerror(errno);
                break;
            }
            done += n;
        }
        close(fd);
        return done < data.size() ? 0 : 1;
    });
    ASSERT_TRUE(r.exited) << "the child was ended by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.report.constData();
    EXPECT_TRUE(r.report.contains("too large")) << r.report.constData();
    EXPECT_LE(QFile(file).size(), 4096);
}
