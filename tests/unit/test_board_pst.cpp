// Piece-square tables: the values built with the default weights, the effect of the
// weight options, the mirror rule for Black, the bound the packed sums rely on, and the
// sums kept on the board.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board_check.h"
#include "eval/pst.h"
#include "settings/options.h"

namespace veskar {
namespace {

// White's rows of pst are the even ones; adding 1 gives Black's row for the same man.
enum { WP = 0, WN = 2, WB = 4, WR = 6, WQ = 8, WK = 10 };

// White's opening tables as printed, rank 8 first, files a..h.
constexpr int KnightOpening[8][8] = {
    {-135, -25, -15, -10, -10, -15, -25, -135}, {-20, -10, 0, 5, 5, 0, -10, -20},
    {-5, 5, 15, 20, 20, 15, 5, -5},             {-5, 5, 15, 20, 20, 15, 5, -5},
    {-10, 0, 10, 15, 15, 10, 0, -10},           {-20, -10, 0, 5, 5, 0, -10, -20},
    {-35, -25, -15, -10, -10, -15, -25, -35},   {-50, -40, -30, -25, -25, -30, -40, -50},
};
constexpr int BishopOpening[8][8] = {
    {-8, -8, -6, -4, -4, -6, -8, -8},         {-8, 0, -2, 0, 0, -2, 0, -8},
    {-6, -2, 4, 2, 2, 4, -2, -6},             {-4, 0, 2, 8, 8, 2, 0, -4},
    {-4, 0, 2, 8, 8, 2, 0, -4},               {-6, -2, 4, 2, 2, 4, -2, -6},
    {-8, 0, -2, 0, 0, -2, 0, -8},             {-18, -18, -16, -14, -14, -16, -18, -18},
};
constexpr int KingOpening[8][8] = {
    {-40, -30, -50, -70, -70, -50, -30, -40}, {-30, -20, -40, -60, -60, -40, -20, -30},
    {-20, -10, -30, -50, -50, -30, -10, -20}, {-10, 0, -20, -40, -40, -20, 0, -10},
    {0, 10, -10, -30, -30, -10, 10, 0},       {10, 20, 0, -20, -20, 0, 20, 10},
    {30, 40, 20, 0, 0, 20, 40, 30},           {40, 50, 30, 10, 10, 30, 50, 40},
};
constexpr int Centre[8] = {-3, -1, 0, 1, 1, 0, -1, -3};   // the shared centre row
constexpr int KnightCentre[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int PawnFile[8] = {-15, -5, 0, 5, 5, 0, -5, -15};
constexpr int RookFile[8] = {-6, -3, 0, 3, 3, 0, -3, -6};

// Squares count from a1 = 0, but the tables are printed with rank 8 on top, so the row is flipped:
// a8, 56, reads row 0 and a1 reads row 7.
int at(const int table[8][8], int q) { return table[7 - (q >> 3)][q & 7]; }

class PieceSquare : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
    // Options and tables outlive a test, so both are put back here, even after a failure. Setting
    // an option does not count as rebuilding: pst_init has to follow it, here and in each test.
    void TearDown() override {
        option_set("Piece Square Activity", "100");
        option_set("King Safety", "100");
        option_set("Pawn Structure", "100");
        pst_init();
    }
};

TEST_F(PieceSquare, DefaultWeightsGiveThePrintedTables) {
    pst_init();
    for (int q = 0; q < 64; ++q) {
        const int f = q & 7, r = q >> 3;
        int pawn = PawnFile[f];
        // Only the d and e files get the extra: 20 on the fourth rank, 10 on the third and fifth.
        // A pawn on d4 or e4 thus has 5 + 20 = 25.
        if (f == 3 || f == 4) pawn += r == 3 ? 20 : (r == 2 || r == 4) ? 10 : 0;
        EXPECT_EQ(pst[WP][q].opening, pawn) << q;
        EXPECT_EQ(pst[WP][q].endgame, 0) << q;
        EXPECT_EQ(pst[WN][q].opening, at(KnightOpening, q)) << q;
        // The endgame value is a weight times the sum of a file term and a rank term from one row:
        // a knight on a1 gets 5 * (-4 - 4) = -40, a king on d4 gets 12 * (1 + 1) = 24.
        EXPECT_EQ(pst[WN][q].endgame, 5 * (KnightCentre[f] + KnightCentre[r])) << q;
        EXPECT_EQ(pst[WB][q].opening, at(BishopOpening, q)) << q;
        EXPECT_EQ(pst[WB][q].endgame, 3 * (Centre[f] + Centre[r])) << q;
        EXPECT_EQ(pst[WR][q].opening, RookFile[f]) << q;
        EXPECT_EQ(pst[WR][q].endgame, 0) << q;
        EXPECT_EQ(pst[WQ][q].opening, r == 0 ? -5 : 0) << q;
        EXPECT_EQ(pst[WQ][q].endgame, 4 * (Centre[f] + Centre[r])) << q;
        EXPECT_EQ(pst[WK][q].opening, at(KingOpening, q)) << q;
        EXPECT_EQ(pst[WK][q].endgame, 12 * (Centre[f] + Centre[r])) << q;
    }
    EXPECT_EQ(pst[WN][0].endgame, -40);
    EXPECT_EQ(pst[WK][27].endgame, 24);   // d4
    EXPECT_EQ(pst[WQ][63].endgame, -24);
    EXPECT_EQ(pst[WB][28].endgame, 6);
}

TEST_F(PieceSquare, BlackIsWhiteMirroredAndNegated) {
    pst_init();
    for (int white = 0; white < 12; white += 2) {
        for (int q = 0; q < 64; ++q) {
            // The exclusive or with 56 flips the rank and keeps the file: a1, 0, pairs with a8,
            // 56.
            EXPECT_EQ(pst[white + 1][q].opening, -pst[white][q ^ 56].opening);
            EXPECT_EQ(pst[white + 1][q].endgame, -pst[white][q ^ 56].endgame);
        }
    }
    Board board;
    board_from_fen(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(pst_opening(board), 0);
    EXPECT_EQ(pst_endgame(board), 0);
    board_from_fen(board, "4k3/8/8/8/3N4/8/8/4K3 w - - 0 1");
    // Nd4 and Ke1 for White; Black's king on e8 cancels White's king on e1.
    EXPECT_EQ(pst_opening(board), 15);
    // The endgame knight term on d4 is 5 * (1 + 1) = 10; the opening 15 is read from the printed
    // table.
    EXPECT_EQ(pst_endgame(board), 10);
}

TEST_F(PieceSquare, NoPieceSquareActivityLeavesPawnsAndKingShelter) {
    option_set("Piece Square Activity", "0");
    pst_init();
    for (int q = 0; q < 64; ++q) {
        for (int piece : {WN, WB, WR, WQ}) {
            EXPECT_EQ(pst[piece][q].opening, 0);
            EXPECT_EQ(pst[piece][q].endgame, 0);
        }
        EXPECT_EQ(pst[WK][q].endgame, 0);
        // The king's opening shelter hangs on the King Safety weight, so it stays whole while the
        // king's endgame term drops to zero.
        EXPECT_EQ(pst[WK][q].opening, at(KingOpening, q));
    }
    EXPECT_EQ(pst[WP][28].opening, 25);
}

TEST_F(PieceSquare, KingSafetyScalesOnlyTheKingsOpening) {
    option_set("King Safety", "200");
    pst_init();
    // b1 is 50 in the printed table, doubled by the weight of 200 percent.
    EXPECT_EQ(pst[WK][1].opening, 100);   // b1
    for (int q = 0; q < 64; ++q) {
        EXPECT_EQ(pst[WK][q].opening, 2 * at(KingOpening, q));
        EXPECT_EQ(pst[WK][q].endgame, 12 * (Centre[q & 7] + Centre[q >> 3]));
        EXPECT_EQ(pst[WN][q].opening, at(KnightOpening, q));
    }
}

TEST_F(PieceSquare, NoPawnStructureClearsThePawnTable) {
    option_set("Pawn Structure", "0");
    pst_init();
    for (int q = 0; q < 64; ++q) {
        EXPECT_EQ(pst[WP][q].opening, 0);
        EXPECT_EQ(pst[WP + 1][q].opening, 0);
    }
    // A knight entry as control: the pawn weight must leave the pieces alone.
    EXPECT_EQ(pst[WN][0].opening, -50);
}

// The board adds the entries two to a word (pst_packed), which gives both sums exactly
// only while every entry stays within PstValueLimit: so they do at every weight's maximum,
// and a crowded board's sums read back from the word equal the entries' sums.
TEST_F(PieceSquare, HeaviestWeightsStayWithinThePackingLimit) {
    for (const char* name : {"Piece Square Activity", "King Safety", "Pawn Structure"}) option_set(name, "400");
    pst_init();
    for (int index = 0; index < 12; ++index) {
        for (int q = 0; q < 64; ++q) {
            EXPECT_LE(std::abs(pst[index][q].opening), PstValueLimit) << index << " " << q;
            EXPECT_LE(std::abs(pst[index][q].endgame), PstValueLimit) << index << " " << q;
        }
    }
    Board board;
    // The later two boards are crowded with knights, and the last sets 15 white men besides the
    // king against a bare black king, so little cancels and the sums grow large.
    for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                            "n1n1k1n1/1n1n1n1n/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
                            "4k3/PPPPPPPP/8/8/8/8/8/NNNNKNNN b - - 0 1"}) {
        board_from_fen(board, fen);
        EXPECT_TRUE(test::board_matches_recount(board)) << fen;
    }
}

TEST_F(PieceSquare, UnevenWeightsTruncateTowardZero) {
    // The percentage becomes a weight in 256ths, (50 * 256 + 50) / 100 = 128.
    option_set("Piece Square Activity", "50");   // weight 128
    pst_init();
    // Exactly -67.5, cut to -67. A right shift in place of the division would round down to -68,
    // and White's and Black's entries would no longer be exact negatives if each were scaled
    // separately.
    EXPECT_EQ(pst[WN][56].opening, -67);         // -135 * 128 / 256
    EXPECT_EQ(pst[WN][57].opening, -12);         // -25 -> -12.5
    EXPECT_EQ(pst[WB][28].opening, 4);
    option_set("Piece Square Activity", "33");   // weight (33 * 256 + 50) / 100 = 84
    pst_init();
    // The product comes before the division: -11340 / 256 gives -44, whereas 84 / 256 taken first
    // would be 0.
    EXPECT_EQ(pst[WN][56].opening, -135 * 84 / 256);
    EXPECT_EQ(pst[WN][35].opening, 20 * 84 / 256);   // d5
}

}  // namespace
}  // namespace veskar
