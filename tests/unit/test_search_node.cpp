// The nodes of the search: what ends a node at once (mate-distance window, height
// limit, table entries at non-PV nodes), mates and stalemates, the extension rule and
// its out-of-check marks, the nodes told they are out of check, the quiescence search's
// own exits, lines at the height limit, and the reading of the pruning options.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "board/make_move.h"
#include "driver/go.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/node.h"
#include "search/pruning.h"
#include "search/state.h"
#include "search/tt.h"
#include "search_fixture.h"

namespace veskar {
namespace {

using test::board_of;
using test::thread_on;

class SearchNode : public test::SearchFixture {
protected:
    static std::int64_t nodes() { return search_threads[0].state.stats.nodes; }
    Move line[LineCapacity];
};

TEST_F(SearchNode, MatedAndStalematedSidesScoreAtTheirHeight) {
    auto mated = board_of("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search_node(thread_on(*mated), -30000, 30000, 3, 5, line, PvNode, NoCaptureExtended), 5 - ScoreMate);
    EXPECT_EQ(line[0], NoMove);
    // When being mated here is already at least beta, the window step answers at once.
    search_threads[0].state.stats.nodes = 0;
    EXPECT_EQ(search_node(thread_on(*mated), -29999, 5 - ScoreMate, 3, 5, line, CutNode, NoCaptureExtended),
              5 - ScoreMate);
    EXPECT_EQ(nodes(), 1);
    auto stalemate = board_of("7k/5Q2/5K2/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search_node(thread_on(*stalemate), -30000, 30000, 3, 4, line, PvNode, NoCaptureExtended), 0);
}

TEST_F(SearchNode, WindowBeyondTheNearestMateReturnsAtOnce) {
    auto board = board_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (int height : {1, 7, 40}) {
        SCOPED_TRACE(height);
        search_threads[0].state.stats.nodes = 0;
        EXPECT_EQ(search_node(thread_on(*board), 29999 - height, 30000, 4, height, line, AllNode, NoCaptureExtended),
                  29999 - height);
        EXPECT_EQ(nodes(), 1);
    }
}

TEST_F(SearchNode, HeightLimitReturnsTheEvaluationAndShortLines) {
    auto board = board_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int e = evaluate(*board, -30000, 30000, test::eval_caches());
    EXPECT_EQ(search_node(thread_on(*board), -30000, 30000, 5, 255, line, PvNode, NoCaptureExtended), e);
    EXPECT_EQ(line[0], NoMove);
    // At height 254 the children stand at the limit: the line is one move long.
    search_node(thread_on(*board), -30000, 30000, 1, 254, line, PvNode, NoCaptureExtended);
    EXPECT_NE(line[0], NoMove);
    EXPECT_EQ(line[1], NoMove);
}

TEST_F(SearchNode, TableEntriesEndOnlyNonPvNodes) {
    auto board = board_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    tt_store(board->key, NoMove, 20, BoundExact, 123);
    EXPECT_EQ(search_node(thread_on(*board), 0, 1, 4, 2, line, CutNode, NoCaptureExtended), 123);
    EXPECT_EQ(nodes(), 1);
    search_threads[0].state.stats.nodes = 0;
    search_node(thread_on(*board), -30000, 30000, 2, 2, line, PvNode, NoCaptureExtended);
    EXPECT_GT(nodes(), 1);   // an exact entry of greater depth does not end a PV node
}

TEST_F(SearchNode, MateBoundsAreTrustedWhateverTheirDepth) {
    auto board = board_of("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    // A node that ends returns the stored mate score read back at its height, 3: the
    // score moves 3 points toward zero.
    struct Case { int flags; int stored; int alpha; bool ends; int value; };
    const Case cases[] = {
        {BoundUpper, -29950, -100, true, -29947},   // upper bound, mated: ends a node below it
        {BoundLower, 29950, 100, true, 29947},      // lower bound, mating: ends a node above it
        {BoundUpper, 29950, 100, false, 0},         // an upper bound of a mating score says nothing here
        {BoundLower, -500, -600, false, 0},         // an ordinary shallow bound is not used
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        tt_clear();
        tt_new_search();
        tt_store(board->key, NoMove, 1, c.flags, c.stored);
        search_threads[0].state.stats.nodes = 0;
        const int v = search_node(thread_on(*board), c.alpha, c.alpha + 1, 6, 3, line, CutNode, NoCaptureExtended);
        if (c.ends) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(nodes(), 1);
        } else {
            EXPECT_GT(nodes(), 1);
        }
    }
}

TEST_F(SearchNode, MateInOneIsFoundWithItsLine) {
    auto board = board_of("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
    EXPECT_EQ(search_node(thread_on(*board), -30000, 30000, 2, 0, line, PvNode, NoCaptureExtended), ScoreMate - 1);
    EXPECT_EQ(line[0], move_from_string("d1d8", *board));
    EXPECT_EQ(line[1], NoMove);
}

TEST_F(SearchNode, ExtensionRuleByNodeKind) {
    struct Case {
        const char* fen;
        const char* move;
        bool pv;
        bool single_reply;
        bool parent_extended_capture;
        int depth;
        bool capture_extended;
    };
    const Case cases[] = {
        // A quiet check: always extended on the PV, elsewhere when it loses no material.
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", true, false, false, 5, false},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", false, false, false, 5, false},
        // A queen check onto a square the king guards loses the queen: not extended off the PV.
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", false, false, false, 4, false},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d7", true, false, false, 5, false},
        // A capture on the PV that keeps the material: extended once, flagged for the child.
        {"4k3/8/8/3p4/8/8/8/3RK2R w - - 0 1", "d1d5", true, false, false, 5, true},
        {"4k3/8/8/3p4/8/8/8/3RK2R w - - 0 1", "d1d5", true, false, true, 4, false},
        {"4k3/8/8/3p4/8/8/8/3RK2R w - - 0 1", "d1d5", false, false, false, 4, false},
        // A capture leaving only kings and pawns (piece counts 3 and 2 before it).
        {"4k3/8/8/3n4/8/8/P7/3RK1B1 w - - 0 1", "d1d5", true, false, true, 5, false},
        // A pawn that becomes passed; the single reply to a check.
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", true, false, false, 5, false},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2a4", false, false, false, 4, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", false, true, false, 5, false},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1e2", true, false, false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        auto board = board_of(c.fen);
        const ChildDepth next = next_depth(5, move_from_string(c.move, *board), *board, c.single_reply,
                                           c.pv, c.parent_extended_capture);
        EXPECT_EQ(next.depth, c.depth);
        EXPECT_EQ(next.capture_extended, c.capture_extended);
    }
}

// The extension rule also tells whether the move gives check: a child it marks no_check is
// never in check, and off the PV (without a single reply) it marks every child out of check.
TEST_F(SearchNode, ExtensionRuleMarksChildrenOutOfCheck) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/8/4B3/4R1K1 w - - 0 1",       // discovered checks by the bishop
        "8/8/8/k2pP2R/8/8/8/4K3 w - d6 0 1",       // en passant opens the rook's rank
        "5k2/8/8/8/8/8/8/4K2R w K - 0 1",          // castling checks with the rook
        "3k4/P7/8/8/8/8/8/4K3 w - - 0 1",          // promotions, one of them with check
        "8/8/3k4/8/4P3/8/5N2/4K3 w - - 0 1",       // pawn and knight checks
        "4k3/8/8/3n4/8/8/P7/3RK1B1 w - - 0 1",     // a capture leaving kings and pawns
        "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3",
    };
    for (const char* fen : fens) {
        auto board = board_of(fen);
        MoveList list;
        gen_legal_moves(list, *board);
        ASSERT_GT(list.size, 0);
        for (int i = 0; i < list.size; i++) {
            const int m = list.move[i];
            char text[MoveTextSize];
            move_to_string(m, text, sizeof text, *board);
            SCOPED_TRACE(std::string(fen) + " " + text);
            UndoRecord undo;
            make_move(*board, m, undo);
            const bool child_in_check = board_in_check(*board);
            unmake_move(*board, m, undo);
            for (const bool pv : {false, true}) {
                const ChildDepth next = next_depth(5, m, *board, OtherReplies, pv, NoCaptureExtended);
                if (pv) EXPECT_FALSE(next.no_check && child_in_check);
                else EXPECT_EQ(next.no_check, !child_in_check);
                EXPECT_FALSE(next_depth(5, m, *board, true, pv, NoCaptureExtended).no_check);
            }
        }
    }
}

// Told that the side to move is not in check, the nodes skip the check test only: the
// same score, line and node count as when they find out for themselves.
TEST_F(SearchNode, OutOfCheckHintChangesNothing) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/3r4/8/8/8/3R3K b - - 0 1",
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "7k/5Q2/5K2/8/8/8/8/8 b - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        auto board = board_of(fen);
        ASSERT_FALSE(board_in_check(*board));
        struct Run {
            int score;
            std::int64_t nodes;
            Move first;
        };
        auto run = [&](bool quiesce, bool no_check) {
            tt_clear();
            tt_new_search();
            history_clear(search_threads[0]);
            search_threads[0].state.stats.nodes = 0;
            const int v = quiesce ? search_quiesce(thread_on(*board), -30000, 30000, 0, 1, line, 0, no_check)
                                  : search_node(thread_on(*board), -30000, 30000, 3, 0, line, PvNode, false,
                                                no_check);
            return Run{v, nodes(), line[0]};
        };
        for (const bool quiesce : {false, true}) {
            const Run found = run(quiesce, false);
            const Run told = run(quiesce, true);
            EXPECT_EQ(told.score, found.score);
            EXPECT_EQ(told.nodes, found.nodes);
            EXPECT_EQ(told.first, found.first);
        }
    }
}

