// Checked allocation and the fatal-error exit, the same on every platform: a failed
// allocation or system call ends the program with a message on standard error.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace veskar {

void* my_malloc(std::size_t size) {
    void* pointer = std::malloc(size == 0 ? 1 : size);
    if (pointer == nullptr) my_fatal("my_malloc(): malloc(): %s\n", std::strerror(errno));
    return pointer;
}

void* my_malloc_table(std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    if (size >= HugePage) {
        void* pointer = nullptr;
        const int error = posix_memalign(&pointer, HugePage, (size + HugePage - 1) / HugePage * HugePage);
        if (error != 0) my_fatal("my_malloc(): malloc(): %s\n", std::strerror(error));
        madvise(pointer, size, MADV_HUGEPAGE);   // advice only: without huge pages it still works
        return pointer;
    }
#endif
    return my_malloc(size);
}

void my_free(void* pointer) { std::free(pointer); }

char* my_strdup(const char* text) {
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(my_malloc(size));
    std::memcpy(copy, text, size);
    return copy;
}

void my_fatal(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
#ifdef VESKAR_FUZZ
    char message[1024];
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    fuzz_fatal(message);
#else
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
#endif
}

}  // namespace veskar
