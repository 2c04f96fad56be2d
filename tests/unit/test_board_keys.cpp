// Hash keys: the key table's telling entries, the composition of the three keys, and
// the published position keys of the opening-book format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "board/keys.h"
#include "board_check.h"

namespace veskar {
namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Keys : public ::testing::Test {
protected:
    void SetUp() override { test::board_test_init(); }
    Board board;
};

// The table is one flat array: 0 to 767 hold twelve blocks of 64 piece-square keys, 768 to 771 the
// castling rights, 772 to 779 the en passant files and 780 the side to move. The literals sample
// these ranges, so a shifted block shows up here first.
TEST_F(Keys, TableMatchesTheBookFormatAndTheKeyFile) {
    EXPECT_EQ(key_table[0], 0x9D39247E33776D41ULL);
    EXPECT_EQ(key_table[1], 0x2AF7398005AAA5C7ULL);
    EXPECT_EQ(key_table[64], 0x5355F900C2A82DC7ULL);
    EXPECT_EQ(key_table[768], 0x31D71DCE64B2C310ULL);
    EXPECT_EQ(key_table[772], 0x70CC73D90BC26E24ULL);
    EXPECT_EQ(key_table[780], 0xF8D626AAAF278509ULL);

    std::ifstream in(VESKAR_DATA_DIR "/book-keys.txt");
    ASSERT_TRUE(in) << "tests/data/book-keys.txt missing";
    std::string line;
    int i = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Checked before the table is read, so a file with too many lines stops here instead of
        // indexing past entry 780; the count after the loop catches one with too few.
        ASSERT_LT(i, 781);
        EXPECT_EQ(key_table[i], std::stoull(line, nullptr, 16)) << i;
        ++i;
    }
    EXPECT_EQ(i, 781);
}

TEST_F(Keys, KeyFunctions) {
    EXPECT_EQ(piece_square_key(BlackPawn, SquareA1), key_table[0]);
    EXPECT_EQ(piece_square_key(WhitePawn, SquareA1), key_table[64]);
    // Black and White blocks alternate, Black on the even one: the kings have 10 and 11, and 11 *
    // 64 + 63 = 767 is the last piece-square entry.
    EXPECT_EQ(piece_square_key(WhiteKing, SquareH8), key_table[11 * 64 + 63]);
    EXPECT_EQ(piece_square_key(BlackKing, SquareH8), key_table[10 * 64 + 63]);
    EXPECT_EQ(castling_key(0), 0u);
    EXPECT_EQ(castling_key(5), key_table[768] ^ key_table[770]);
    for (int f = 0; f < 16; ++f) EXPECT_EQ(castle_keys[f], castling_key(f)) << f;
    EXPECT_EQ(en_passant_key(0x54), key_table[772]);   // a-file
    EXPECT_EQ(en_passant_key(0xAB), key_table[779]);   // h6
    EXPECT_EQ(side_key(White), key_table[780]);
    EXPECT_EQ(side_key(Black), 0u);
}

TEST_F(Keys, StartPositionComposition) {
    board_from_fen(board, StartPosition);
    HashKey men = 0, pawns = 0;
    for (int i = 0; i < 64; ++i) {
        const int p = board.square[square_from_64[i]];
        if (p == Empty) continue;
        // The ^ 1 swaps the two colours of a piece type, since piece_to_index puts White first and
        // the table Black: a white pawn has index 0 and uses block 1, from entry 64.
        men ^= key_table[64 * (piece_to_index[p] ^ 1) + i];
        if (p & (WhitePawnBit | BlackPawnBit)) pawns ^= key_table[64 * (piece_to_index[p] ^ 1) + i];
    }
    const HashKey extras = key_table[768] ^ key_table[769] ^ key_table[770] ^ key_table[771] ^ key_table[780];
    EXPECT_EQ(board.key, men ^ extras);
    EXPECT_EQ(board.key, 0x463b96181691fc9cULL);
    EXPECT_EQ(board.pawn_key, pawns);
    EXPECT_EQ(board.pawn_key ^ board.key, (men ^ pawns) ^ extras);
}

TEST_F(Keys, MaterialKeyDependsOnCountsOnly) {
    board_from_fen(board, "4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    // Material entries are 16 * index + n for the nth man of a kind, counted from 0: the lone
    // kings give 160 and 176, and the two white pawns below add 0 and 1.
    EXPECT_EQ(board.material_key, key_table[160] ^ key_table[176]);
    Board other;
    board_from_fen(other, "8/8/8/3k4/8/8/1K6/8 b - - 0 1");
    EXPECT_EQ(other.material_key, board.material_key);
    board_from_fen(board, "4k3/8/8/8/8/8/PP6/4K3 w - - 0 1");
    EXPECT_EQ(board.material_key, key_table[0] ^ key_table[1] ^ key_table[160] ^ key_table[176]);
}

TEST_F(Keys, EnPassantTermOnlyWhenACaptureIsPossible) {
    Board with_ep, without_ep;
    board_from_fen(with_ep, "4k3/8/8/4pP2/8/8/8/4K3 w - e6 0 1");
    board_from_fen(without_ep, "4k3/8/8/4pP2/8/8/8/4K3 w - - 0 1");
    // The white pawn on f5 can take on e6, so file e (4) adds entry 776. With no white pawn beside
    // e5, the e6 in the next FEN leaves the key alone.
    EXPECT_EQ(with_ep.key ^ without_ep.key, key_table[772 + 4]);
    board_from_fen(with_ep, "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1");
    board_from_fen(without_ep, "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(with_ep.key, without_ep.key);
}

}  // namespace
}  // namespace veskar
