// Test utilities for the search and its reports: the text a report printed as lines, a
// thread's clock set to a given elapsed time, and the fixture of the node and root tests
// (a 4 MB table, fresh histories, no periodic check).
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "eval_fixture.h"
#include "platform/platform.h"
#include "search/history.h"
#include "search/pruning.h"
#include "search/state.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar::test {

// The lines of captured output, each without its LF; a last line without one is dropped.
inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// A stopped timer of `thread` that reads as `seconds` of elapsed time.
inline void set_elapsed(int thread, double seconds) {
    Timer& timer = search_threads[thread].state.timer;
    timer_reset(timer);
    timer.elapsed_real = seconds;
}

// The search works on its thread's own board: a test's position is copied there first.
inline SearchThread& thread_on(const Board& board) {
    search_threads[0].state.board = board;
    return search_threads[0];
}

// Thread 0 ready to search a node: the evaluation initialised, a 4 MB table empty at a
// new search, its histories cleared, the pruning options read, its node count zero and
// no periodic check (it would read the test's standard input).
class SearchFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        eval_test_init();
        option_set("Hash", "4");
        tt_free();
        tt_alloc();
    }
    void SetUp() override {
        pruning_config_read();
        search_reset();
        tt_clear();
        tt_new_search();
        history_clear(search_threads[0]);
        search_threads[0].control.check_countdown = INT_MAX;
        search_threads[0].state.stats.nodes = 0;
    }
};

}  // namespace veskar::test
