// The generators' fixed order: men in list order, steps in increment order, rays
// nearest first with the capture last, pawn captures towards the a-file first,
// promotions Q N R B, en passant after the basic moves, castling last; and the
// conditions of castling.
#include "board/keys.h"
#include "board_check.h"
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class GeneratorOrder : public MovegenTest {};

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(GeneratorOrder, StartPosition) {
    auto board = board_of(StartFen);
    const std::string expected =
        "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4";
    MoveList list;
    gen_moves(list, *board);
    EXPECT_EQ(list_text(list), expected);
    gen_quiets(list, *board);
    EXPECT_EQ(list_text(list), expected);
    gen_captures(list, *board);
    EXPECT_EQ(list.size, 0);
    gen_legal_moves(list, *board);
    EXPECT_EQ(list_text(list), expected);
}

TEST_F(GeneratorOrder, ExactListsOfSmallPositions) {
    struct Case {
        const char* fen;
        const char* all;       // gen_moves
        const char* captures;  // gen_captures
        const char* quiets;    // gen_quiets
    };
    const Case cases[] = {
        {"k7/8/8/8/8/2p5/1B6/K7 w - - 0 1", "a1b1 a1a2 b2c1 b2a3 b2c3", "b2c3", "a1b1 a1a2 b2c1 b2a3"},
        {"4k3/8/8/8/8/p1p5/1P6/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2 b2a3 b2c3 b2b3 b2b4", "b2a3 b2c3",
         "e1d1 e1f1 e1d2 e1e2 e1f2 b2b3 b2b4"},
        {"4k3/1p6/P1P5/8/8/8/8/4K3 b - - 0 1", "e8d7 e8e7 e8f7 e8d8 e8f8 b7a6 b7c6 b7b6 b7b5", "b7a6 b7c6",
         "e8d7 e8e7 e8f7 e8d8 e8f8 b7b6 b7b5"},
        // Pieces in list order (king c1, queen a1, rook h1, bishop e1, knight d3), each
        // ray nearest square first; the blocked pawn on a3 adds nothing.
        {"6k1/8/8/8/p7/P2N4/8/Q1K1B2R w - - 0 1",
         "c1b1 c1d1 c1b2 c1c2 c1d2 a1b1 a1a2 a1b2 a1c3 a1d4 a1e5 a1f6 a1g7 a1h8 h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 "
         "h1h6 h1h7 h1h8 e1d2 e1c3 e1b4 e1a5 e1f2 e1g3 e1h4 d3b2 d3f2 d3b4 d3f4 d3c5 d3e5",
         "",
         "c1b1 c1d1 c1b2 c1c2 c1d2 a1b1 a1a2 a1b2 a1c3 a1d4 a1e5 a1f6 a1g7 a1h8 h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 "
         "h1h6 h1h7 h1h8 e1d2 e1c3 e1b4 e1a5 e1f2 e1g3 e1h4 d3b2 d3f2 d3b4 d3f4 d3c5 d3e5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        MoveList list;
        gen_moves(list, *board);
        EXPECT_EQ(list_text(list), c.all);
        gen_captures(list, *board);
        EXPECT_EQ(list_text(list), c.captures);
        gen_quiets(list, *board);
        EXPECT_EQ(list_text(list), c.quiets);
    }
}

TEST_F(GeneratorOrder, PromotionsComeAsQueenKnightRookBishop) {
    // b7 takes on a8, then pushes to b8; the quiet generator has nothing for the pawn.
    auto board = board_of("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    MoveList list;
    gen_captures(list, *board);
    EXPECT_EQ(list_text(list), "b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b");
    gen_quiets(list, *board);
    EXPECT_EQ(list_text(list), "e1d1 e1f1 e1d2 e1e2 e1f2");
    gen_moves(list, *board);
    EXPECT_EQ(list_text(list), "e1d1 e1f1 e1d2 e1e2 e1f2 b7a8q b7a8n b7a8r b7a8b b7b8q b7b8n b7b8r b7b8b");

    // Black promotes on the first rank the same way.
    board = board_of("4k3/8/8/8/8/8/6p1/4K2R b - - 0 1");
    gen_captures(list, *board);
    EXPECT_EQ(list_text(list), "g2h1q g2h1n g2h1r g2h1b g2g1q g2g1n g2g1r g2g1b");
}

TEST_F(GeneratorOrder, CastlingConditions) {
    struct Case {
        const char* fen;
        bool short_castle;  // e1g1 generated
        bool long_castle;   // e1c1 generated
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        // A bishop on c4 attacks f1: no short castling.
        {"4k3/8/8/8/2b5/8/8/R3K2R w KQ - 0 1", false, true},
        // Only g1 attacked (bishop on e3): generated here, refused by the legality test.
        {"4k3/8/8/8/8/4b3/8/R3K2R w KQ - 0 1", true, true},
        // b1 occupied blocks the long castling although the king never crosses it.
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", true, false},
        // d1 attacked (rook on d8) stops the long castling; c1 attacked does not.
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, false},
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, true},
        // No right, no castling.
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        MoveList list;
        list.size = 0;  // gen_castles appends
        gen_castles(list, *board);
        std::string expected;
        if (c.short_castle) expected = "e1g1";
        if (c.long_castle) expected += expected.empty() ? "e1c1" : " e1c1";
        EXPECT_EQ(list_text(list), expected);
        for (int n = 0; n < list.size; ++n) EXPECT_EQ(move_kind(list.move[n]), KindCastle);
    }

    // With g1 attacked (bishop on h2) the legal list drops e1g1 and keeps e1c1.
    auto board = board_of("4k3/8/8/8/8/8/7b/R3K2R w KQ - 0 1");
    MoveList legal;
    gen_legal_moves(legal, *board);
    EXPECT_FALSE(movelist_contains(legal, move_make(72, 74) | KindCastle));
    EXPECT_TRUE(movelist_contains(legal, move_make(72, 70) | KindCastle));

    // Black castles on the eighth rank, short before long, after every other move.
    board = board_of("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1");
    MoveList all;
    gen_moves(all, *board);
    ASSERT_GE(all.size, 2);
    EXPECT_EQ(move_text(all.move[all.size - 2]), "e8g8");
    EXPECT_EQ(move_text(all.move[all.size - 1]), "e8c8");
}

