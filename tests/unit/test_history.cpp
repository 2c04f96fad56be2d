// Killers and the two history tables: the killer shift, the depth-squared ordering
// bonus with its whole-table halving, the cutoff ratio of the pruning history, and
// which moves the tables ignore.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/move.h"
#include "board_check.h"
#include "search/history.h"
#include "search/pruning.h"

namespace veskar {
namespace {

class HistoryTables : public ::testing::Test {
protected:
    void SetUp() override {
        test::board_test_init();
        board_from_fen(board, "r3k3/8/8/3p4/4P3/8/8/R3K1N1 w Qq - 0 1");
        history_clear(thread);
    }
    Move move(const char* text) const { return move_from_string(text, board); }
    Move killer(int height, int slot) const { return thread.killers.killer[height][slot]; }
    int order(const char* text) const { return thread.order_history[history_index(move(text), board)]; }

    Board board;
    SearchThread& thread = search_threads[3];
};

TEST_F(HistoryTables, ClearLeavesNeutralTables) {
    thread.killers.killer[7][0] = move("g1f3");
    thread.order_history[5] = 99;
    thread.prune_history[5] = PruneCounter{40, 2};
    history_clear(thread);
    for (int h = 0; h < 256; h++) {
        EXPECT_EQ(killer(h, 0), NoMove);
        EXPECT_EQ(killer(h, 1), NoMove);
    }
    for (int i = 0; i < HistorySize; i++) {
        EXPECT_EQ(thread.order_history[i], 0);
        EXPECT_EQ(thread.prune_history[i].tried, 1);
        EXPECT_EQ(thread.prune_history[i].hit, 1);
    }
    EXPECT_EQ(history_ratio(move("g1f3"), board, thread), HistoryRatioOne);
}

TEST_F(HistoryTables, KillersShiftOnlyForANewMove) {
    const Move a = move("g1f3"), b = move("e1f2"), c = move("a1a7");
    history_good_move(a, board, 2, 5, thread);
    history_good_move(a, board, 2, 5, thread);
    EXPECT_EQ(killer(5, 0), a);
    EXPECT_EQ(killer(5, 1), NoMove);   // the same move twice leaves killer2 alone
    history_good_move(b, board, 2, 5, thread);
    EXPECT_EQ(killer(5, 0), b);
    EXPECT_EQ(killer(5, 1), a);
    history_good_move(a, board, 2, 5, thread);   // from killer2 back to killer1
    EXPECT_EQ(killer(5, 0), a);
    EXPECT_EQ(killer(5, 1), b);
    history_good_move(c, board, 2, 5, thread);
    EXPECT_EQ(killer(5, 0), c);
    EXPECT_EQ(killer(5, 1), a);
    EXPECT_EQ(killer(4, 0), NoMove);   // other heights untouched
    // Castling is quiet for the tables.
    history_good_move(move("e1c1"), board, 3, 6, thread);
    EXPECT_EQ(killer(6, 0), move("e1c1"));
    EXPECT_EQ(order("e1c1"), 9);
}

TEST_F(HistoryTables, CapturesAndPromotionsChangeNothing) {
    const Move capture = move("e4d5");
    const Move rook_capture = move("a1a8");
    const Move quiet = move("g1f3");
    history_good_move(capture, board, 5, 2, thread);
    history_good_move(rook_capture, board, 5, 2, thread);
    history_prune_hit(capture, board, thread);
    history_prune_tried(rook_capture, board, thread);
    EXPECT_EQ(killer(2, 0), NoMove);
    for (int i = 0; i < HistorySize; i++) {
        EXPECT_EQ(thread.order_history[i], 0) << i;
        EXPECT_EQ(thread.prune_history[i].tried, 1) << i;
    }
    EXPECT_EQ(history_ratio(quiet, board, thread), HistoryRatioOne);
}

TEST_F(HistoryTables, OrderingBonusHalvesTheTableOnOverflow) {
    const Move m = move("g1f3");
    history_good_move(move("e1f2"), board, 1, 3, thread);   // an unrelated entry of 1
    history_good_move(move("a1b1"), board, 2, 3, thread);   // and one of 4
    for (int i = 1; i <= 4; i++) {
        history_good_move(m, board, 63, 3, thread);
        EXPECT_EQ(order("g1f3"), i * 63 * 63);
    }
    history_good_move(m, board, 63, 3, thread);   // 19845 > 16383: every entry halves
    EXPECT_EQ(order("g1f3"), (5 * 63 * 63 + 1) >> 1);
    EXPECT_EQ(order("e1f2"), 1);
    EXPECT_EQ(order("a1b1"), 2);
}

TEST_F(HistoryTables, CutoffRatioCountsTriesAndHits) {
    const Move m = move("g1f3");
    history_prune_tried(m, board, thread);   // tried 2, hit 1
    EXPECT_EQ(history_ratio(m, board, thread), HistoryRatioOne / 2);
    history_prune_tried(m, board, thread);   // 3 / 1
    EXPECT_EQ(history_ratio(m, board, thread), HistoryRatioOne / 3);
    history_prune_hit(m, board, thread);     // 4 / 2
    EXPECT_EQ(history_ratio(m, board, thread), HistoryRatioOne / 2);
    // Counters halve together once tried passes 16383, so the ratio stays put.
    for (int i = 0; i < 20000; i++) history_prune_tried(m, board, thread);
    const PruneCounter c = thread.prune_history[history_index(m, board)];
    EXPECT_LE(c.tried, 16383);
    EXPECT_LE(c.hit, c.tried);
    EXPECT_GE(c.hit, 1);
}

TEST_F(HistoryTables, PassedPawnMovesSeeOnlyPawnsAhead) {
    struct Case { const char* fen; const char* move; bool passed; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", true},
        {"4k3/3p4/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", false},   // enemy pawn on an adjacent file ahead
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e3", false},   // d4 is ahead of e3
        {"4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1", "e2e4", true},    // level with e4 is not ahead
        {"4k3/8/8/4P3/8/8/4P3/4K3 w - - 0 1", "e2e3", false},   // own pawn ahead on the file
        {"4k3/8/8/8/8/8/4P3/4K1N1 w - - 0 1", "g1f3", false},   // not a pawn
        {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", true},
        {"4k3/4p3/8/8/5P2/8/8/4K3 b - - 0 1", "e7e6", false},
        {"4k3/4p3/8/8/8/8/8/R3K3 b - - 0 1", "e7e6", true},
        {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1q", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b;
        board_from_fen(b, c.fen);
        EXPECT_EQ(is_passed_pawn_move(move_from_string(c.move, b), b), c.passed);
    }
}

}  // namespace
}  // namespace veskar
