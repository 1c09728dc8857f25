#include "alloc/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Per thread, so that what Qt's or SQLite's own threads allocate meanwhile does not count.
thread_local bool tCounting = false;
thread_local std::size_t tBytes = 0;

void *allocate(std::size_t size)
{
    if (tCounting)
        tBytes += size;
    // malloc(0) may return null; new must not.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void *allocateNoThrow(std::size_t size) noexcept
{
    if (tCounting)
        tBytes += size;
    return std::malloc(size ? size : 1);
}

} // namespace

// Every plain form of new and delete is replaced together, all on malloc and free, so that an
// address sanitizer sees matching pairs. The aligned forms stay the library's, in pairs too.
void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return allocateNoThrow(size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return allocateNoThrow(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

AllocationCounter::AllocationCounter() : m_start(tBytes), m_outer(!tCounting)
{
    tCounting = true;
}

AllocationCounter::~AllocationCounter()
{
    if (m_outer)
        tCounting = false;
}

std::size_t AllocationCounter::bytes() const { return tBytes - m_start; }
