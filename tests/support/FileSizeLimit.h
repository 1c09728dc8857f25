#pragma once
// Lowers the test process's own file-size limit for a scope: a write that would make a file
// larger fails, as on a full disk (the application ignores SIGXFSZ, so the write fails and is
// told instead of ending the process). Files already larger are only read meanwhile. For a
// window test, which may not run in a forked child once the toolkit has started its threads.

#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        // Only the soft limit: it goes back up when the scope ends.
        const rlimit lowered{bytes, m_old.rlim_max};
        m_set = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_FSIZE, &m_old);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};
