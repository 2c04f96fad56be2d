// Inputs that once broke the engine, found by fuzzing or by reading the input paths,
// replayed through the normal build's own entry points with the answers the engine now
// gives. The fuzz targets in fuzz/ found them; each case names the module it mended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "board/move.h"
#include "book/book.h"

#include "driver/go.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "settings/options.h"

namespace veskar {
namespace {

class HostileInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_up_init(); }
    void SetUp() override { board_from_fen(root_board, StartFen); }
    void TearDown() override { options_init(); }
};

// go: "mate n" asks for 2n - 1 plies; for n near the int range that product overflowed.
// A mate depth beyond any search is no practical limit: the limit saturates.
TEST_F(HostileInput, GoMateDepthSaturates) {
    const struct {
        const char* line;
        int depth_limit;
    } cases[] = {
        {"go mate 32147483647", INT_MAX},   // the fuzzer's input: the number itself saturates first
        {"go mate 1073741824", INT_MAX},    // 2n - 1 is INT_MAX exactly
        {"go mate 1073741825", INT_MAX},    // 2n - 1 is one beyond
        {"go mate 2000000000", INT_MAX},
        {"go mate 3", 5},
    };
    for (const auto& c : cases) {
        parse_go(c.line);
        EXPECT_TRUE(search_limits.depth_limited) << c.line;
        EXPECT_EQ(search_limits.depth_limit, c.depth_limit) << c.line;
    }
}

// Option values are any text a GUI sends; digits beyond the int range used to go
// through atoi, whose result is then undefined (glibc truncates 4294967296 to 0, which
// turned a huge "Hash" into the 16 MB of a tiny one). They now saturate.
TEST_F(HostileInput, IntegerOptionValuesSaturate) {
    const struct {
        const char* value;
        int read;
    } cases[] = {
        {"4294967296", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-4294967296", INT_MIN},
        {" 83", 83},             {"12abc", 12},                     {"x", 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(option_set("MultiPV", c.value));
        EXPECT_EQ(option_get_int(OptionId::MultiPv), c.read) << '"' << c.value << '"';
    }
}

// Evaluation and search options: "QO value -2000000000" overflowed the material sums
// and every weighted term at the first evaluation. Their readers take the value bounded
// by the advertised range; other spins and the stored text are left as sent.
TEST_F(HostileInput, SpinValuesReachTheirConsumersWithinTheAdvertisedRange) {
    const struct {
        const char* name;
        const char* value;
        int read;
    } cases[] = {
        {"QO", "-2000000000", 0},          {"QO", "2000000000", 1500},
        {"Material", "-400", 0},           {"Material", "401", 400},
        {"Futility Margin", "-100", 0},    {"NullMove Reduction", "2147483647", 4},
        {"NullMove Reduction", "0", 1},    {"Piece Activity", "250", 250},
        {"Quiescence Check Plies", "99", 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(option_set(c.name, c.value));
        const Option* option = option_find(c.name);
        ASSERT_NE(option, nullptr) << c.name;
        EXPECT_EQ(option_get_spin(option->id), c.read) << c.name << " " << c.value;
        EXPECT_STREQ(option_get(option->id), c.value);
    }
    ASSERT_TRUE(option_set("BookFile", "12"));   // not a spin: read as it stands
    EXPECT_EQ(option_get_spin(OptionId::BookFile), 12);
}

// book: "BookFile" naming a directory opened, counted a size and ended the engine with
// "read_integer(): fgetc(): Is a directory" at the first probe; naming a pipe such as
// /dev/stdin ended it with "book_open(): fseek(): Illegal seek" (or blocked in the open
// for a FIFO without a writer). Anything but a regular file now leaves the book closed.
TEST_F(HostileInput, BookFileThatIsNoRegularFileLeavesTheBookClosed) {
    char directory[] = "/tmp/veskar-book-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string fifo = std::string(directory) + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A writer of our own, so that a reader's open cannot block on the FIFO.
    const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);

    for (const std::string& path : {std::string(directory), fifo}) {
        book_open(path.c_str());
        EXPECT_FALSE(book_is_open()) << path;
        EXPECT_EQ(book_move(root_board).move, NoMove) << path;
    }
    book_open(VESKAR_DATA_DIR "/lasker-trap.bin");   // a regular file still opens
    EXPECT_TRUE(book_is_open());
    EXPECT_EQ(book_entry_count(), 7);
    book_close();

    close(writer);
    unlink(fifo.c_str());
    rmdir(directory);
}

// book: the weights of one position were summed in an int, which overflows once a file
// holds more than 32768 entries of weight 65535 for one key (a damaged or padded file),
// and the signed overflow is undefined (the sanitizer build stops on it). The sum is
// 64-bit now, and the choice stays among the position's entries.
TEST_F(HostileInput, BookWeightsOfOnePositionBeyondAnIntStillChoose) {
    char path[] = "/tmp/veskar-heavy-book-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    constexpr int Entries = 40000;
    const unsigned char entry[16] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c,   // start position
                                     0x03, 0x1c,                                       // e2e4
                                     0xff, 0xff, 0, 0, 0, 0};                          // weight 65535
    std::string file;
    for (int i = 0; i < Entries; ++i) file.append(reinterpret_cast<const char*>(entry), sizeof entry);
    ASSERT_EQ(write(fd, file.data(), file.size()), static_cast<ssize_t>(file.size()));
    close(fd);

    book_open(path);
    ASSERT_TRUE(book_is_open());
    EXPECT_EQ(book_entry_count(), Entries);
    const Move m = book_move(root_board).move;
    char text[8];
    ASSERT_TRUE(move_to_string(m, text, sizeof text));
    EXPECT_STREQ(text, "e2e4");
    book_close();
    unlink(path);
}

}  // namespace
}  // namespace veskar
