// Legality and position tests: plausibility of arbitrary codes, pins and the
// en-passant rank trap, direct and discovered checks, checkmate, stalemate and the
// draw rules (fifty moves, repetition within the halfmove clock).
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class Legality : public MovegenTest {};

int code(const char* text, const Board& board) { return move_from_string(text, board); }

TEST_F(Legality, PlausibilityOfArbitraryCodes) {
    auto start = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // a1a1: a1 holds an own rook, and so does the destination.
    EXPECT_FALSE(move_is_plausible(NoMove, *start));
    EXPECT_FALSE(quiet_is_plausible(NoMove, *start));
    EXPECT_FALSE(move_is_plausible(NullMoveCode, *start));
    // On a board with an empty a1, a1a1 fails because no own man stands there.
    auto bare = board_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(move_is_plausible(NoMove, *bare));

    EXPECT_TRUE(move_is_plausible(code("e2e4", *start), *start));
    EXPECT_TRUE(quiet_is_plausible(code("g1f3", *start), *start));
    EXPECT_FALSE(move_is_plausible(code("e2e5", *start), *start));
    EXPECT_FALSE(move_is_plausible(code("f1c4", *start), *start));  // blocked by e2
    EXPECT_FALSE(move_is_plausible(code("e7e5", *start), *start));  // Black's man
    // A normal-kind code carrying promotion bits is no generated move.
    EXPECT_FALSE(move_is_plausible(code("e2e4", *start) | 0x3000, *start));
    EXPECT_FALSE(quiet_is_plausible(code("e2e4", *start) | 0x1000, *start));

    // e7-e8 is a move only with the promotion kind.
    auto promote = board_of("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    const int e7e8 = code("e7e8", *promote);
    EXPECT_FALSE(move_is_plausible(e7e8, *promote));
    EXPECT_TRUE(move_is_plausible(e7e8 | PromoteQueen, *promote));
    EXPECT_TRUE(move_is_plausible(e7e8 | PromoteKnight, *promote));
    EXPECT_FALSE(quiet_is_plausible(e7e8 | PromoteQueen, *promote));

    // A capture is not quiet; castling follows the castling generator, which tests
    // only the passing square (here the king stands in check from the pawn on d2).
    auto open = board_of("4k3/8/8/8/8/8/3p4/R3K2R w KQ - 0 1");
    EXPECT_TRUE(move_is_plausible(code("e1d2", *open), *open));
    EXPECT_FALSE(quiet_is_plausible(code("e1d2", *open), *open));
    EXPECT_TRUE(quiet_is_plausible(code("e1g1", *open), *open));
    EXPECT_TRUE(quiet_is_plausible(code("e1c1", *open), *open));
    auto guarded = board_of("4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1");
    EXPECT_FALSE(quiet_is_plausible(code("e1g1", *guarded), *guarded));  // f1 attacked by the bishop
    EXPECT_FALSE(move_is_plausible(code("e1g1", *guarded), *guarded));
    EXPECT_TRUE(move_is_plausible(code("e1c1", *guarded), *guarded));
}

TEST_F(Legality, KingSafetyOfPseudoLegalMoves) {
    struct Case {
        const char* fen;
        const char* move;
        bool safe;
    };
    const Case cases[] = {
        // A knight pinned by the bishop on a5 cannot move at all.
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", "d2b3", false},
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", "d2f3", false},
        {"4k3/8/8/b7/8/8/3N4/4K3 w - - 0 1", "d2c4", false},
        // A pinned rook may move along the pin line, capture of the pinner included.
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", true},
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2e8", true},
        {"4r1k1/8/8/8/8/8/4R3/4K3 w - - 0 1", "e2d2", false},
        // A man of the own colour behind is no pinner.
        {"4Q3/8/7k/8/8/8/4R3/4K3 w - - 0 1", "e2d2", true},
        // En passant that exposes the king along the rank.
        {"8/8/8/KPp4r/8/8/8/7k w - c6 0 1", "b5c6", false},
        {"8/8/8/KPp5/8/8/8/7k w - c6 0 1", "b5c6", true},
        // King moves: onto an attacked square, next to the enemy king, a safe one.
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1e2", false},
        {"8/8/8/8/8/4k3/8/4K3 w - - 0 1", "e1e2", false},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d2", true},
        // Castling onto an attacked g1.
        {"4k3/8/8/8/8/4b3/8/R3K2R w KQ - 0 1", "e1g1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = board_of(c.fen);
        const int m = code(c.move, *board);
        ASSERT_TRUE(move_is_plausible(m, *board));
        EXPECT_EQ(move_keeps_king_safe(m, *board), c.safe);
    }
}

TEST_F(Legality, GivesCheck) {
    struct Case {
        const char* fen;
        const char* move;
        bool check;
    };
    const Case cases[] = {
        // The knight uncovers the bishop on b2, wherever it goes.
        {"7k/8/8/8/3N4/8/1B6/K7 w - - 0 1", "d4b3", true},
        {"7k/8/8/8/3N4/8/1B6/K7 w - - 0 1", "d4f5", true},
        // Moving along the line between the queen and the king uncovers nothing; the
        // rook checks only where it attacks the king itself.
        {"7K/8/8/8/8/8/8/QR2n2k w - - 0 1", "b1d1", false},
        {"7K/8/8/8/8/8/8/QR2n2k w - - 0 1", "b1e1", true},
        // Leaving the line uncovers the queen only if nothing else stands in between.
        {"7K/8/8/8/8/8/8/QR2n2k w - - 0 1", "b1b2", false},
        {"7k/8/8/8/8/8/1R6/Q6K w - - 0 1", "b2b5", true},
        // Direct checks by a pawn and a knight; a quiet move that checks nothing.
        {"8/8/3k4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", true},
        {"8/8/3k4/8/8/8/8/4K1N1 w - - 0 1", "g1f3", false},
        {"8/8/3k4/8/8/5N2/8/4K3 w - - 0 1", "f3e5", false},
        {"8/8/3k4/8/8/2N5/8/4K3 w - - 0 1", "c3b5", true},
        // Special kinds are played: a promotion, castling with a checking rook, en
        // passant that uncovers a rook.
        {"3k4/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7g8q", true},
        {"3k4/6P1/8/8/8/8/8/4K3 w - - 0 1", "g7g8n", false},
        {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
        {"8/8/8/R2pP2k/8/8/8/4K3 w - d6 0 1", "e5d6", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = board_of(c.fen);
        const int m = code(c.move, *board);
        ASSERT_TRUE(move_is_plausible(m, *board));
        EXPECT_EQ(move_gives_check(m, *board), c.check);
        EXPECT_TRUE(same_board(*board, *board_of(c.fen)));
    }
}

TEST_F(Legality, MateAndStalemate) {
    struct Case {
        const char* fen;
        bool mate;
        bool stalemate;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", true, false},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true},
        {"7k/7P/6K1/8/8/8/8/8 b - - 0 1", false, true},
        {"k7/P7/K7/8/8/8/8/8 b - - 0 1", false, true},
        // In check without a king move, but a block exists.
        {"R5k1/5ppp/8/8/8/8/1r6/6K1 b - - 0 1", false, false},
        // A stalemated king whose pawn can still move.
        {"7k/5Q2/6K1/8/8/p7/8/8 b - - 0 1", false, false},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        EXPECT_EQ(board_is_checkmate(*board), c.mate);
        EXPECT_EQ(board_is_stalemate(*board), c.stalemate);
    }
}

TEST_F(Legality, DrawByRepetitionAndFiftyMoves) {
    auto board = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    UndoRecord undo;
    for (int ply = 0; ply < 4; ++ply) {
        EXPECT_FALSE(board_is_draw(*board)) << ply;
        make_move(*board, code(shuffle[ply], *board), undo);
    }
    EXPECT_EQ(board->halfmove_clock, 4);
    EXPECT_TRUE(board_is_draw(*board));
    // The position after g1f3 occurred 4 plies ago as well.
    make_move(*board, code("g1f3", *board), undo);
    EXPECT_TRUE(board_is_draw(*board));
    make_move(*board, code("e7e5", *board), undo);
    EXPECT_FALSE(board_is_draw(*board));  // a pawn move: nothing earlier can recur

    // Fifty moves: at exactly 100 plies a mate still counts, beyond it nothing does.
    struct Case {
        const char* fen;
        bool draw;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", false},
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 80", true},
        {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 100 80", true},
        {"8/5k2/8/8/8/8/2K5/8 w - - 99 80", false},
        {"8/5k2/8/8/8/8/2K5/8 w - - 100 80", true},
        // The set-up history holds no earlier positions to repeat.
        {"8/5k2/8/8/8/8/2K5/8 w - - 20 80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto position = board_of(c.fen);
        EXPECT_EQ(board_is_draw(*position), c.draw);
    }
}

}  // namespace
}  // namespace veskar::movegen_test
