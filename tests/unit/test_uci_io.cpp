// Line input and output of the command loop: a line ends at its newline with any CR,
// blank or tab before it removed, a partial line waits for the rest, a line longer than
// the line size is dropped whole and reported once, the last line may lack its newline,
// and send_line never writes past its buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "driver/line_input.h"
#include "driver/startup.h"
#include "driver/uci.h"

namespace veskar {
namespace {

// Feeds the chunks one by one, taking every line that is ready after each; returns
// what came out, then the lines taken at the end of input. A dropped over-long line
// shows as "<too long>".
std::vector<std::string> lines_of(const std::vector<std::string>& chunks, int size, bool end_input = true) {
    static LineBuffer buffer;
    line_buffer_clear(buffer);
    std::vector<std::string> lines;
    std::vector<char> line(static_cast<std::size_t>(size));
    auto take_ready = [&] {
        while (line_buffer_ready(buffer, size)) {
            const LineTake taken = line_buffer_take(buffer, line.data(), size);
            if (taken == LineTake::End) break;
            lines.emplace_back(taken == LineTake::Line ? line.data() : "<too long>");
        }
    };
    for (const std::string& chunk : chunks) {
        EXPECT_EQ(line_buffer_append(buffer, chunk.data(), static_cast<int>(chunk.size())), static_cast<int>(chunk.size()));
        take_ready();
    }
    if (end_input) {
        buffer.ended = true;
        take_ready();
        EXPECT_TRUE(line_buffer_ready(buffer, size));
        EXPECT_EQ(line_buffer_take(buffer, line.data(), size), LineTake::End);   // nothing left: the end
    }
    return lines;
}

TEST(LineBuffer, LineEndsAndTrailingBlanksAreNeverPartOfALine) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(lines_of({"uci\nisready\r\n\nlast"}, 64), (Lines{"uci", "isready", "", "last"}));
    EXPECT_EQ(lines_of({"position startpos moves e2e4\r\n", "go depth 3 \t\r\n", "stop\t\n"}, 64),
              (Lines{"position startpos moves e2e4", "go depth 3", "stop"}));
    // Leading blanks are the command's business; only the end of a line is trimmed.
    EXPECT_EQ(lines_of({"  isready  \n"}, 64), (Lines{"  isready"}));
}

TEST(LineBuffer, PartialLineWaitsForItsNewline) {
    using Lines = std::vector<std::string>;
    // Nothing is handed out before the newline arrives, however the bytes are split.
    EXPECT_EQ(lines_of({"isr", "ea", "dy"}, 64, false), Lines{});
    EXPECT_EQ(lines_of({"isr", "eady\ngo", " depth 1\r", "\n"}, 64, false), (Lines{"isready", "go depth 1"}));
    // The end of input completes a last line without newline.
    EXPECT_EQ(lines_of({"isr", "eady"}, 64), (Lines{"isready"}));
}

TEST(LineBuffer, OverLongLineIsDroppedWholeAndReportedOnce) {
    using Lines = std::vector<std::string>;
    // Four characters and the terminator fit; a CR before the newline does not count.
    EXPECT_EQ(lines_of({"abcd\nabcde\nxy\n"}, 5), (Lines{"abcd", "<too long>", "xy"}));
    EXPECT_EQ(lines_of({"abcd\r\nabcd \r\n"}, 5), (Lines{"abcd", "<too long>"}));
    // However the long line arrives, nothing of it comes out, before or after its report.
    EXPECT_EQ(lines_of({"abc", "defg", "hij\n", "go\n"}, 5), (Lines{"<too long>", "go"}));
    EXPECT_EQ(lines_of({"abcdefghij", "klmn", "op", "\nstop\n"}, 5), (Lines{"<too long>", "stop"}));
    EXPECT_EQ(lines_of({"abcdef", "gh"}, 5, false), (Lines{"<too long>"}));
    // A line cut short by the end of input is dropped too.
    EXPECT_EQ(lines_of({"go\nabcdefgh"}, 5), (Lines{"go", "<too long>"}));
    EXPECT_EQ(lines_of({"abcd\r"}, 5), (Lines{"abcd"}));
    // At the engine's own line size: a line of 65,535 characters is taken, one more is not.
    const std::string fits(CommandBufferSize - 1, 'x');
    EXPECT_EQ(lines_of({fits + "\n", fits + "y\n", "isready\n"}, CommandBufferSize),
              (Lines{fits, "<too long>", "isready"}));
}

TEST(NormaliseBlanks, TabsAndRunsOfBlanksSeparateAsOneBlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"go\tdepth\t3", "go depth 3"},
        {"  isready", "isready"},
        {"position \t startpos  moves e2e4\te7e5  ", "position startpos moves e2e4 e7e5"},
        {"\t \t", ""},
        {"stop now", "stop now"},
        // The value of a setoption is kept as sent, blanks and tabs inside it included;
        // the words before it, the name's too, are separated as any command's.
        {"setoption  name\tBook File value  My  Book.bin", "setoption name Book File value  My  Book.bin"},
        {"setoption name BookFile value a\tb.bin", "setoption name BookFile value a\tb.bin"},
        {"setoption\tname\tBook\t File\tvalue\t\ta\t b.bin \t", "setoption name Book File value \ta\t b.bin"},
        {"setoption name Xvalue value\ta\tb", "setoption name Xvalue value a\tb"},   // the word "value"
        {"setoption name Hash value", "setoption name Hash value"},
        {"setoption name Hash", "setoption name Hash"},
        {" setoption   name  Hash value 64 ", "setoption name Hash value 64"},
    };
    for (const auto& [input, expected] : cases) {
        std::string line = input;
        normalise_blanks(line.data());
        EXPECT_STREQ(line.c_str(), expected) << '"' << input << '"';
    }
}

// A line longer than the usual buffer (a message naming a long path) is written whole:
// its end tells what happened.
TEST(SendLine, WritesEachLineWholeHoweverLong) {
    start_up_init();
    testing::internal::CaptureStdout();
    send_line("info depth %d score cp %d", 7, -15);
    send_line("info string %s: %s", std::string(10000, 'x').c_str(), "no such folder");
    send_line("%s", std::string(4095, 'y').c_str());
    send_line("%s", std::string(4096, 'z').c_str());
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string expected = "info depth 7 score cp -15\ninfo string " + std::string(10000, 'x') +
                                 ": no such folder\n" + std::string(4095, 'y') + "\n" + std::string(4096, 'z') + "\n";
    EXPECT_EQ(output, expected);
}

}  // namespace
}  // namespace veskar
