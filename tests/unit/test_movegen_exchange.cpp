// Static exchange evaluation: plain gains and losses, x-ray attackers behind the
// capturer and behind a pawn taken en passant, the king that may not recapture into
// an attacked square, promotions by push and recapture, and the side that stops; the
// quick loss test against the full count.
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class ExchangeValue : public MovegenTest {};

TEST_F(ExchangeValue, Examples) {
    struct Case {
        const char* fen;
        const char* move;
        int value;
    };
    const Case cases[] = {
        // A pawn takes an undefended knight.
        {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4d5", 325},
        // A queen takes a pawn that a pawn defends.
        {"4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", -900},
        // Rook takes rook; the queen behind the capturer joins, so Black does not retake.
        {"3r3k/8/8/3r4/8/8/3R4/3Q3K w - - 0 1", "d2d5", 500},
        // Without the queen Black retakes and the exchange is even.
        {"3r3k/8/8/3r4/8/8/3R4/7K w - - 0 1", "d2d5", 0},
        // Only the king defends the pawn, and the rook also attacks it: the king stays.
        {"8/8/4k3/3p4/8/2N5/8/3RK3 w - - 0 1", "c3d5", 100},
        // Without the rook the king takes the knight.
        {"8/8/4k3/3p4/8/2N5/8/4K3 w - - 0 1", "c3d5", -225},
        // A knight steps onto a square a pawn guards.
        {"4k3/8/p7/8/8/2N5/8/4K3 w - - 0 1", "c3b5", -325},
        // A quiet move onto a safe square.
        {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", "c3b5", 0},
        // Promotion by push: undefended, taken by a rook, and taken back by the rook
        // that stood behind the pawn.
        {"4k3/P7/8/8/8/8/8/7K w - - 0 1", "a7a8q", 900},
        {"4k3/P7/8/8/8/8/8/7K w - - 0 1", "a7a8n", 225},
        {"1r5k/P7/8/8/8/8/8/7K w - - 0 1", "a7a8q", -100},
        {"1r5k/P7/8/8/8/8/8/R6K w - - 0 1", "a7a8q", 400},
        // A pawn that retakes on the last rank promotes: the rook takes the bishop on
        // b1, and the pawn on c2 retakes as a queen (rook plus promotion for Black).
        {"7k/8/8/8/8/8/2p4K/1b5R w - - 0 1", "h1b1", 325 - 500 - 900}, 
        // En passant, then a black rook behind the taken pawn on the file retakes.
        {"4k3/8/8/3pP3/8/8/7K/3r4 w - d6 0 1", "e5d6", 0},
        {"4k3/8/8/3pP3/8/8/7K/8 w - d6 0 1", "e5d6", 100},
        // The cheapest attacker goes first: the pawn retakes, not the queen (which the
        // bishop would then win).
        {"4k3/5q2/2p5/3r4/8/8/B7/3RK3 w - - 0 1", "d1d5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = board_of(c.fen);
        const int m = move_from_string(c.move, *board);
        ASSERT_TRUE(move_is_plausible(m, *board));
        EXPECT_EQ(exchange_value(m, *board), c.value);
        EXPECT_TRUE(same_board(*board, *board_of(c.fen)));
    }
}

// exchange_loses answers exchange_value < 0 for every legal move of the suite's trees to
// depth 2, and its pawn-guard answer comes up among them.
TEST_F(ExchangeValue, LossTestAgreesWithTheFullCount) {
    int moves = 0;
    int guarded_losses = 0;
    for (const PerftSuiteEntry& entry : suite_entries()) {
        auto board = board_of(entry.fen);
        walk_tree(*board, 2, [&](Board& b, int) {
            MoveList list;
            gen_legal_moves(list, b);
            for (int n = 0; n < list.size; ++n) {
                const int m = list.move[n];
                const bool loses = exchange_value(m, b) < 0;
                ASSERT_EQ(exchange_loses(m, b), loses) << entry.fen << " (a node below) " << move_text(m);
                ++moves;
                const int to = move_to(m);
                const int guard = to + pawn_push_step[b.turn];
                const int enemy_pawn = pawn_of_colour[b.turn ^ 1];
                if (loses && (b.square[guard - 1] == enemy_pawn || b.square[guard + 1] == enemy_pawn)) ++guarded_losses;
            }
        });
    }
    EXPECT_GT(moves, 100000);
    EXPECT_GT(guarded_losses, 1000);
}

}  // namespace
}  // namespace veskar::movegen_test
