// Loading a tablebase path and what the search is given from it: paths that hold no table
// load nothing (in a build without Fathom, no path loads anything and the answer says
// why), the test tables are found with their counts and can be dropped again, and the
// root ranking keeps exactly the moves of the best outcome.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"
#include "driver/startup.h"
#include "movegen/movegen.h"
#include "search/state.h"
#include "search/tablebase.h"
#include "settings/options.h"

namespace veskar {
namespace {

constexpr const char* Unsupported =
    "SyzygyPath: this build has no tablebase support (built without Fathom), no table used";

class TablebaseLoading : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_up_init(); }
    void TearDown() override { tablebase_load(""); }
};

// Paths without a table: nothing is loaded, and the problems say why (the empty path and
// "<empty>" drop the tables without a word).
TEST_F(TablebaseLoading, PathsWithoutTablesLoadNothing) {
    struct Case {
        std::string path;
        bool dropped;
        std::string problem;   // with Fathom; "" for none
    };
    const Case cases[] = {
        {"", true, ""},
        {"<empty>", true, ""},
        {VESKAR_DATA_DIR, false, std::string("SyzygyPath: ") + VESKAR_DATA_DIR + ": no table files"},
        {"/no/such/folder", false, "SyzygyPath: /no/such/folder: no such folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        const TablebaseLoad load = tablebase_load(c.path.c_str());
        EXPECT_EQ(load.dropped, c.dropped);
        EXPECT_EQ(load.unsupported, !VESKAR_TABLEBASES && !c.dropped);
        EXPECT_EQ(load.largest, 0);
        EXPECT_EQ(load.wdl_files + load.dtz_files, 0);
        const std::string problem = VESKAR_TABLEBASES || c.dropped ? c.problem : Unsupported;
        if (problem.empty()) {
            EXPECT_TRUE(load.problems.empty());
        } else {
            ASSERT_EQ(load.problems.size(), 1u);
            EXPECT_EQ(load.problems[0], problem);
        }
        EXPECT_EQ(tablebase_largest(), 0);
    }
}

// The test tables: found with their counts, then dropped; a build without Fathom says
// that it uses none.
TEST_F(TablebaseLoading, TheTestTablesAreFoundAndCanBeDropped) {
    const TablebaseLoad load = tablebase_load(VESKAR_DATA_DIR "/syzygy");
    EXPECT_FALSE(load.dropped);
#if VESKAR_TABLEBASES
    EXPECT_FALSE(load.unsupported);
    EXPECT_EQ(load.wdl_files, 5);
    EXPECT_EQ(load.dtz_files, 4);
    EXPECT_EQ(load.largest, 4);
    EXPECT_EQ(load.problems, std::vector<std::string>{});
    EXPECT_EQ(tablebase_largest(), 4);
#else
    EXPECT_TRUE(load.unsupported);
    EXPECT_EQ(load.wdl_files + load.dtz_files, 0);
    EXPECT_EQ(load.largest, 0);
    EXPECT_EQ(load.problems, std::vector<std::string>{Unsupported});
    EXPECT_EQ(tablebase_largest(), 0);
#endif
    EXPECT_TRUE(tablebase_load("<empty>").dropped);
    EXPECT_EQ(tablebase_largest(), 0);
}

#if VESKAR_TABLEBASES

// The root ranking: the moves kept are those of the best outcome (a win, the draw, the
// longest defence), the fifty-move counter counted; the sets were read from the same
// tables with independent probers.
TEST_F(TablebaseLoading, TheRootKeepsTheMovesOfTheBestOutcome) {
    struct Case {
        const char* what;
        const char* fen;
        std::set<std::string> kept;
        TablebaseOutcome outcome;
    };
    const Case cases[] = {
        {"KPvK won: the king steps that keep the opposition", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", {"e6d6", "e6f6"},
         TablebaseOutcome::Win},
        {"KPvK drawn", "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", {"e1d1", "e1f1"}, TablebaseOutcome::Draw},
        {"KRvK lost: defended longest", "8/8/8/4k3/8/8/8/4K2R b - - 0 1",
         {"e5f6", "e5e6", "e5d6", "e5f5", "e5d5", "e5f4", "e5e4"}, TablebaseOutcome::Loss},
        {"KRvK won at a counter of 90: cursed, a draw", "8/8/8/4k3/8/8/8/4K2R w - - 90 1", {"e1d2", "e1f2", "h1h5"},
         TablebaseOutcome::Draw},
        {"KRvK won near the limit: the least distance to zeroing", "R7/8/8/8/4k3/8/8/3K4 w - - 69 1", {"a8a5"},
         TablebaseOutcome::Win},
        {"KPvKP: the en passant capture is one of the wins", "8/8/8/8/2pP4/8/8/K1k5 b - d3 0 1",
         {"c1d1", "c1d2", "c4d3", "c4c3"}, TablebaseOutcome::Win},
        {"Five men: not in the tables", "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", {}, TablebaseOutcome::NotInTables},
    };
    ASSERT_EQ(tablebase_load(VESKAR_DATA_DIR "/syzygy").largest, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Board& board = search_threads[0].state.board;
        board_from_fen(board, c.fen);
        MoveList list;
        gen_legal_moves(list, board);
        const int before = list.size;
        const TablebaseSearch search = tablebase_search_start(list, board, search_threads[0]);
        EXPECT_TRUE(search.active);
        EXPECT_EQ(search.root, c.outcome);
        std::set<std::string> kept;
        for (int i = 0; i < list.size; ++i) {
            char text[MoveTextSize];
            ASSERT_TRUE(move_to_string(list.move[i], text, sizeof text));
            kept.insert(text);
        }
        if (c.outcome == TablebaseOutcome::NotInTables) {
            EXPECT_EQ(list.size, before);
        } else {
            EXPECT_EQ(kept, c.kept);
        }
    }
}
#endif

}  // namespace
}  // namespace veskar
