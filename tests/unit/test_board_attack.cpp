// Attack detection: the difference tables, attacks through and past blockers, pins
// and the list of checkers.
#include <gtest/gtest.h>

#include <cstring>

#include "board/attack.h"
#include "board_check.h"
#include "test_movegen_util.h"

namespace veskar {
namespace {

// Tests attack detection in two ways: small positions with answers worked out by hand, and a
// comparison with a simple walk over whole game trees. A test loads a FEN into the fixture's board
// and then asks about attacks, open paths, pins or checkers, naming squares through a helper that
// turns text into a mailbox index; "e4" gives (3 + 4) * 16 + (4 + 4) = 120. The last test needs no
// expected values, as it marks what every man reaches by stepping along the mailbox and holds both
// the attack test and the checker list against those marks.
int sq(const char* name) { return (name[1] - '1' + 4) * 16 + (name[0] - 'a' + 4); }

// GoogleTest builds a new fixture for each test, so no position carries over from one test to the
// next.
class Attacks : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
    Board board;
};

TEST_F(Attacks, DifferenceTables) {
    // The tables are indexed by target minus origin on a board 16 squares wide. A knight's jump
    // two ranks up and one file left is 32 - 1 = 31; one rank up and two files left is 16 - 2 =
    // 14.
    EXPECT_EQ(reach_mask(31) & KnightBit, KnightBit);
    EXPECT_EQ(reach_mask(14) & KnightBit, KnightBit);
    EXPECT_EQ(reach_mask(32), RookBit);
    EXPECT_EQ(reach_step(32), 16);
    // A knight's jump is its own step, while line_step gives 0 because the two squares share no
    // line. The next case, -119, is -7 * 17, the long diagonal from h8 down to a1.
    EXPECT_EQ(reach_step(31), 31);
    EXPECT_EQ(line_step(31), 0);
    EXPECT_EQ(line_step(-119), -17);
    // One step diagonally up is open to a white pawn, one diagonally down to a black pawn. The
    // king is present at distance one and gone at distance two.
    EXPECT_EQ(reach_mask(17), BishopBit | WhitePawnBit | KingBit);
    EXPECT_EQ(reach_mask(-15), BishopBit | BlackPawnBit | KingBit);
    EXPECT_EQ(reach_mask(1), RookBit | KingBit);
    EXPECT_EQ(reach_mask(2), RookBit);
    EXPECT_EQ(reach_mask(0), 0);
    // No two board squares differ by 8, since files are at most 7 apart, so nothing can reach
    // along it.
    EXPECT_EQ(reach_mask(8), 0);
    EXPECT_EQ(step_kind_mask(-17), BishopBit);
    EXPECT_EQ(step_kind_mask(16), RookBit);
    EXPECT_EQ(step_kind_mask(31 - 17 - 17), 0);
    // Every on-board pair: a line step exactly for a shared rank, file or diagonal.
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (a == b) continue;
            const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
            const bool line = df == 0 || dr == 0 || df == dr || df == -dr;
            // The 16-wide layout makes a difference unambiguous: h1 to a2 is 9 here, whereas on an
            // 8-wide board it would be 1, the same as a1 to b1.
            const int d = square_from_64[b] - square_from_64[a];
            ASSERT_EQ(line_step(d) != 0, line) << a << " " << b;
            if (line) {
                // The difference must be a whole number of steps, as a1 to h8 is 119 = 7 * 17.
                ASSERT_EQ(d % line_step(d), 0);
            }
        }
    }
}

