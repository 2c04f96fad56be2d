// The root search: exact values for every move at depth 1, the best move first and
// failed-low moves at -30000 from depth 2 on, the recorded line, the multi-PV skip of
// moves that head earlier lines, and an empty list.
#include <gtest/gtest.h>

#include <climits>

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

using test::thread_on;

// Each test calls prepare() first and then search_root() one or more times on the same list, so
// the order and values left by one call are what the next one starts from. The results are read
// from two places, the list itself and the line records of search_threads[0].
class RootSearch : public test::SearchFixture {
protected:
    // search_threads outlives a single test, so the line index and the first two recorded moves
    // are reset here, after the base set-up. The empty-list test relies on this NoMove.
    void SetUp() override {
        SearchFixture::SetUp();
        search_threads[0].state.line_index = 0;
        search_threads[0].lines[0].move = NoMove;
        search_threads[0].lines[1].move = NoMove;
    }
    // The order matters: the moves are generated from the new board, and search_prepare then works
    // on that filled list.
    void prepare(const char* fen) {
        board = test::board_of(fen);
        gen_legal_moves(list, *board);
        search_prepare(list, *board, search_threads[0]);
    }
    std::unique_ptr<Board> board;
    MoveList list;
};

TEST_F(RootSearch, DepthOneGivesEveryMoveAnExactSortedValue) {
    prepare("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    const int best = search_root(list, 1, true, thread_on(*board));
    ASSERT_GT(list.size, 1);
    EXPECT_EQ(best, list.value[0]);
    EXPECT_EQ(search_threads[0].lines[0].move, list.move[0]);
    EXPECT_EQ(search_threads[0].lines[0].score, best);
    EXPECT_EQ(search_threads[0].lines[0].depth, 1);
    EXPECT_EQ(search_threads[0].lines[0].bound, BoundExact);
    EXPECT_EQ(search_threads[0].lines[0].moves[0], list.move[0]);
    for (int i = 0; i < list.size; i++) {
        EXPECT_GT(list.value[i], -30000) << i;
        if (i > 0) {
            // Equal neighbours pass, since moves may share a score.
            EXPECT_LE(list.value[i], list.value[i - 1]) << i;
        }
    }
}

TEST_F(RootSearch, LaterDepthsPutTheBestFirstAndFailedLowMovesAtTheBottom) {
    prepare("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    // The depth 1 pass comes first, so the depth 3 search starts from a list that already has
    // values and an order.
    search_root(list, 1, true, thread_on(*board));
    const int best = search_root(list, 3, false, thread_on(*board));
    EXPECT_EQ(list.move[0], search_threads[0].lines[0].move);
    EXPECT_EQ(list.value[0], best);
    EXPECT_EQ(search_threads[0].lines[0].depth, 3);
    int failed_low = 0;
    // Index 0 holds the best move, checked above, so the count of failed-low moves starts at 1.
    for (int i = 1; i < list.size; i++) {
        if (list.value[i] == -30000) {
            failed_low++;
        } else {
            EXPECT_LE(list.value[i], best) << i;
        }
    }
    EXPECT_GT(failed_low, 0);
    // The board comes back as it went in.
    Board fresh;
    board_from_fen(fresh, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
    // Only the keys are compared, so this covers what the key encodes and not every field of the
    // board.
    EXPECT_EQ(board->key, fresh.key);
}

TEST_F(RootSearch, SecondLineLeavesOutTheFirstLinesMove) {
    prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (int depth = 1; depth <= 3; depth++) {
        for (int line = 0; line < 2; line++) {
            search_threads[0].state.line_index = line;
            search_root(list, depth, depth == 1, thread_on(*board));
        }
        SCOPED_TRACE(depth);
        EXPECT_NE(search_threads[0].lines[1].move, search_threads[0].lines[0].move);
        EXPECT_LE(search_threads[0].lines[1].score, search_threads[0].lines[0].score);
        // After the last line the list is ordered by line.
        EXPECT_EQ(list.move[0], search_threads[0].lines[0].move);
        EXPECT_EQ(list.move[1], search_threads[0].lines[1].move);
    }
}

TEST_F(RootSearch, EmptyListReturnsNoneAndRecordsNothing) {
    prepare("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");   // stalemate
    ASSERT_EQ(list.size, 0);
    EXPECT_EQ(search_root(list, 1, true, thread_on(*board)), ScoreNone);
    // SetUp stored this NoMove, so a move recorded by the search would show here.
    EXPECT_EQ(search_threads[0].lines[0].move, NoMove);
}

}  // namespace
}  // namespace veskar
