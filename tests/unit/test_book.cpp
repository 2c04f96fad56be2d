// The opening book: the big-endian record layout, the entry count of odd-sized files,
// the binary search over sorted keys, the weighted random choice and the legality
// match. Books are written by the tests from the engine's own position keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/book.h"
#include "driver/startup.h"
#include "movegen/movegen.h"
#include "settings/options.h"

namespace veskar {
namespace {

const char* const StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct Record {
    std::uint64_t key;
    unsigned move, weight, learn_a = 0, learn_b = 0;
};

// A book move code (from and to squares, a1 = 0) from its coordinate text.
unsigned book_code(const char* text) {
    const unsigned from = static_cast<unsigned>((text[0] - 'a') + 8 * (text[1] - '1'));
    const unsigned to = static_cast<unsigned>((text[2] - 'a') + 8 * (text[3] - '1'));
    return from << 6 | to;
}

std::string move_text(Move m) {
    char text[8];
    move_to_string(m, text, sizeof text);
    return text;
}

HashKey key_of(const char* fen) {
    static Board board;
    board_from_fen(board, fen);
    return board.key;
}

class BookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        start_up_init();
        char pattern[] = "/tmp/veskar-book-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    static void TearDownTestSuite() {
        book_close();
        std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override { book_close(); }

    // Writes the records (and `tail` extra bytes) to the file, from its start.
    static void write_records(const std::string& path, const std::vector<Record>& records, int tail = 0,
                              const char* mode = "wb") {
        std::FILE* file = std::fopen(path.c_str(), mode);
        ASSERT_NE(file, nullptr);
        auto put = [&](std::uint64_t value, int bytes) {
            for (int i = bytes - 1; i >= 0; --i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
        };
        for (const Record& r : records) {
            put(r.key, 8);
            put(r.move, 2);
            put(r.weight, 2);
            put(r.learn_a, 2);
            put(r.learn_b, 2);
        }
        for (int i = 0; i < tail; ++i) std::fputc(0x5A, file);
        ASSERT_EQ(std::fclose(file), 0);
    }

    // Writes the records (and `tail` extra bytes) to a fresh file and opens it as the book.
    static void open_book(const std::vector<Record>& records, int tail = 0) {
        static int serial = 0;
        const std::string path = directory + "/book" + std::to_string(serial++) + ".bin";
        write_records(path, records, tail);
        EXPECT_EQ(book_open(path.c_str()), nullptr);
        ASSERT_TRUE(book_is_open());
        last_path = path;
    }

    // The probe's move; a book that reads without fault has nothing to tell.
    static Move lookup(const char* fen) {
        static Board board;
        board_from_fen(board, fen);
        const BookProbe probe = book_move(board);
        EXPECT_EQ(probe.problem, nullptr) << probe.problem;
        return probe.move;
    }

    static Board& key_board() {   // the start position
        static Board board;
        board_from_fen(board, StartPosition);
        return board;
    }

    static BookEntry entry_at(long index) {
        BookEntry entry{};
        const char* problem = read_entry(index, entry);
        EXPECT_EQ(problem, nullptr) << problem;
        return entry;
    }

    static std::string directory;
    static std::string last_path;   // the file open_book wrote and opened
};
std::string BookTest::directory;
std::string BookTest::last_path;

TEST_F(BookTest, RecordsAreBigEndian) {
    open_book({{0x0102030405060708ULL, 0x1122, 0x3344, 0x5566, 0x7788},
               {0xF0E0D0C0B0A09080ULL, 0xFFFF, 0x0001, 0x8000, 0x00FF}});
    EXPECT_EQ(book_entry_count(), 2);
    const BookEntry first = entry_at(0);
    EXPECT_EQ(first.key, 0x0102030405060708ULL);
    EXPECT_EQ(first.move, 0x1122u);
    EXPECT_EQ(first.weight, 0x3344u);
    EXPECT_EQ(first.learn_a, 0x5566u);
    EXPECT_EQ(first.learn_b, 0x7788u);
    const BookEntry second = entry_at(1);   // read after a seek, not sequentially
    EXPECT_EQ(second.key, 0xF0E0D0C0B0A09080ULL);
    EXPECT_EQ(second.move, 0xFFFFu);
    EXPECT_EQ(second.learn_b, 0x00FFu);
    EXPECT_EQ(entry_at(0).weight, 0x3344u);
}

TEST_F(BookTest, EntryCountIgnoresAPartialRecord) {
    const HashKey start = key_of(StartPosition);
    struct Case {
        int records, tail;
        long count;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 15, 0}, Case{1, 0, 1}, Case{2, 8, 2}}) {
        std::vector<Record> records(static_cast<std::size_t>(c.records), Record{start, book_code("e2e4"), 1});
        open_book(records, c.tail);
        EXPECT_EQ(book_entry_count(), c.count) << c.records << " records + " << c.tail << " bytes";
        EXPECT_EQ(move_text(lookup(StartPosition)), c.count > 0 ? "e2e4" : "a1a1");
    }
}

