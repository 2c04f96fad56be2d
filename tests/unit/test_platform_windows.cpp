// The Windows input test on a real Windows pipe, the kind of standard input a chess
// interface gives the engine: idle pipe, a waiting line, the same line once read, and
// the end of input (the writer has closed its end, so the peek fails).
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>

#include "platform/platform.h"

namespace veskar {
namespace {

// Runs in a fresh process, so that the pipe becomes standard input before the first
// input_available call looks at it. The exit code names the first step that went
// wrong (0: none).
int input_test_child() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return 10;
    if (!SetStdHandle(STD_INPUT_HANDLE, read_end)) return 11;
    if (input_available()) return 1;
    DWORD put = 0;
    if (!WriteFile(write_end, "uci\n", 4, &put, nullptr) || put != 4) return 12;
    if (!input_available()) return 2;
    if (!input_available()) return 3;   // asking does not consume anything
    char buffer[8];
    DWORD got = 0;
    if (!ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) || got != 4) return 13;
    if (input_available()) return 4;
    CloseHandle(write_end);
    if (!input_available()) return 5;   // end of input is readable too
    return 0;
}

TEST(InputDeathTest, PipeHasInputOnlyWhenALineOrTheEndOfInputWaits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(input_test_child()), ::testing::ExitedWithCode(0), "")
        << "the exit code is the failing step of the input test";
}

}  // namespace
}  // namespace veskar
#endif
