// Square numbering, piece codes and the small start-up tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "board/square.h"
#include "board_check.h"

namespace veskar {
namespace {

// Checks the board's lookup tables and helpers on a 16 x 16 board, where a square is 16 * rank
// index + file index and the 64 real squares are surrounded by off-board ones. The tests cover the
// mapping to 0..63, ranks, piece codes, values, step lists and king distance. Hand-written cases
// pin exact numbers, while loops over whole ranges catch stray entries. The tests here only read
// the tables once the fixture has set them up, so they can run in any order.
class SquareTables : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
};

// Named squares: their board number, their 64-square index (a1 = 0, b1 = 1 .. h8 = 63)
// and the file and rank indices of the 16 x 16 board (files a..h are 4..11, ranks 1..8
// are 4..11).
struct NamedSquare { const char* name; int square; int index64; int file; int rank; };
// For e4, file 8 and rank 7 give 7 * 16 + 8 = 120, and 8 * (7 - 4) + (8 - 4) = 28 in the 64-square
// numbering.
constexpr NamedSquare NamedSquares[] = {
    {"a1", 68, 0, 4, 4},    {"h1", 75, 7, 11, 4},     {"e4", 120, 28, 8, 7},   {"d5", 135, 35, 7, 8},
    {"b7", 165, 49, 5, 10}, {"a8", 180, 56, 4, 11},   {"h8", 187, 63, 11, 11}, {"c2", 86, 10, 6, 5},
};

TEST_F(SquareTables, SixtyFourSquareNumberingRoundTrips) {
    for (const NamedSquare& s : NamedSquares) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(square_from_64[s.index64], s.square);
        EXPECT_EQ(square_to_64[s.square], s.index64);
    }
    // Just off the board: beside a1 and h1, below a1, above h8.
    for (int sq : {67, 76, 52, 203, 0, 255}) EXPECT_FALSE(square_on_board(sq)) << sq;
    int inner = 0;
    for (int sq = 0; sq < 256; ++sq) {
        const int file = sq % 16, rank = sq / 16;
        const bool on = file >= 4 && file <= 11 && rank >= 4 && rank <= 11;
        EXPECT_EQ(square_on_board(sq), on) << sq;
        if (on) {
            ++inner;
            // ASSERT leaves the test on failure; going on with -1 would index square_from_64 out
            // of bounds on the next line.
            ASSERT_GE(square_to_64[sq], 0);
            EXPECT_EQ(square_from_64[square_to_64[sq]], sq);
        } else {
            EXPECT_EQ(square_to_64[sq], -1) << sq;
        }
    }
    EXPECT_EQ(inner, 64);
}

TEST_F(SquareTables, FileRankAndRelativeRank) {
    for (const NamedSquare& s : NamedSquares) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(file_index(s.square), s.file);
        EXPECT_EQ(rank_index(s.square), s.rank);
        EXPECT_EQ(relative_rank_index(s.square, White), s.rank);
        // Ranks run from 4 to 11, so 15 - rank swaps the two ends and stays in the same range.
        EXPECT_EQ(relative_rank_index(s.square, Black), 15 - s.rank);
    }
    // A pawn on its own second rank has relative rank index 5 for either colour.
    EXPECT_EQ(relative_rank_index(0x54, White), 5);   // a2
    EXPECT_EQ(relative_rank_index(0xA4, Black), 5);   // a7
    EXPECT_EQ(relative_rank_index(0xB4, Black), 4);   // a8
    EXPECT_EQ(relative_rank_index(0x44, Black), 11);  // a1
}

TEST_F(SquareTables, PromotionRanksAreTheFirstAndLastRanks) {
    int count = 0;
    for (int sq = 0; sq < 256; ++sq) {
        if (promotion_rank[sq]) {
            ++count;
            EXPECT_TRUE(square_on_board(sq));
            EXPECT_TRUE(rank_index(sq) == 4 || rank_index(sq) == 11) << sq;
        }
    }
    // The loop shows that marked squares lie on the first or last rank; a count of 16 shows that
    // none of those is left out.
    EXPECT_EQ(count, 16);
}