TEST_F(BookTest, AMissingFileLeavesTheBookClosedWithItsReason) {
    const std::string path = directory + "/no-such-book.bin";
    ::testing::internal::CaptureStderr();
    const char* reason = book_open(path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(std::string(reason), "book file " + path + ": No such file or directory");
    EXPECT_FALSE(book_is_open());
    EXPECT_EQ(book_move(key_board()).move, NoMove);
}

// A book file that does not open is told by the first probe after the open and then
// kept quiet while the setting stays: reopens for other options do not tell it again,
// a new OwnBook or BookFile does, and so does a failure after a file that opened.
TEST_F(BookTest, AFileThatDoesNotOpenIsToldOncePerSetting) {
    const std::string absent = directory + "/comes-and-goes.bin";
    const std::string missing = "book file " + absent + ": No such file or directory";
    const auto told = [] {
        const BookProbe probe = book_move(key_board());
        EXPECT_EQ(probe.move, NoMove);
        return probe.problem != nullptr ? std::string(probe.problem) : std::string("(nothing)");
    };
    option_set("OwnBook", "true");
    option_set("BookFile", absent.c_str());
    book_reopen(true);
    EXPECT_EQ(told(), missing);
    EXPECT_EQ(told(), "(nothing)");
    book_reopen();                 // another option was set: the same setting
    EXPECT_EQ(told(), "(nothing)");
    book_reopen(true);             // BookFile set again
    EXPECT_EQ(told(), missing);
    EXPECT_EQ(told(), "(nothing)");

    write_records(absent, {{key_of(StartPosition), book_code("e2e4"), 1}});
    book_reopen();
    EXPECT_EQ(move_text(lookup(StartPosition)), "e2e4");
    ASSERT_EQ(std::remove(absent.c_str()), 0);
    book_reopen();                 // the file has gone since it opened: news again
    EXPECT_EQ(told(), missing);

    option_set("BookFile", directory.c_str());
    book_reopen(true);
    EXPECT_EQ(told(), "book file " + directory + ": Is a directory");
    option_set("OwnBook", "false");
    book_reopen(true);             // no book wanted: nothing to tell
    EXPECT_EQ(told(), "(nothing)");
    option_set("OwnBook", "true");
    option_set("BookFile", absent.c_str());
    book_reopen(true);
    EXPECT_EQ(told(), missing);

    option_set("OwnBook", "false");
    option_set("BookFile", "performance.bin");
}

// A book cut short after it was opened still counts its old entries: the probe that
// reads past the new end gives no move and names the failed read, the book stays open,
// and once the file is whole again the next probe answers from it. The book is larger
// than the stream's buffer, so that the probes read the file itself and not the block
// the open's seek to the end left in the buffer.
TEST_F(BookTest, AFileCutShortAfterOpeningFailsOneProbeAtATime) {
    const HashKey start = key_of(StartPosition);
    std::vector<Record> records;
    for (int i = 500; i > 0; --i) records.push_back({start - static_cast<HashKey>(i) * 977, book_code("a2a3"), 1});
    for (int i = 0; i < 3; ++i) records.push_back({start, book_code("e2e4"), 1});   // entries 500 to 502
    for (int i = 1; i <= 500; ++i) records.push_back({start + static_cast<HashKey>(i) * 977, book_code("h2h3"), 1});
    // 0 bytes: the binary search's first read (entry 501); 20: the same read, the file
    // now shorter than that entry's offset; 8042: entry 502, in the walk over the
    // position's entries, cut inside its move field.
    for (const long cut : {0L, 20L, 8042L}) {
        SCOPED_TRACE(cut);
        open_book(records);
        ASSERT_EQ(truncate(last_path.c_str(), cut), 0);
        ::testing::internal::CaptureStderr();
        for (int probe = 0; probe < 2; ++probe) {   // every probe meets the cut anew
            const BookProbe result = book_move(key_board());
            EXPECT_EQ(result.move, NoMove);
            ASSERT_NE(result.problem, nullptr);
            EXPECT_EQ(std::string(result.problem), "book file " + last_path + ": read_integer(): fgetc(): EOF reached");
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(book_is_open());
        BookEntry entry{};
        EXPECT_STREQ(read_entry(502, entry), "read_integer(): fgetc(): EOF reached");

        // The same file written whole again, in place ("r+b" keeps the file the book
        // holds open): the next probe reads it.
        write_records(last_path, records, 0, "r+b");
        EXPECT_EQ(move_text(lookup(StartPosition)), "e2e4");
    }
}

TEST_F(BookTest, BinarySearchFindsThePositionAnywhereInTheFile) {
    const HashKey key = key_of(StartPosition);
    // Filler keys below and above the position's key, sorted as unsigned numbers.
    auto book_with = [&](int below, int above, int own) {
        std::vector<Record> records;
        for (int i = below; i > 0; --i) records.push_back({key - static_cast<HashKey>(i) * 977, book_code("a2a3"), 1});
        for (int i = 0; i < own; ++i) records.push_back({key, book_code(i == own - 1 ? "g1f3" : "e2e4"), i == own - 1});
        for (int i = 1; i <= above; ++i) records.push_back({key + static_cast<HashKey>(i) * 977, book_code("h2h3"), 1});
        return records;
    };
    struct Case {
        const char* what;
        int below, above, own;
        const char* expected;
    };
    const Case cases[] = {
        {"first entry", 0, 40, 1, "g1f3"},
        {"last entry", 40, 0, 1, "g1f3"},
        {"middle of an odd count", 50, 50, 1, "g1f3"},
        {"several entries, only the last weighted", 17, 64, 3, "g1f3"},
        {"alone", 0, 0, 1, "g1f3"},
        {"below every key", 0, 30, 0, "a1a1"},
        {"above every key", 30, 0, 0, "a1a1"},
        {"between two keys", 30, 30, 0, "a1a1"},
    };
    for (const Case& c : cases) {
        open_book(book_with(c.below, c.above, c.own));
        EXPECT_EQ(move_text(lookup(StartPosition)), c.expected) << c.what;
    }
}

TEST_F(BookTest, WeightsDecideTheChoice) {
    const HashKey key = key_of(StartPosition);
    std::srand(20261222);

    open_book({{key, book_code("e2e4"), 0}});
    for (int i = 0; i < 50; ++i) EXPECT_EQ(lookup(StartPosition), NoMove);

    open_book({{key, book_code("e2e4"), 0}, {key, book_code("d2d4"), 5}, {key, book_code("c2c4"), 0}});
    for (int i = 0; i < 200; ++i) ASSERT_EQ(move_text(lookup(StartPosition)), "d2d4");

    // 1 : 3 over 4000 draws: 1000 expected, standard deviation about 27.
    open_book({{key, book_code("e2e4"), 1}, {key, book_code("d2d4"), 3}});
    int e4 = 0, d4 = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string move = move_text(lookup(StartPosition));
        e4 += move == "e2e4";
        d4 += move == "d2d4";
    }
    EXPECT_EQ(e4 + d4, 4000);
    EXPECT_GT(e4, 850);
    EXPECT_LT(e4, 1150);
}

TEST_F(BookTest, RandomNumbersStayInRange) {
    std::srand(7);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 5000; ++i) {
        const auto x = book_random(5);
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 5);
        ++seen[static_cast<std::size_t>(x)];
    }
    for (int count : seen) EXPECT_GT(count, 800);
    EXPECT_EQ(book_random(1), 0);
    EXPECT_EQ(book_random(0), 0);
}

