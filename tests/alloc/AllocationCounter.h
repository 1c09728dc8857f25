#pragma once
// Counts the bytes that the calling thread asks of operator new while a counter is alive. A
// structure that grows with the square of what it holds shows as bytes out of all proportion
// to its contents, found without timing anything. Qt's containers allocate with malloc and are
// not counted; the standard library's are. Counting replaces operator new for the whole program,
// so only the program of the counting tests links this in.

#include <cstddef>

class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter &) = delete;
    AllocationCounter &operator=(const AllocationCounter &) = delete;

    std::size_t bytes() const;

private:
    std::size_t m_start = 0;
    bool m_outer = false;
};
