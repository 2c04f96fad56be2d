// Check evasions: the exact lists (king moves, pawn captures of the checker, en
// passant, piece captures, interpositions from the king outwards) in both forms, the
// excluded step away from a sliding checker, double check, pinned blockers, and the
// en-passant captures that only playing them can judge.
#include "board/attack.h"
#include "test_movegen_util.h"

namespace veskar::movegen_test {
namespace {

class Evasions : public MovegenTest {};

struct Lists {
    std::string pseudo;
    std::string legal;
};

Lists evasion_lists(Board& board) {
    CheckerList checkers;
    compute_checkers(checkers, board);
    EXPECT_GT(checkers.count, 0);
    MoveList list;
    Lists lists;
    gen_evasions(list, board, checkers, EvasionsPseudoLegal, EvasionsAll);
    lists.pseudo = list_text(list);
    gen_evasions(list, board, checkers, EvasionsLegal, EvasionsAll);
    lists.legal = list_text(list);
    return lists;
}

TEST_F(Evasions, ExactListsInBothForms) {
    struct Case {
        const char* fen;
        const char* pseudo;
        const char* legal;
    };
    const Case cases[] = {
        // Rook and knight give double check: only king moves, although the bishop could
        // take the knight. e1e2 stays on the rook's file, f2 is the knight's.
        {"4r2k/8/8/1B6/8/3n4/8/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2", "e1d1 e1f1 e1d2"},
        // Rook on e8: e4e3 (straight away) never, e4e5 (attacked) only pseudo-legally.
        {"4r2k/8/8/8/4K3/8/8/8 w - - 0 1", "e4d3 e4f3 e4d4 e4f4 e4d5 e4e5 e4f5", "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5"},
        // The checking pawn that has just advanced two ranks is taken en passant.
        {"4k3/8/8/3pP3/4K3/8/8/8 w - d6 0 1", "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 e5d6",
         "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 e5d6"},
        // Knight check: the pawn capture comes before the piece capture, no blocks.
        {"k7/3R4/8/8/8/3n4/2P5/4K3 w - - 0 1", "e1d1 e1f1 e1d2 e1e2 e1f2 c2d3 d7d3",
         "e1d1 e1f1 e1d2 e1e2 c2d3 d7d3"},
        // Rook on a4 checks along the rank: the double push d2-d4 blocks; the knight
        // on g5, pinned by the bishop on e7, blocks only in the pseudo-legal form.
        {"7k/4b3/8/6N1/r6K/8/3P4/8 w - - 0 1", "h4g3 h4h3 h4g4 h4h5 g5e4 d2d4", "h4g3 h4h3 h4h5 d2d4"},
        // Blocks square by square from the king outwards, pawns before pieces; a pawn
        // block on the last rank comes as four promotions.
        {"r3K3/3P4/8/8/8/8/2R5/k7 w - - 0 1",
         "e8e7 e8f7 e8d8 d7d8q d7d8n d7d8r d7d8b c2c8",
         "e8e7 e8f7 d7d8q d7d8n d7d8r d7d8b c2c8"},
        // A capture of the checker onto the last rank promotes.
        {"1r2K3/P7/8/8/8/8/8/k7 w - - 0 1", "e8d7 e8e7 e8f7 e8d8 a7b8q a7b8n a7b8r a7b8b",
         "e8d7 e8e7 e8f7 a7b8q a7b8n a7b8r a7b8b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        const Lists lists = evasion_lists(*board);
        EXPECT_EQ(lists.pseudo, c.pseudo);
        EXPECT_EQ(lists.legal, c.legal);
        MoveList legal;
        gen_legal_moves(legal, *board);
        EXPECT_EQ(list_text(legal), c.legal);
    }
}

TEST_F(Evasions, EnPassantIsJudgedByPlayingIt) {
    // Taking the checking pawn en passant would uncover the bishop on a7.
    auto board = board_of("7k/b7/8/1Pp5/3K4/8/8/8 w - c6 0 1");
    const int capture = move_from_string("b5c6", *board);
    ASSERT_EQ(move_kind(capture), KindEnPassant);
    Lists lists = evasion_lists(*board);
    EXPECT_NE(lists.pseudo.find("b5c6"), std::string::npos);
    EXPECT_EQ(lists.legal.find("b5c6"), std::string::npos);
    EXPECT_FALSE(move_keeps_king_safe(capture, *board));

    // The en-passant capture lands on d3, between the king on b5 and the queen on f1.
    board = board_of("8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3 0 1");
    lists = evasion_lists(*board);
    EXPECT_NE(lists.pseudo.find("e4d3"), std::string::npos);
    EXPECT_NE(lists.legal.find("e4d3"), std::string::npos);
    CheckerList checkers;
    compute_checkers(checkers, *board);
    MoveList list;
    gen_evasions(list, *board, checkers, EvasionsLegal, EvasionsAll);
    EXPECT_EQ(list_text(list), "b5a4 b5b4 b5a5 b5b6 b5c6 e4d3");

    // Here the en-passant capture is the only legal evasion.
    board = board_of("8/8/k1N5/8/3Pp3/8/8/1R3Q1K b - d3 0 1");
    compute_checkers(checkers, *board);
    ASSERT_EQ(checkers.count, 1);
    gen_evasions(list, *board, checkers, EvasionsLegal, EvasionsAll);
    EXPECT_EQ(list_text(list), "e4d3");
    EXPECT_TRUE(has_legal_evasion(*board, checkers));
    EXPECT_FALSE(board_is_checkmate(*board));
}

std::vector<std::string> en_passant_texts(const MoveList& list) {
    std::vector<std::string> texts;
    for (int n = 0; n < list.size; ++n) {
        if (move_kind(list.move[n]) == KindEnPassant) texts.push_back(move_text(list.move[n]));
    }
    return texts;
}

TEST_F(Evasions, AfterADoubleStepEnPassantFollowsThePlainRule) {
    // In a position reached by a double step, en passant evades only by taking the
    // checking pawn; the pseudo-legal form lists every capturer, the legal form the
    // unpinned ones.
    struct Case {
        const char* fen;
        const char* double_step;
        std::vector<std::string> pseudo;
        std::vector<std::string> legal;
    };
    const Case cases[] = {
        {"4k3/3p4/8/4P3/4K3/8/8/8 b - - 0 1", "d7d5", {"e5d6"}, {"e5d6"}},
        // The pawn on e5 is pinned by the rook on e8.
        {"4r2k/3p4/8/2P1P3/4K3/8/8/8 b - - 0 1", "d7d5", {"e5d6", "c5d6"}, {"c5d6"}},
        // The double step uncovers the bishop on d8: taking the pawn does not help.
        {"3bk3/4p3/8/3P2K1/8/8/8/8 b - - 0 1", "e7e5", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        UndoRecord undo;
        make_move(*board, move_from_string(c.double_step, *board), undo);
        ASSERT_NE(board->ep_square, 0);
        CheckerList checkers;
        compute_checkers(checkers, *board);
        ASSERT_EQ(checkers.count, 1);
        MoveList list;
        gen_evasions(list, *board, checkers, EvasionsPseudoLegal, EvasionsAll);
        EXPECT_EQ(en_passant_texts(list), c.pseudo);
        gen_evasions(list, *board, checkers, EvasionsLegal, EvasionsAll);
        EXPECT_EQ(en_passant_texts(list), c.legal);
    }
}

TEST_F(Evasions, StopFormAnswersWhetherAnyLegalEvasionExists) {
    struct Case {
        const char* fen;
        bool has_evasion;
    };
    const Case cases[] = {
        {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", false},                                  // back rank
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", false},      // fool's mate
        {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", false},                                   // smothered
        {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 0 1", true},                                   // h7 is free
        {"4r2k/8/8/8/4K3/8/8/8 w - - 0 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        auto board = board_of(c.fen);
        CheckerList checkers;
        compute_checkers(checkers, *board);
        ASSERT_GT(checkers.count, 0);
        MoveList list;
        EXPECT_EQ(gen_evasions(list, *board, checkers, EvasionsLegal, EvasionsFirstOnly), c.has_evasion);
        EXPECT_EQ(list.size, 0);  // the stop form lists nothing
        EXPECT_EQ(has_legal_evasion(*board, checkers), c.has_evasion);
        EXPECT_EQ(board_is_checkmate(*board), !c.has_evasion);
    }
}

}  // namespace
}  // namespace veskar::movegen_test
