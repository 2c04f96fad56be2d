// Quiet checking moves: discovered checks (by a knight, a pawn or the king leaving the
// line), direct checks by pieces and pawns (single and double pushes), checking
// castling moves and the attacked passing square that stops them, in generation order.
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class QuietChecks : public MovegenTest {};

TEST_F(QuietChecks, ExactLists) {
    struct Case {
        const char* fen;
        const char* checks;
    };
    const Case cases[] = {
        // The knight on d1 shields the rook's rank: every knight move uncovers the
        // check, d1f2 (which also checks directly) only once.
        {"4K3/8/8/8/8/8/8/R2N3k w - - 0 1", "d1b2 d1f2 d1c3 d1e3"},
        // A pawn leaving the rank uncovers the rook.
        {"8/8/8/8/R3P2k/8/8/K7 w - - 0 1", "e4e5"},
        // A pawn push along the rook's file uncovers nothing: no quiet check at all.
        {"4k3/8/8/8/8/8/4P3/K3R3 w - - 0 1", ""},
        // The king is the blocker: its moves off the rank check, along it they do not.
        {"R3K2k/8/8/8/8/8/8/8 w - - 0 1", "e8d7 e8e7 e8f7"},
        // Direct pawn checks: a single push onto f3, a double push onto f4.
        {"8/8/8/8/6k1/8/5P2/K7 w - - 0 1", "f2f3"},
        {"8/8/8/6k1/8/8/5P2/K7 w - - 0 1", "f2f4"},
        // Black pawns check towards the first rank.
        {"k7/2p5/8/8/3K4/8/8/8 b - - 0 1", "c7c5"},
        // Direct checks by the rook along its rays, then the castling whose rook checks.
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "h1f1 h1h8 e1g1"},
        // The king leaves the enemy king's file, the rook lands off its lines: no
        // checking castling.
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "h1h8"},
        // A black pawn on e2 or g2 attacks f1: no castling.
        {"5k2/8/8/8/8/8/4p3/4K2R w K - 0 1", "h1f1 h1h8"},
        {"5k2/8/8/8/8/8/6p1/4K2R w K - 0 1", "h1f1 h1h8"},
        // Long castling whose rook lands on d8 in front of the white king.
        {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "a8a1 a8d8 e8c8"},
        // Knight checks, in the knight's step order; captures are never listed.
        {"4k3/8/3p4/8/4N3/8/8/4K3 w - - 0 1", "e4f6"},
        {"7k/8/8/8/8/8/8/N3K3 w - - 0 1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        auto before = std::make_unique<Board>(*board);
        MoveList list;
        gen_checking_quiets(list, *board);
        EXPECT_EQ(list_text(list), c.checks);
        EXPECT_TRUE(same_board(*board, *before));  // castling tests leave the board as it was
    }
}

}  // namespace
}  // namespace veskar::movegen_test