TEST_F(BookTest, OnlyLegalMovesMatchByTheirSquares) {
    const char* castling = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* promotion = "8/P6k/8/8/8/8/8/K7 w - - 0 1";
    struct Case {
        const char* what;
        const char* fen;
        unsigned code;
        Move expected;
    };
    const Case cases[] = {
        {"a move no piece can play", StartPosition, book_code("e2e5"), NoMove},
        {"a legal move with a high bit set", StartPosition, book_code("e2e4") | 0x1000, NoMove},
        {"castling as the king's move", castling, book_code("e1g1"), static_cast<Move>(book_code("e1g1") | KindCastle)},
        {"castling as king takes rook", castling, book_code("e1h1"), static_cast<Move>(book_code("e1g1") | KindCastle)},
        {"long castling as king takes rook", castling, book_code("e1a1"),
         static_cast<Move>(book_code("e1c1") | KindCastle)},
        {"king takes rook without the right", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w Qkq - 0 1", book_code("e1h1"),
         NoMove},
        {"king takes rook with the king elsewhere", "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R2K3R w kq - 0 1",
         book_code("e1h1"), NoMove},
        {"the first promotion of the pair", promotion, book_code("a7a8"),
         static_cast<Move>(book_code("a7a8") | PromoteQueen)},
    };
    for (const Case& c : cases) {
        open_book({{key_of(c.fen), c.code, 1}});
        EXPECT_EQ(lookup(c.fen), c.expected) << c.what;
    }
}

