// Perft counts: the whole suite to its listed depths (shallower in the sanitizer
// build), and a table of tricky positions outside the suite whose counts come from an
// independent engine used as an oracle: en-passant pins, promotions, castling through
// and out of check, and set-up positions where an en-passant capture meets a check.
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class Perft : public MovegenTest {};

TEST_F(Perft, SuiteCountsToListedDepths) {
    const std::vector<PerftSuiteEntry> entries = suite_entries();
    ASSERT_GT(entries.size(), 100u);
    const int depth_cap = Sanitized ? 4 : PerftSuiteMaxDepth;
    auto board = std::make_unique<Board>();
    for (const PerftSuiteEntry& entry : entries) {
        SCOPED_TRACE(entry.fen);
        const int deepest = std::min(entry.depth_count, depth_cap);
        for (int depth = 1; depth <= deepest; ++depth) {
            board_from_fen(*board, entry.fen);
            EXPECT_EQ(perft(*board, depth), entry.expected[depth]) << "depth " << depth;
        }
    }
}

TEST_F(Perft, TrickyPositionsAgreeWithOracle) {
    struct Case {
        const char* fen;
        int depth;
        std::uint64_t nodes;
    };
    const Case cases[] = {
        // En passant would expose the own king along the rank.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", 5, 23591},
        // En passant would open a diagonal onto the own king.
        {"8/8/4k3/8/2pP4/8/B7/4K3 b - d3 0 1", 5, 36810},
        {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 5, 206379},
        {"8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1", 5, 62297},
        // The checking pawn is taken en passant.
        {"4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", 5, 15351},
        // Set-up: taking the checker en passant uncovers a bishop on the king.
        {"7k/b7/8/1Pp5/3K4/8/8/8 w - c6 0 1", 5, 18867},
        // Promotions, with and without capture, for both sides.
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 4, 182838},
        {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 5, 38983},
        {"8/P1k5/K7/8/8/8/8/8 w - - 0 1", 5, 18135},
        {"K1k5/8/P7/8/8/8/8/8 w - - 0 1", 5, 382},
        // Castling: both sides, through attacked squares, out of check.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 314346},
        {"r3k2r/8/8/8/8/8/6b1/R3K2R w KQkq - 0 1", 4, 489635},
        {"r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 3, 27826},
        {"4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1", 5, 33056},
        {"3k4/8/8/8/8/8/8/R3K2R w KQ - 0 1", 4, 18106},
        {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 3, 50509},
        {"8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const int depth = Sanitized ? std::min(c.depth, 4) : c.depth;
        auto board = board_of(c.fen);
        const std::uint64_t nodes = perft(*board, depth);
        if (depth == c.depth) {
            EXPECT_EQ(nodes, c.nodes);
        }
        // Whatever the depth, perft leaves the board as it found it.
        auto fresh = board_of(c.fen);
        EXPECT_TRUE(same_board(*board, *fresh));
    }
}

TEST_F(Perft, ShallowDepthsOfTrickyPositions) {
    // The oracle's counts at depths 1..3, checked in every build.
    struct Case {
        const char* fen;
        std::uint64_t nodes[3];
    };
    const Case cases[] = {
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", {4, 56, 259}},
        {"8/8/4k3/8/2pP4/8/B7/4K3 b - d3 0 1", {7, 62, 465}},
        {"4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", {8, 44, 316}},
        {"7k/b7/8/1Pp5/3K4/8/8/8 w - c6 0 1", {7, 41, 280}},
        {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", {24, 496, 9483}},
        {"r3k2r/8/8/8/8/8/6b1/R3K2R w KQkq - 0 1", {24, 697, 16544}},
        {"4k3/8/8/8/8/8/4q3/R3K2R w KQ - 0 1", {1, 5, 170}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        for (int depth = 1; depth <= 3; ++depth) EXPECT_EQ(perft(*board, depth), c.nodes[depth - 1]) << depth;
    }
}

TEST_F(Perft, DepthZeroIsOneNode) {
    auto board = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(perft(*board, 0), 1u);
}

TEST(PerftSuiteLine, ReadsFenAndDepthsAndRejectsMalformedLines) {
    PerftSuiteEntry entry;
    ASSERT_TRUE(perft_parse_suite_line("8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 ;D1 6 ;D2 121 ;D3 711\n", entry));
    EXPECT_STREQ(entry.fen, "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3");
    ASSERT_EQ(entry.depth_count, 3);
    EXPECT_EQ(entry.expected[1], 6u);
    EXPECT_EQ(entry.expected[2], 121u);
    EXPECT_EQ(entry.expected[3], 711u);

    const char* rejected[] = {
        "",
        "# comment ;D1 20",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D2 400",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 20 ;D3 8902",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ;D1 x",
        " ;D1 20",
    };
    for (const char* line : rejected) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(perft_parse_suite_line(line, entry));
    }
}

}  // namespace
}  // namespace veskar::movegen_test
