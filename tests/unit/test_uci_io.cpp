// Line input and output of the command loop: the newline is the only character
// removed, a line longer than the buffer arrives in pieces, the last line may lack its
// newline, and send_line never writes past its buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "driver/startup.h"
#include "driver/uci.h"

namespace veskar {
namespace {

std::FILE* stream_of(const std::string& text) {
    std::FILE* stream = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), stream);
    std::rewind(stream);
    return stream;
}

TEST(ReadLine, RemovesOnlyTheNewlineAndEndsWithFalse) {
    std::FILE* stream = stream_of("uci\nisready\r\n\nlast");
    char buffer[64];
    const char* expected[] = {"uci", "isready\r", "", "last"};
    for (const char* line : expected) {
        ASSERT_TRUE(my_file_read_line(stream, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_FALSE(my_file_read_line(stream, buffer, sizeof buffer));
    std::fclose(stream);
}

TEST(ReadLine, LongLineArrivesInPiecesOfTheBufferSize) {
    std::FILE* stream = stream_of("abcdefghij\nxy\n");
    char buffer[5];   // four characters and the terminator
    const char* expected[] = {"abcd", "efgh", "ij", "xy"};
    for (const char* line : expected) {
        ASSERT_TRUE(my_file_read_line(stream, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, line);
    }
    EXPECT_FALSE(my_file_read_line(stream, buffer, sizeof buffer));
    std::fclose(stream);
}

TEST(SendLine, WritesOneLineAndCutsWhatDoesNotFit) {
    start_up_init();
    testing::internal::CaptureStdout();
    send_line("info depth %d score cp %d", 7, -15);
    send_line("%s", std::string(10000, 'x').c_str());
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string expected = "info depth 7 score cp -15\n" + std::string(4095, 'x') + "\n";
    EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace veskar