TEST_F(Attacks, IsAttackedSeesBlockersAndPawns) {
    board_from_fen(board, "4k3/8/8/8/8/8/4p3/4RK2 w - - 0 1");
    EXPECT_FALSE(is_attacked(board, sq("e4"), White));   // rook blocked by the pawn on e2
    EXPECT_TRUE(is_attacked(board, sq("e2"), White));    // the blocker itself is attacked
    board_from_fen(board, "7k/8/8/8/8/8/3p4/4RK2 w - - 0 1");
    EXPECT_TRUE(is_attacked(board, sq("e4"), White));
    EXPECT_TRUE(is_attacked(board, sq("e1"), Black));    // black pawn on d2
    EXPECT_TRUE(is_attacked(board, sq("c1"), Black));
    // The square straight ahead of a pawn is not attacked by it, only the two diagonals tested
    // above.
    EXPECT_FALSE(is_attacked(board, sq("d1"), Black));
    EXPECT_FALSE(is_attacked(board, sq("d3"), White));
    board_from_fen(board, "4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
    EXPECT_TRUE(is_attacked(board, sq("f3"), White));
    EXPECT_TRUE(is_attacked(board, sq("e2"), White));    // by knight and king
    EXPECT_FALSE(is_attacked(board, sq("g3"), White));
    EXPECT_TRUE(is_attacked(board, sq("h3"), White));
    board_from_fen(board, "4k3/8/8/8/8/5P2/8/4K3 w - - 0 1");
    EXPECT_TRUE(is_attacked(board, sq("g4"), White));
    EXPECT_TRUE(is_attacked(board, sq("e4"), White));
    EXPECT_FALSE(is_attacked(board, sq("f4"), White));
    EXPECT_FALSE(is_attacked(board, sq("g2"), White));
}

TEST_F(Attacks, PathIsClear) {
    board_from_fen(board, "4k3/8/8/8/8/8/8/R2NK3 w - - 0 1");
    EXPECT_FALSE(path_is_clear(board, sq("a1"), sq("e1")));
    // The end squares do not count: both a1 and d1 are occupied, yet the path is clear. The knight
    // on d1 blocks only when it stands between, as on the way to e1.
    EXPECT_TRUE(path_is_clear(board, sq("a1"), sq("d1")));
    EXPECT_TRUE(path_is_clear(board, sq("a1"), sq("a8")));
    EXPECT_TRUE(path_is_clear(board, sq("a1"), sq("b2")));   // adjacent: nothing between
    EXPECT_TRUE(path_is_clear(board, sq("d1"), sq("e1")));
}

TEST_F(Attacks, Pins) {
    // A man is pinned when its own king shares a line with it, nothing stands between them, and
    // the first man behind it is an enemy slider that moves along that line. The rows with false
    // each break one of these conditions.
    struct Case {
        const char* fen;
        const char* square;
        int colour;
        bool pinned;
    } cases[] = {
        {"4r1k1/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4", White, true},
        {"4b1k1/8/8/8/4N3/8/8/4K3 w - - 0 1", "e4", White, false},
        {"4R3/8/8/8/4N3/8/8/4K2k w - - 0 1", "e4", White, false},
        {"4r1k1/8/4p3/8/4N3/8/8/4K3 w - - 0 1", "e4", White, false},   // black pawn shields
        {"4r1k1/8/8/8/4N3/8/4P3/4K3 w - - 0 1", "e4", White, false},   // own man between
        {"6k1/8/8/b7/8/8/3N4/4K3 w - - 0 1", "d2", White, true},
        {"6k1/8/8/q7/8/8/3N4/4K3 w - - 0 1", "d2", White, true},
        {"6k1/8/8/r7/8/8/3N4/4K3 w - - 0 1", "d2", White, false},      // rook on a diagonal
        {"6k1/8/8/8/8/8/3N4/4K3 w - - 0 1", "d2", White, false},       // the edge behind
        {"4k3/8/8/8/8/8/4n3/1K2R3 b - - 0 1", "e2", Black, true},
        {"4k3/8/8/4p3/8/8/4n3/1K2R3 b - - 0 1", "e2", Black, false},
        {"4k3/4n3/8/8/8/8/8/1K2R3 b - - 0 1", "e7", Black, true},
        {"7k/8/8/8/8/8/8/1K1NR3 w - - 0 1", "d1", White, false},      // own rook behind
        {"7k/8/8/8/8/8/8/2KN3r w - - 0 1", "d1", White, true},
        {"7k/8/8/8/8/8/1K6/3N3r w - - 0 1", "d1", White, false},     // king off the line
    };
    for (const Case& c : cases) {
        board_from_fen(board, c.fen);
        EXPECT_EQ(is_pinned(board, sq(c.square), c.colour), c.pinned) << c.fen;
    }
}

TEST_F(Attacks, CheckersInOrderWithSteps) {
    CheckerList checkers;
    // Knight and rook: double check; the rook entry carries the step from the king.
    board_from_fen(board, "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1");
    compute_checkers(checkers, board);
    ASSERT_EQ(checkers.count, 2);
    EXPECT_EQ(checkers.square[0], sq("e8"));   // list order: rook before knight
    // The step points from the king towards the checker, here up the e-file. Knight and pawn
    // checks carry 0, as there is no line to block.
    EXPECT_EQ(checkers.inc[0], 16);
    EXPECT_EQ(checkers.square[1], sq("d3"));
    EXPECT_EQ(checkers.inc[1], 0);
    EXPECT_EQ(checkers.square[2], 0);
    EXPECT_EQ(checkers.inc[2], 0);

    // Pawn checks come first.
    board_from_fen(board, "6k1/8/8/8/8/8/3p4/b3K3 w - - 0 1");
    // The bishop on a1 shares only the first rank with the king, so it gives no check and the pawn
    // is the single entry.
    compute_checkers(checkers, board);
    ASSERT_EQ(checkers.count, 1);
    EXPECT_EQ(checkers.square[0], sq("d2"));
    EXPECT_EQ(checkers.inc[0], 0);

    board_from_fen(board, "6k1/8/8/8/8/8/3p4/4K3 w - - 0 1");
    compute_checkers(checkers, board);
    ASSERT_EQ(checkers.count, 1);

    board_from_fen(board, "6k1/8/8/b7/8/2P5/8/4K3 w - - 0 1");   // blocked bishop
    compute_checkers(checkers, board);
    EXPECT_EQ(checkers.count, 0);
    EXPECT_EQ(checkers.square[0], 0);

    board_from_fen(board, "4k3/8/8/8/8/8/5P2/4K3 b - - 0 1");
    compute_checkers(checkers, board);
    EXPECT_EQ(checkers.count, 0);
    // A record with three knights checking keeps two entries and the terminators inside
    // the record. Set-up rejects such a position, so the third knight is put on the
    // record by hand.
    board_from_fen(board, "4k3/8/3n1n2/8/4K3/8/8/8 w - - 0 1");
    // The knight goes on the end of the list, its index taken before the count grows and the
    // terminator rewritten after. Only the square and list fields are updated; keys, bitboards and
    // the other counts still describe the position without it.
    board.square[sq("c3")] = BlackKnight;
    board.list_index[sq("c3")] = board.piece_count[Black];
    board.piece_list[Black][board.piece_count[Black]++] = sq("c3");
    board.piece_list[Black][board.piece_count[Black]] = 0;
    CheckerList guarded[2];
    // The fill makes an untouched field differ from a written 0, so the terminators are seen to be
    // stored. The second record stands guard: a write past the first would change its count from
    // 0x55555555.
    std::memset(guarded, 0x55, sizeof guarded);
    compute_checkers(guarded[0], board);
    EXPECT_EQ(guarded[0].count, 2);
    EXPECT_EQ(guarded[0].square[2], 0);
    EXPECT_EQ(guarded[0].inc[2], 0);
    EXPECT_EQ(guarded[1].count, 0x55555555);

    board_from_fen(board, "4k3/3P4/8/7Q/8/8/8/4K3 b - - 0 1");
    compute_checkers(checkers, board);
    ASSERT_EQ(checkers.count, 2);
    EXPECT_EQ(checkers.square[0], sq("d7"));
    EXPECT_EQ(checkers.inc[0], 0);
    // The queen on h5 comes after the pawn. From e8 to h5 the difference is 139 - 184 = -45, three
    // steps of -15.
    EXPECT_EQ(checkers.square[1], sq("h5"));
    EXPECT_EQ(checkers.inc[1], -15);
}

// The attack test and the checkers against a plain walk of every man's steps on the
// mailbox, over every square of the positions two plies into the suite's trees (checks,
// pins, crowded and open lines).
void mark_reach(const Board& b, int from, bool* reached) {
    const int piece = b.square[from];
    if ((piece & PawnBits) != 0) {
        const int colour = (piece & WhiteBit) != 0 ? White : Black;
        // A pawn on the a or h file marks a border square here. This does no harm, because the
        // array covers the whole mailbox and only board squares are read back.
        reached[from + pawn_push_step[colour] + 1] = true;
        reached[from + pawn_push_step[colour] - 1] = true;
        return;
    }
    const bool slides = (piece & (BishopBit | RookBit)) != 0;
    for (const int* step = piece_steps[piece]; *step != 0; ++step) {
        for (int t = from + *step; b.square[t] != Edge; t += *step) {
            // The square is marked before the blocker test, so the first man on a ray counts as
            // reached whatever its colour. A defended man is thus attacked by its own side, which
            // is_attacked must report too.
            reached[t] = true;
            if (!slides || b.square[t] != Empty) break;
        }
    }
}

TEST_F(Attacks, AttackTestAndCheckersAgreeWithAWalkOfEveryMan) {
    for (const auto& entry : movegen_test::suite_entries()) {
        board_from_fen(board, entry.fen);
        // An ASSERT inside the lambda leaves only that one call, not the test body.
        movegen_test::walk_tree(board, 2, [](Board& b, int) {
            bool reached[2][256] = {};
            for (int j = 0; j < 64; ++j) {
                const int from = square_from_64[j];
                const int piece = b.square[from];
                if (piece != Empty) mark_reach(b, from, reached[(piece & WhiteBit) != 0 ? White : Black]);
            }
            for (int colour = White; colour <= Black; ++colour) {
                for (int i = 0; i < 64; ++i) {
                    const int target = square_from_64[i];
                    ASSERT_EQ(is_attacked(b, target, colour), reached[colour][target]) << i << " " << colour;
                }
            }
            const int king = b.piece_list[b.turn][0];
            int expected_checkers = 0;
            for (int j = 0; j < 64; ++j) {
                const int from = square_from_64[j];
                if ((b.square[from] & colour_bit(b.turn ^ 1)) == 0) continue;
                // Each man gets a fresh array, so the total counts men that reach the king; a
                // shared one could not tell one checker from two.
                bool one[256] = {};
                mark_reach(b, from, one);
                if (one[king]) ++expected_checkers;
            }
            CheckerList checkers;
            compute_checkers(checkers, b);
            // The walk counts without a limit while the record holds at most two entries. The
            // numbers can agree because legal play never gives more than two checkers at once.
            ASSERT_EQ(checkers.count, expected_checkers);
            for (int n = 0; n < checkers.count; ++n) {
                bool one[256] = {};
                mark_reach(b, checkers.square[n], one);
                ASSERT_TRUE(one[king]);
            }
        });
    }
}

}  // namespace
}  // namespace veskar
