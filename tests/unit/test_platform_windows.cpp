// The Windows input test and read on the kinds of standard input the engine meets
// besides a console: a Windows pipe (what a chess interface gives it), a file, and a
// handle whose reads fail. Each case runs in a fresh process, so that its handle is
// standard input before the first input call looks at it; the exit code names the
// first step that went wrong (0: none).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace veskar {
namespace {

// The reader thread queues what arrives on its own time: wait for it, for far longer
// than it takes (a bound that tells a hang from an answer, nothing timed).
bool input_arrives() {
    for (int i = 0; i < 20000; ++i) {
        if (input_available()) return true;
        Sleep(1);
    }
    return false;
}

bool read_exactly(const char* expected, int capacity) {
    char buffer[64];
    const int length = static_cast<int>(std::strlen(expected));
    return input_read(buffer, capacity) == length && std::memcmp(buffer, expected, static_cast<std::size_t>(length)) == 0;
}

// An idle pipe, a waiting line, the line read in two parts, the end of input once the
// writer has closed its end.
int pipe_child() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return 10;
    if (!SetStdHandle(STD_INPUT_HANDLE, read_end)) return 11;
    if (input_available()) return 1;
    DWORD put = 0;
    if (!WriteFile(write_end, "isready\n", 8, &put, nullptr) || put != 8) return 12;
    if (!input_arrives()) return 2;
    if (!input_available()) return 3;   // asking does not consume anything
    if (!read_exactly("isr", 3)) return 4;
    if (!input_available()) return 5;   // the rest still waits
    if (!read_exactly("eady\n", 64)) return 6;
    if (input_available()) return 7;
    CloseHandle(write_end);
    if (!input_arrives()) return 8;     // the end of input is readable too
    if (!read_exactly("", 64)) return 9;
    return 0;
}

// A temporary file that goes when its handle closes (at the end of the child).
HANDLE temporary_file(DWORD access) {
    char folder[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "vsk", 0, path) == 0)
        return INVALID_HANDLE_VALUE;
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

// A file: its bytes as they are (CR LF kept for the line reader), then the end.
int file_child() {
    HANDLE file = temporary_file(GENERIC_READ | GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) return 10;
    DWORD put = 0;
    if (!WriteFile(file, "isready\r\nquit", 13, &put, nullptr) || put != 13) return 11;
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) return 12;
    if (!SetStdHandle(STD_INPUT_HANDLE, file)) return 13;
    if (!input_arrives()) return 1;
    if (!read_exactly("isready\r\nquit", 64)) return 2;
    if (!input_available()) return 3;   // the end of input follows at once
    if (!read_exactly("", 64)) return 4;
    return 0;
}

// A handle that cannot be read: the test reports it, the read ends the program.
int unreadable_child() {
    HANDLE file = temporary_file(GENERIC_WRITE);
    if (file == INVALID_HANDLE_VALUE) return 10;
    if (!SetStdHandle(STD_INPUT_HANDLE, file)) return 11;
    if (!input_arrives()) return 1;
    char buffer[8];
    input_read(buffer, sizeof buffer);
    return 2;
}

TEST(InputDeathTest, PipeAndFileHaveInputOnlyWhenBytesOrTheEndOfInputWait) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(pipe_child()), ::testing::ExitedWithCode(0), "")
        << "a pipe: the exit code is the failing step of the input test";
    EXPECT_EXIT(std::_Exit(file_child()), ::testing::ExitedWithCode(0), "")
        << "a file: the exit code is the failing step of the input test";
}

TEST(InputDeathTest, AFailedReadIsFatalWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(unreadable_child()), ::testing::ExitedWithCode(1), "^input_read\\(\\): ReadFile\\(\\): .+\n$");
}

}  // namespace
}  // namespace veskar
#endif
