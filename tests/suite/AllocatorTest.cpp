// A program that replaces the global operator new and delete hides from an address sanitizer
// every delete that does not match its new: the sanitizer only sees the pairs it hands out
// itself. The tests that count allocations need such a replacement and have a program of their
// own; this one must take its operator new and delete from a library.

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

const void *baseOf(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

void inThisProgram() {}

} // namespace

TEST(TestSuite, TheProgramDefinesNoOperatorNewOrDeleteOfItsOwn)
{
    const void *program = baseOf(reinterpret_cast<const void *>(&inThisProgram));
    ASSERT_NE(program, nullptr);
    // A sanitizer runtime linked into the program (as clang does) brings its own, which is the
    // point; the one of a shared runtime (as gcc's) lives in that library.
    const void *sanitizer = dlsym(RTLD_DEFAULT, "__asan_init");
    const char *const symbols[] = {
        "_Znwm", "_Znam", "_ZnwmRKSt9nothrow_t", "_ZnamRKSt9nothrow_t",
        "_ZdlPv", "_ZdaPv", "_ZdlPvm", "_ZdaPvm",
    };
    for (const char *symbol : symbols) {
        const void *address = dlsym(RTLD_DEFAULT, symbol);
        ASSERT_NE(address, nullptr) << symbol;
        const bool own = baseOf(address) == program;
        const bool sanitizers = sanitizer && baseOf(sanitizer) == program;
        EXPECT_FALSE(own && !sanitizers) << symbol << " is defined in the test program itself";
    }
}