TEST_F(SquareTables, PieceIndexTypeAndLetters) {
    const char* letters = "PpNnBbRrQqKk";
    // Even indices are White and odd ones Black, so i >> 1 gives both colours of a kind one type:
    // 'N' and 'n' are 2 and 3, both type 1.
    for (int i = 0; i < 12; ++i) {
        const int p = piece_from_index[i];
        EXPECT_EQ(piece_to_index[p], i);
        EXPECT_EQ(piece_to_type[p], i >> 1);
        EXPECT_EQ(piece_to_char(p), letters[i]);
        EXPECT_EQ(piece_from_char(letters[i]), p);
        EXPECT_EQ((p & (i & 1 ? BlackBit : WhiteBit)) != 0, true);
        EXPECT_TRUE(piece_code_valid(p));
    }
    int valid = 0;
    for (int p = 0; p < 256; ++p) valid += piece_code_valid(p) ? 1 : 0;
    EXPECT_EQ(valid, 12);
    EXPECT_FALSE(piece_code_valid(-1));
    EXPECT_FALSE(piece_code_valid(256));
    EXPECT_EQ(piece_to_index[Edge], -1);
    EXPECT_EQ(piece_to_index[Empty], -1);
    EXPECT_EQ(WhitePawn ^ 15, BlackPawn);
}

TEST_F(SquareTables, PieceFromCharRejectsEverythingElse) {
    for (char c : {'/', ' ', '0', '1', '8', '9', 'x', 'L', '\0'}) EXPECT_EQ(piece_from_char(c), 0) << int(c);
    EXPECT_EQ(piece_from_char('k'), BlackKing);
    // Bytes above 127 arrive as negative chars and must not be used as an index.
    for (int b = 128; b < 256; ++b) EXPECT_EQ(piece_from_char(static_cast<char>(b)), 0) << b;
}

// What a man is worth is what the board counts for it: each kind alone beside the kings,
// of either colour, adds its value to its own side's material and nothing to the other's;
// the kings count nothing. A king outweighs every other man together, so no exchange
// count ever gives it up for them; squares without a man are worth nothing.
TEST_F(SquareTables, PieceValuesAreWhatTheBoardCounts) {
    struct Case { const char* white_fen; const char* black_fen; int value; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", 100},
        {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", "4k3/8/8/8/3n4/8/8/4K3 w - - 0 1", 325},
        {"4k3/8/8/8/3B4/8/8/4K3 w - - 0 1", "4k3/8/8/8/3b4/8/8/4K3 w - - 0 1", 325},
        {"4k3/8/8/8/3R4/8/8/4K3 w - - 0 1", "4k3/8/8/8/3r4/8/8/4K3 w - - 0 1", 500},
        {"4k3/8/8/8/3Q4/8/8/4K3 w - - 0 1", "4k3/8/8/8/3q4/8/8/4K3 w - - 0 1", 1000},
    };
    Board board;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white_fen);
        board_from_fen(board, c.white_fen);
        EXPECT_EQ(board.material[White], c.value);
        EXPECT_EQ(board.material[Black], 0);
        board_from_fen(board, c.black_fen);
        EXPECT_EQ(board.material[Black], c.value);
        EXPECT_EQ(board.material[White], 0);
    }
    board_from_fen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_GT(piece_value[WhiteKing], board.material[White]);
    EXPECT_EQ(piece_value[WhiteKing], piece_value[BlackKing]);
    EXPECT_EQ(piece_value[Empty], 0);
    EXPECT_EQ(piece_value[Edge], 0);
    EXPECT_EQ(piece_value[3], -1);   // no man has this code
}