TEST_F(GeneratorOrder, EnPassantAfterBasicMovesBeforeCastling) {
    // After d2-d4 beside the black pawn on e4 the capture e4xd3 is possible.
    auto board = board_of("r3k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1");
    MoveList list;
    UndoRecord undo;
    const int double_step = move_from_string("d2d4", *board);
    make_move(*board, double_step, undo);
    ASSERT_NE(board->ep_square, 0);

    // Black to move now: the en-passant capture comes after all basic moves.
    gen_moves(list, *board);
    ASSERT_GE(list.size, 1);
    EXPECT_EQ(move_text(list.move[list.size - 1]), "e4d3");
    EXPECT_EQ(move_kind(list.move[list.size - 1]), KindEnPassant);
    gen_captures(list, *board);
    EXPECT_EQ(list_text(list), "e4d3");

    // With castling rights as well, the capture precedes the castling move.
    board = board_of("r3k3/8/8/8/3Pp3/8/8/4K3 b q d3 0 1");
    gen_moves(list, *board);
    ASSERT_GE(list.size, 2);
    EXPECT_EQ(move_text(list.move[list.size - 2]), "e4d3");
    EXPECT_EQ(move_text(list.move[list.size - 1]), "e8c8");

    // Two capturers: the one on the h-file side of the advanced pawn comes first.
    board = board_of("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
    gen_captures(list, *board);
    EXPECT_EQ(list_text(list), "e5d6 c5d6");
}

// Every castling square comes from the board's records, none from the squares of standard
// chess: a record set by hand for a king on b1 with its rook on a1 castles b1-c1, the rook
// going a1-d1, in the generators, the plausibility test, the quiet checks and make/unmake,
// and its rights mask follows the record.
TEST_F(GeneratorOrder, CastlingFollowsTheBoardsRecord) {
    const int a1 = 68, b1 = 69, c1 = 70, d1 = 71;
    auto bit = [](int square) { return Bitboard{1} << square_to_64[square]; };
    auto board_with_record = [&](const char* fen) {
        auto board = board_of(fen);
        CastleRule& rule = board->castle_rule[castle_index(White, CastleLong)];
        rule.king_from = static_cast<std::int16_t>(b1);
        rule.king_to = static_cast<std::int16_t>(c1);
        rule.rook_from = static_cast<std::int16_t>(a1);
        rule.rook_to = static_cast<std::int16_t>(d1);
        rule.must_be_empty = bit(c1) | bit(d1);
        rule.must_not_be_attacked = bit(c1);
        castle_mask_from_rules(*board);
        board->castle_flags = CastleWhiteLong;
        board->key = compute_key(*board);
        return board;
    };
    const int castle = move_make(b1, c1) | KindCastle;

    auto board = board_with_record("3k4/8/8/8/8/8/8/RK6 w - - 0 1");
    MoveList list;
    list.size = 0;
    gen_castles(list, *board);
    EXPECT_EQ(list_text(list), "b1c1");
    gen_moves(list, *board);
    EXPECT_TRUE(movelist_contains(list, static_cast<Move>(castle)));
    EXPECT_TRUE(move_is_plausible(castle, *board));
    EXPECT_TRUE(quiet_is_plausible(castle, *board));
    EXPECT_FALSE(move_is_plausible(move_make(72, 70) | KindCastle, *board));
    gen_checking_quiets(list, *board);   // the rook on d1 checks the king on d8
    EXPECT_TRUE(movelist_contains(list, static_cast<Move>(castle)));

    auto before = std::make_unique<Board>(*board);
    UndoRecord undo;
    make_move(*board, castle, undo);
    EXPECT_EQ(board->square[c1], WhiteKing);
    EXPECT_EQ(board->square[d1], WhiteRook);
    EXPECT_EQ(board->square[a1], Empty);
    EXPECT_EQ(board->square[b1], Empty);
    EXPECT_EQ(board->castle_flags, 0);
    EXPECT_TRUE(test::board_matches_recount(*board));
    unmake_move(*board, castle, undo);
    EXPECT_TRUE(same_board(*board, *before));

    // A king's or a rook's step from the record's squares gives the right up.
    for (const char* step : {"b1b2", "a1a2"}) {
        auto stepped = board_with_record("3k4/8/8/8/8/8/8/RK6 w - - 0 1");
        make_move(*stepped, move_from_string(step, *stepped), undo);
        EXPECT_EQ(stepped->castle_flags, 0) << step;
        EXPECT_TRUE(test::board_matches_recount(*stepped)) << step;
    }

    // c1 attacked (a rook on c8) or d1 occupied (a knight) stops the castling.
    for (const char* fen : {"2rk4/8/8/8/8/8/8/RK6 w - - 0 1", "3k4/8/8/8/8/8/8/RK1N4 w - - 0 1"}) {
        auto closed = board_with_record(fen);
        list.size = 0;
        gen_castles(list, *closed);
        EXPECT_EQ(list.size, 0) << fen;
        EXPECT_FALSE(move_is_plausible(castle, *closed)) << fen;
    }
}

}  // namespace
}  // namespace veskar::movegen_test