TEST_F(SearchNode, QuiescenceExits) {
    // In check without an evasion: mated at this height.
    auto mated = board_of("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search_quiesce(thread_on(*mated), -30000, 30000, 0, 6, line, 0), 6 - ScoreMate);
    // A bare king in the corner with every step covered: stalemate, whatever the material.
    auto cornered = board_of("7k/5Q2/5K2/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(search_quiesce(thread_on(*cornered), -30000, 30000, 0, 2, line, 0), 0);
    // Stand pat at or above beta returns the evaluation itself.
    auto quiet = board_of("4k3/8/8/8/8/8/4P3/3QK3 w - - 0 1");
    const int e = evaluate(*quiet, -1000, -999, test::eval_caches());
    ASSERT_GE(e, -999);
    EXPECT_EQ(search_quiesce(thread_on(*quiet), -1000, -999, 0, 2, line, 0), e);
    EXPECT_EQ(line[0], NoMove);
}

TEST_F(SearchNode, QuiescenceWinsHangingMaterialOnlyByCaptures) {
    // Black to move can take the rook; the quiescence score reflects the win.
    auto board = board_of("4k3/8/8/3r4/8/8/8/3R3K b - - 0 1");
    const int stand_pat = evaluate(*board, -30000, 30000, test::eval_caches());
    const int v = search_quiesce(thread_on(*board), -30000, 30000, 0, 1, line, 0);
    EXPECT_GT(v, stand_pat + 300);
    EXPECT_EQ(line[0], move_from_string("d5d1", *board));
}

TEST(PruningOptions, ComboTextsAndThresholds) {
    start_up_init();
    struct Case {
        const char* null_text;
        const char* verify_text;
        bool null_enabled, null_fail_high, verify_enabled, verify_endgame;
    };
    const Case cases[] = {
        {"Always", "Always", true, false, true, false},
        {"fail high", "ENDGAME", true, true, true, true},
        {"never", "Never", false, false, false, false},
        {"sometimes", "rarely", true, true, true, true},   // unknown texts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.null_text);
        option_set("NullMove Pruning", c.null_text);
        option_set("Verification Search", c.verify_text);
        pruning_config_read();
        EXPECT_EQ(pruning_config.null_enabled, c.null_enabled);
        EXPECT_EQ(pruning_config.null_fail_high, c.null_fail_high);
        EXPECT_EQ(pruning_config.verify_enabled, c.verify_enabled);
        EXPECT_EQ(pruning_config.verify_endgame, c.verify_endgame);
    }
    option_set("History Threshold", "70");
    option_set("Vesk History Threshold", "1");
    pruning_config_read();
    EXPECT_EQ(pruning_config.history_threshold, 11469);   // 70 percent of HistoryRatioOne, rounded
    EXPECT_EQ(pruning_config.extended_history_threshold, 164);
    options_init();
    pruning_config_read();
    EXPECT_EQ(pruning_config.null_reduction, 3);
    EXPECT_EQ(pruning_config.verify_reduction, 5);
    EXPECT_EQ(futility_margin_at(1), 100);
    EXPECT_EQ(futility_margin_at(2), 200);
    EXPECT_EQ(futility_margin_at(3), 300);
    EXPECT_EQ(futility_margin_at(5), 300);
}

}  // namespace
}  // namespace veskar