// Each man's steps are its kind's directions: one of each from d4 reaches exactly a
// knight's jumps, a bishop's diagonal neighbours, a rook's orthogonal ones, a queen's or
// a king's every neighbour, for both colours. Pawns and squares without a man have no
// list; a pawn pushes toward its promotion rank.
TEST_F(SquareTables, PieceStepsAreTheKindsMoves) {
    struct Case { int white, black; bool (*reaches)(int df, int dr); };
    const Case cases[] = {
        {WhiteKnight, BlackKnight, [](int df, int dr) { return std::abs(df * dr) == 2; }},
        {WhiteBishop, BlackBishop, [](int df, int dr) { return std::abs(df) == 1 && std::abs(dr) == 1; }},
        {WhiteRook, BlackRook, [](int df, int dr) { return std::abs(df) + std::abs(dr) == 1; }},
        {WhiteQueen, BlackQueen, [](int df, int dr) { return std::max(std::abs(df), std::abs(dr)) == 1; }},
        {WhiteKing, BlackKing, [](int df, int dr) { return std::max(std::abs(df), std::abs(dr)) == 1; }},
    };
    const int d4 = square_from_64[27];
    for (const Case& c : cases) {
        for (const int piece : {c.white, c.black}) {
            SCOPED_TRACE(piece_to_char(piece));
            ASSERT_NE(piece_steps[piece], nullptr);
            std::vector<int> reached;
            for (const int* step = piece_steps[piece]; *step != 0; ++step) reached.push_back(d4 + *step);
            std::sort(reached.begin(), reached.end());
            std::vector<int> expected;
            for (int dr = -2; dr <= 2; ++dr) {
                for (int df = -2; df <= 2; ++df) {
                    if ((df != 0 || dr != 0) && c.reaches(df, dr)) expected.push_back(d4 + dr * 16 + df);
                }
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(reached, expected);
        }
    }
    for (int p : {Empty, Edge, WhitePawn, BlackPawn, 3}) EXPECT_EQ(piece_steps[p], nullptr) << p;
    const int e2 = square_from_64[12], e3 = square_from_64[20], e7 = square_from_64[52], e6 = square_from_64[44];
    EXPECT_EQ(e2 + pawn_push_step[White], e3);
    EXPECT_EQ(e7 + pawn_push_step[Black], e6);
}

TEST_F(SquareTables, DistanceByDifference) {
    EXPECT_EQ(distance(SquareA1, SquareH8), 7);
    EXPECT_EQ(distance(SquareH1, SquareA8), 7);
    EXPECT_EQ(distance(0x78, 0x78), 0);
    EXPECT_EQ(distance(0x78, 0x99), 2);   // e4-f6
    // The index is the square difference plus 119, the largest difference (h8 - a1 = 187 - 68), so
    // it runs from 0 to 238. No two board squares differ by 8, because files differ by at most 7,
    // and such entries hold -1.
    EXPECT_EQ(distance_table[8 + 119], -1);
    EXPECT_EQ(distance_table[-8 + 119], -1);
    // King steps between named squares, both ways round.
    struct Case { int a, b, steps; };
    const Case cases[] = {
        {SquareA1, 69, 1},  {SquareA1, 85, 1},   {SquareA1, 86, 2},   {SquareA1, SquareH1, 7},
        {120, 135, 1},      {120, 165, 3},       {86, 165, 5},        {SquareA8, SquareH1, 7},
        {75, 120, 3},       {SquareH8, 135, 4},
    };
    for (const Case& c : cases) {
        // Swapping the squares negates the difference and reads another entry: 120 and 165 use 119
        // + 45 = 164 and 119 - 45 = 74, and both must hold 3.
        EXPECT_EQ(distance(c.a, c.b), c.steps) << c.a << "-" << c.b;
        EXPECT_EQ(distance(c.b, c.a), c.steps) << c.b << "-" << c.a;
    }
    // Every pair: the larger of the file and the rank difference.
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            const int df = std::abs((a & 7) - (b & 7));
            const int dr = std::abs((a >> 3) - (b >> 3));
            // Pairs with the same difference share one entry. This works because file differences
            // stay within -7..7, so 16 * rank difference + file difference cannot stand for two
            // different steps.
            ASSERT_EQ(distance(square_from_64[a], square_from_64[b]), std::max(df, dr)) << a << "-" << b;
        }
    }
}

}  // namespace
}  // namespace veskar