TEST_F(BookTest, TheLaskerTrapBook) {
    EXPECT_EQ(book_open(VESKAR_DATA_DIR "/lasker-trap.bin"), nullptr);
    ASSERT_TRUE(book_is_open());
    EXPECT_EQ(book_entry_count(), 7);
    EXPECT_EQ(move_text(lookup("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1")), "d7d5");

    // After 7. Ke2 the book stores f2g1 as a knight promotion, with bits above the squares.
    const char* before_promotion = "rnbqk1nr/ppp2ppp/8/4P3/1BP5/8/PP2KpPP/RN1Q1BNR b kq - 1 7";
    const HashKey key = key_of(before_promotion);
    bool stored = false;
    for (long i = 0; i < book_entry_count(); ++i) {
        const BookEntry entry = entry_at(i);
        if (entry.key == key) stored = (entry.move & 0xFFF) == book_code("f2g1") && (entry.move & 0xF000) != 0;
    }
    EXPECT_TRUE(stored);
    EXPECT_EQ(lookup(before_promotion), NoMove);
}

TEST_F(BookTest, ReopenFollowsTheOptions) {
    option_set("BookFile", VESKAR_DATA_DIR "/lasker-trap.bin");
    option_set("OwnBook", "false");
    book_reopen();
    EXPECT_FALSE(book_is_open());
    option_set("OwnBook", "true");
    book_reopen();
    EXPECT_TRUE(book_is_open());
    option_set("BookFile", (directory + "/absent.bin").c_str());
    book_reopen();
    EXPECT_FALSE(book_is_open());
    option_set("OwnBook", "false");
    option_set("BookFile", "performance.bin");
}

}  // namespace
}  // namespace veskar
