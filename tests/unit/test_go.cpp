// The go command's limits, the time budget, the periodic check and the tests after each
// finished root line. Clocks are driven through stopped timers with a set elapsed time,
// and standard input is an empty pipe, so the checks see exactly the state a test sets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board/square.h"
#include "driver/go.h"
#include "driver/line_input.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "eval/score.h"
#include "search/state.h"
#include "settings/options.h"
#include "search_fixture.h"

namespace veskar {
namespace {

// Tolerance in seconds for the budget comparisons. It absorbs the rounding of quotients such as
// 56.0 / 30, yet is fine enough to tell 8.4915 / 30 = 0.28305 from 8.5 / 30 = 0.28333, the two
// sides of the ten-second boundary.
constexpr double Eps = 1e-4;

using test::set_elapsed;
using test::split_lines;

// The tests share the engine's global state: search_threads, search_limits, root_board,
// thread_count and the options. SetUp brings the parts they depend on to a known state before each
// test, while the replaced standard input lasts for the whole suite.
class GoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        start_up_init();
        // Standard input becomes an empty pipe: the main thread's check polls it.
        int fds[2];
        // A fatal assertion, because without a pipe the descriptors in fds would be meaningless
        // and the calls below would act on them.
        ASSERT_EQ(pipe(fds), 0);
        // The real standard input has to be duplicated before descriptor 0 is overwritten,
        // otherwise TearDownTestSuite could not bring it back.
        saved_stdin = dup(0);
        dup2(fds[0], 0);
        // Descriptor 0 now refers to the read end, so this second reference is not needed.
        close(fds[0]);
        // The write end stays open until the suite ends. If it were closed, a read from the empty
        // pipe would report end of file instead of just having no data. Tests also send commands
        // through it.
        input_writer = fds[1];
        // The input reader is reset after descriptor 0 has been switched, here and again in the
        // teardown, so that it starts afresh on the new source.
        command_input_reset();
    }
    static void TearDownTestSuite() {
        close(input_writer);
        dup2(saved_stdin, 0);
        close(saved_stdin);
        command_input_reset();
    }
    void SetUp() override {
        // parse_go lets these options override or stretch what the go line says, so a value left
        // by an earlier test would change the expected limits. Move Overhead is not restored here,
        // so a test that changes it must put it back itself.
        option_set("Search Depth", "0");
        option_set("Search Time", "0");
        option_set("Ponder", "false");
        // parse_go takes the side to move from this board, and the searchmoves strings are
        // resolved against it. Tests that set only the turn rely on the next SetUp to restore it.
        board_from_fen(root_board, StartFen);
        // The thread count must be set before the reset, which works on the running threads.
        thread_count = 1;
        search_reset();
        set_elapsed(0, 0.0);
    }
    // Several tests raise the count to between 2 and 4. It is lowered again here so that the
    // setting does not outlive the test.
    void TearDown() override { thread_count = 1; }

    // The flags of the main thread, index 0. The end-of-line tests, the research event and the
    // score drop test are all observed through them.
    static TimeFlags& flags() { return search_threads[0].root.flags; }
    static bool stop_requested() { return flags().stop_requested.load(); }

    static int saved_stdin;
    static int input_writer;
};
int GoTest::saved_stdin = -1;
int GoTest::input_writer = -1;

// ---- time budget ----

TEST(TimeBudget, FollowsTheClockValues) {
    // The budget depends only on its arguments, so this test needs neither the fixture nor a
    // board. Times are in seconds, and -1 for moves_to_go means that no count was given.
    struct Case {
        double time, increment;
        int moves_to_go;
        bool ponder;
        double overhead, normal, max;
    };
    constexpr double Overhead = 0.010;   // the option's default, 10 ms
    // The expected pool is the clock less 5 %, less the reserve, plus the increment for each
    // planned move after this one. With 60 s and 1 s increment that is 60 - 3 - 1 + 29 * 1 = 85,
    // so 85 / 30 is the target and half of 85 the hard limit. Below ten seconds, 1 s with 0.1 s
    // increment gives 1 - 0.05 - 0.1 + 29 * 0.1 = 3.75 for the target, while the hard limit is a
    // third of 0.85, without increments.
    const Case cases[] = {
        // From ten seconds on: a reserve of 5 % and one second, the long-game budget.
        {60.0, 0.0, -1, false, Overhead, 56.0 / 30, 28.0},         // one minute, 30 moves planned
        {60.0, 0.0, 1, false, Overhead, 56.0, 56.0},               // last move before the control
        {60.0, 0.0, 0, false, Overhead, 56.0 / 30, 28.0},          // movestogo 0 plans for 30
        {60.0, 0.0, 31, false, Overhead, 56.0 / 30, 28.0},         // beyond 30 plans for 30
        {10.0, 0.0, 5, false, Overhead, 8.5 / 5, 4.25},            // half the pool as the hard limit
        {10.0, 0.0, -1, false, Overhead, 8.5 / 30, 4.25},
        {60.0, 1.0, -1, false, Overhead, 85.0 / 30, 42.5},         // increments of the coming moves count
        {60.0, -5.0, -1, false, Overhead, 56.0 / 30, 28.0},        // a negative increment counts as none
        {60.0, 0.0, -1, true, Overhead, 56.0 / 30 * 1.25, 28.0},   // pondering spends a quarter more
        {60.0, 0.0, 1, true, Overhead, 56.0, 56.0},                // never more than the clock holds
        {60.0, 0.0, -1, false, 3.0, 54.0 / 30, 27.0},              // a larger overhead is the reserve
        // Below ten seconds: a tenth of the clock in reserve, a third of the rest at most.
        {9.99, 0.0, -1, false, Overhead, 8.4915 / 30, 8.4915 / 3},
        {1.0, 0.1, -1, false, Overhead, 3.75 / 30, 0.85 / 3},      // 1 s + 0.1 s: the increment is spent
        {0.3, 0.0, -1, false, Overhead, 0.255 / 30, 0.255 / 3},
        {0.1, 0.05, -1, false, Overhead, 0.085 / 3, 0.085 / 3},    // never past the hard limit
        {0.5, 2.0, 1, false, Overhead, 0.425 / 3, 0.425 / 3},
        {1.0, 0.0, -1, false, 0.5, 0.45 / 30, 0.45 / 3},           // the overhead above a tenth
        {0.0, 0.0, -1, false, Overhead, 0.0, 0.0},                 // an empty clock
        {0.005, 0.0, -1, false, Overhead, 0.0, 0.0},               // less than the overhead
    };
    for (const Case& c : cases) {
        // No row expects a negative value, so an output that the call failed to write shows up as
        // a mismatch.
        double normal = -1, max = -1;
        time_budget(c.time, c.increment, c.moves_to_go, c.ponder, c.overhead, normal, max);
        EXPECT_NEAR(normal, c.normal, Eps) << "time " << c.time << " inc " << c.increment << " mtg " << c.moves_to_go;
        EXPECT_NEAR(max, c.max, Eps) << "time " << c.time << " inc " << c.increment << " mtg " << c.moves_to_go;
    }
}

// ---- parse_go ----

struct LimitsCase {
    const char* line;
    int turn;
    // The two flags are independent of each other and of time_limited: "go infinite depth 4" sets
    // both, and "go ponder wtime 60000" is infinite and time limited at once.
    bool infinite, depth_limited;
    int depth_limit;
    bool time_limited;
    // Both are in seconds and are compared in every row. Where time_limited is false they must be
    // 0, so values left from the previous line would be noticed.
    double normal, max;
};

TEST_F(GoTest, ParseGoSetsTheLimits) {
    // A mate in n moves becomes a depth of 2n - 1 plies, so mate 3 gives 5, with 1 as the least.
    // For movetime the hard limit is the asked time less 10 ms, 0.5 - 0.01 = 0.49, and the target
    // is five times the asked time, 2.5, so the hard limit is reached first. With a 1 s clock the
    // clock's own hard limit, 0.85 / 3 = 0.283, is smaller than 0.49 and wins.
    const LimitsCase cases[] = {
        {"go wtime 60000", White, false, false, 0, true, 56.0 / 30, 28.0},
        {"go wtime 60000 movestogo 1", White, false, false, 0, true, 56.0, 56.0},
        {"go btime 1000", White, false, false, 0, true, 0, 0},        // no own clock: an empty one
        {"go wtime 60000 btime 1000", Black, false, false, 0, true, 0.85 / 30, 0.85 / 3},
        {"go wtime 60000 winc 1000 btime 5000 binc 0", White, false, false, 0, true, 85.0 / 30, 42.5},
        {"go wtime 0", White, false, false, 0, true, 0, 0},
        {"go wtime x", White, false, false, 0, true, 0, 0},           // no number reads as 0
        {"go wtime -50 btime 1000", White, false, false, 0, true, 0, 0},  // below empty is empty
        {"go btime -1 wtime 5000", Black, false, false, 0, true, 0, 0},
        {"go movetime 500", White, false, false, 0, true, 2.5, 0.49},   // less the overhead
        {"go wtime 60000 movetime 500", White, false, false, 0, true, 2.5, 0.49},
        {"go wtime 1000 movetime 500", White, false, false, 0, true, 2.5, 0.85 / 3},  // capped by the clock
        {"go movetime 5", White, false, false, 0, true, 0.025, 0.0},
        {"go depth 0", White, false, true, 1, false, 0, 0},            // as little as there is: 1
        {"go depth -1", White, false, true, 1, false, 0, 0},
        {"go depth 7", White, false, true, 7, false, 0, 0},
        {"go mate 3", White, false, true, 5, false, 0, 0},
        {"go mate 0", White, false, true, 1, false, 0, 0},
        {"go mate -1", White, false, true, 1, false, 0, 0},
        {"go movetime -5", White, false, false, 0, true, 0, 0},        // below zero is no time
        // A keyword that needs a number and ends the line is ignored.
        {"go movetime", White, false, false, 0, false, 0, 0},
        {"go depth", White, false, false, 0, false, 0, 0},
        {"go wtime 1000 btime", White, false, false, 0, true, 0.85 / 30, 0.85 / 3},
        {"go depth 2 binc", White, false, true, 2, false, 0, 0},
        {"go infinite mate", White, true, false, 0, false, 0, 0},
        {"go\tdepth\t3", White, false, true, 3, false, 0, 0},             // tabs separate too
        {"go mate 3 depth 2", White, false, true, 2, false, 0, 0},    // depth before mate
        {"go depth 3 depth 6", White, false, true, 6, false, 0, 0},   // the last value counts
        {"go   depth    4  ", White, false, true, 4, false, 0, 0},    // runs of blanks
        {"go infinite", White, true, false, 0, false, 0, 0},
        {"go infinite depth 4", White, true, true, 4, false, 0, 0},
        {"go ponder wtime 60000", White, true, false, 0, true, 56.0 / 30, 28.0},
        {"go nodes 1000", White, false, false, 0, false, 0, 0},
        {"go nodes 123456789012345 depth 2", White, false, true, 2, false, 0, 0},
        {"go searchmoves e2e4 d2d4 depth 3", White, false, true, 3, false, 0, 0},
        {"go Depth 3 INFINITE", White, false, false, 0, false, 0, 0}, // keywords are case-sensitive
    };
    for (const LimitsCase& c : cases) {
        // parse_go has no parameter for the side, so the turn has to be set before the call. It
        // decides whether wtime or btime is the own clock.
        root_board.turn = c.turn;
        parse_go(c.line);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(search_limits.infinite, c.infinite);
        EXPECT_EQ(search_limits.depth_limited, c.depth_limited);
        EXPECT_EQ(search_limits.depth_limit, c.depth_limit);
        EXPECT_EQ(search_limits.time_limited, c.time_limited);
        EXPECT_NEAR(search_limits.time_normal, c.normal, Eps);
        EXPECT_NEAR(search_limits.time_max, c.max, Eps);
    }
}

// node_limited is separate from the number because a limit of 0 is a real limit: "go nodes 0" and
// "go nodes -5" both give true with 0, while a bare "go nodes" gives false.
TEST_F(GoTest, ParseGoNodeLimitAndSearchMoves) {
    struct Case {
        const char* line;
        bool node_limited;
        long long node_limit;
        // The moves that must remain, in the order of the line. In the long row h2h4 is a legal
        // move, but it stands after "nodes 50" and so is no longer part of the list.
        std::vector<const char*> search_moves;
    };
    const Case cases[] = {
        {"go depth 3", false, 0, {}},
        {"go nodes 20000", true, 20000, {}},
        {"go nodes 0", true, 0, {}},
        {"go nodes -5", true, 0, {}},
        {"go nodes 123456789012345 depth 2", true, 123456789012345LL, {}},
        {"go searchmoves e2e4 d2d4 depth 3", false, 0, {"e2e4", "d2d4"}},
        // Illegal, malformed and repeated moves are skipped; a keyword ends the list.
        {"go searchmoves e2e5 g1f3 e9e9 g1f3 e2e4q xyz nodes 50 h2h4", true, 50, {"g1f3"}},
        {"go searchmoves", false, 0, {}},
        {"go nodes", false, 0, {}},                          // no number: ignored
        {"go depth 5 searchmoves e9e9", false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        parse_go(c.line);
        EXPECT_EQ(search_limits.node_limited, c.node_limited);
        EXPECT_EQ(search_limits.node_limit, c.node_limit);
        const MoveList& moves = search_limits.search_moves;
        // Fatal, because the loop below runs to moves.size and would read past the end of
        // c.search_moves if the parsed list were longer.
        ASSERT_EQ(moves.size, static_cast<int>(c.search_moves.size()));
        for (int i = 0; i < moves.size; ++i) EXPECT_EQ(moves.move[i], move_from_string(c.search_moves[i], root_board));
    }

    // Under a node limit the checks come often enough for every thread to stop near it.
    thread_count = 4;
    parse_go("go nodes 20000");
    // The interval is the node limit divided by 32 checks for each of the 4 threads: 20000 / 128 =
    // 156 in integer division. The thread count therefore has to be set before the line is parsed.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(search_threads[t].control.check_interval, 20000 / (32 * 4)) << t;
    parse_go("go nodes 100000000");
    // 100000000 / 128 = 781250 is cut to the usual 10000, so a large node limit does not make the
    // checks rarer than without one.
    EXPECT_EQ(search_threads[0].control.check_interval, 10000);
    parse_go("go nodes 3");
    // 3 / 128 is 0 in integer division and is raised to 1, so a check is due at every node.
    EXPECT_EQ(search_threads[0].control.check_interval, 1);
}

// Each block sets one option, parses lines that would give another result without it, and sets it
// back before the next block, so that the effects do not mix.
TEST_F(GoTest, OptionsOverrideTheGoLine) {
    option_set("Search Depth", "8");
    parse_go("go depth 3");
    EXPECT_TRUE(search_limits.depth_limited);
    EXPECT_EQ(search_limits.depth_limit, 8);
    parse_go("go mate 1");
    // Mate 1 alone would give depth 1. The option takes precedence over a depth derived from mate
    // as well as over a plain depth.
    EXPECT_EQ(search_limits.depth_limit, 8);
    option_set("Search Depth", "0");

    option_set("Search Time", "2");
    parse_go("go wtime 60000");
    EXPECT_TRUE(search_limits.time_limited);
    // The option is in whole seconds and is treated like movetime: 2 s less 10 ms is 1.99, and the
    // target is 5 * 2 = 10.
    EXPECT_NEAR(search_limits.time_max, 1.99, Eps);
    EXPECT_NEAR(search_limits.time_normal, 10.0, Eps);
    parse_go("go movetime 100");
    // The option replaces the line's movetime even though that is shorter: 100 ms alone would give
    // 0.09.
    EXPECT_NEAR(search_limits.time_max, 1.99, Eps);
    parse_go("go wtime 100 btime 100");   // never past what the clock allows
    EXPECT_NEAR(search_limits.time_max, 0.085 / 3, Eps);
    option_set("Search Time", "0");

    option_set("Move Overhead", "100");
    parse_go("go movetime 500");
    // The overhead option is in milliseconds, so 0.5 - 0.1 = 0.4.
    EXPECT_NEAR(search_limits.time_max, 0.4, Eps);
    parse_go("go wtime 60000");
    EXPECT_NEAR(search_limits.time_normal, 56.0 / 30, Eps);   // a second of reserve is more
    // SetUp does not touch this option, so leaving 100 here would change the time limits expected
    // by tests that run later.
    option_set("Move Overhead", "10");

    option_set("Ponder", "true");
    parse_go("go wtime 60000");
    // The extra quarter comes from the option, not from the keyword: in the limits table "go
    // ponder wtime 60000" still expects 56.0 / 30 while the option is off.
    EXPECT_NEAR(search_limits.time_normal, 56.0 / 30 * 1.25, Eps);
}

// clock_only holds when the clocks are the sole source of a limit. A depth, mate, nodes, movetime
// or infinite on the line clears it, and so does either option. The keyword ponder does not,
// although it sets infinite too.
TEST_F(GoTest, ParseGoTellsAGameOnTheClockFromAnAskedLimit) {
    struct Case {
        const char* line;
        const char* search_depth;   // the options Search Depth and Search Time
        const char* search_time;
        bool clock_only;
    };
    const Case cases[] = {
        {"go wtime 60000 btime 60000", "0", "0", true},
        {"go wtime 60000 winc 1000 btime 60000 binc 1000 movestogo 20", "0", "0", true},
        {"go btime 60000", "0", "0", true},                 // no own clock: an empty one
        {"go wtime -50", "0", "0", true},
        {"go ponder wtime 60000 btime 60000", "0", "0", true},
        {"go wtime 60000 btime 60000 depth 20", "0", "0", false},
        {"go wtime 60000 btime 60000 mate 3", "0", "0", false},
        {"go wtime 60000 btime 60000 nodes 500000", "0", "0", false},
        {"go wtime 60000 btime 60000 movetime 1000", "0", "0", false},
        {"go wtime 60000 btime 60000 infinite", "0", "0", false},
        {"go wtime 60000 btime 60000", "8", "0", false},
        {"go wtime 60000 btime 60000", "0", "2", false},
        {"go depth 20", "0", "0", false},
        {"go movetime 1000", "0", "0", false},
        {"go infinite", "0", "0", false},
        {"go", "0", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ", Search Depth " + c.search_depth + ", Search Time " + c.search_time);
        // The options are read while the line is parsed, so they must be set first. The values of
        // the last row are undone by the next SetUp.
        option_set("Search Depth", c.search_depth);
        option_set("Search Time", c.search_time);
        parse_go(c.line);
        EXPECT_EQ(search_limits.clock_only, c.clock_only);
    }
}

// The first line fills flags and numbers, and the bare "go" must bring both back. The numbers
// matter as well, because a stale depth_limit or time_max would otherwise sit behind a cleared
// flag.
TEST_F(GoTest, ParseGoStartsFromAClearedRecord) {
    parse_go("go infinite depth 5 movetime 100");
    parse_go("go");
    EXPECT_FALSE(search_limits.infinite);
    EXPECT_FALSE(search_limits.depth_limited);
    EXPECT_FALSE(search_limits.time_limited);
    EXPECT_EQ(search_limits.depth_limit, 0);
    EXPECT_EQ(search_limits.time_max, 0.0);
}

// ---- a new search after an old one ----

constexpr int ResetThreads = 3;

TimeFlags& main_time_flags() { return search_threads[0].root.flags; }

// A new search under a time limit, as parse_go sets one: 10 s normal, 50 s at most.
void start_timed_search(double elapsed) {
    search_limits.time_limited = true;
    search_limits.time_normal = 10.0;
    search_limits.time_max = 50.0;
    set_elapsed(0, elapsed);
}

// Whether a root line of depth 2, finished `elapsed` seconds into a timed search, ends it.
bool line_ends_timed_search(double elapsed) {
    start_timed_search(elapsed);
    return end_of_line_tests(2, 0);
}

// The main thread's check `elapsed` seconds into a timed search (its totals unprinted):
// whether it asks the search to end, and whether it aborts it.
bool check_ends_timed_search(double elapsed) {
    start_timed_search(elapsed);
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    ::testing::internal::GetCapturedStdout();
    return main_time_flags().stop_requested.load();
}
bool check_aborts_timed_search(double elapsed) {
    start_timed_search(elapsed);
    ::testing::internal::CaptureStdout();
    bool aborted = false;
    try {
        periodic_check(0);
    } catch (const SearchAborted&) {
        aborted = true;
    }
    ::testing::internal::GetCapturedStdout();
    return aborted;
}

// Whether every running thread's check lets the search go on.
bool every_check_goes_on() {
    for (int t = 0; t < ResetThreads; ++t) {
        try {
            periodic_check(t);
        } catch (const SearchAborted&) {
            return false;
        }
    }
    return true;
}

// A search leaves flags, counters and clocks behind. Each case leaves one such leftover
// on every running thread and probes how the next search would show it: the probe must
// see the leftover when nothing resets it, and find a fresh search after search_reset.
TEST_F(GoTest, ResetGivesEveryRunningThreadAFreshSearch) {
    struct Case {
        const char* what;
        void (*leave)(int thread);
        bool (*fresh)();
    };
    const Case cases[] = {
        {"a stop: the new search is aborted at its first check",
         [](int t) { search_threads[t].control.stop = true; },
         [] {
             search_threads[0].control.may_stop = true;   // past its first line
             return every_check_goes_on();
         }},
        {"a finished first line: the new search could be aborted before its own",
         [](int t) { search_threads[t].control.may_stop = true; },
         [] {
             main_time_flags().stop_requested = true;
             return every_check_goes_on();
         }},
        {"a stop request: the new search ends at its first line",
         [](int t) { search_threads[t].root.flags.stop_requested = true; },
         [] { return !line_ends_timed_search(1.0); }},
        {"an easy move: the new search ends at a fifth of its time",
         [](int t) { search_threads[t].root.flags.easy_move = true; },
         [] { return !line_ends_timed_search(2.5); }},
        {"a changed best move: a steady new search runs past 60 % of its time",
         [](int t) { search_threads[t].root.flags.best_changed = true; },
         [] { return line_ends_timed_search(6.5); }},
        {"a score drop: the new search runs past its normal time",
         [](int t) { search_threads[t].root.flags.score_dropped = true; },
         [] { return line_ends_timed_search(10.5); }},
        {"a drop in the last line: the new search's check lets it run past its normal time",
         [](int t) { search_threads[t].root.flags.score_dropped_before = true; },
         [] { return check_ends_timed_search(10.5); }},
        {"a place in the root list: the new search's check waits for the end of the list",
         [](int t) {
             search_threads[t].root.current_move = 300;
             search_threads[t].root.current_move_index = 4;
         },
         [] { return check_ends_timed_search(10.5); }},
        {"the best score: the new search sees a drop from it",
         [](int t) { search_threads[t].root.flags.previous_best_score = 77; },
         [] {
             score_drop_test(0, 2);
             return line_ends_timed_search(10.5);
         }},
        {"the node counts: a node limit of the new search is reached at once",
         [](int t) { search_threads[t].state.stats.nodes = 12345; },
         [] {
             search_set_node_limit(20000);
             return !end_of_line_tests(2, 0);
         }},
        {"a node limit's check rhythm: the new search checks as often as under the limit",
         [](int) { search_set_node_limit(100); },
         [] {
             for (int t = 0; t < ResetThreads; ++t) {
                 if (search_threads[t].control.check_interval != CheckInterval) return false;
                 if (search_threads[t].control.check_countdown != CheckInterval) return false;
             }
             return true;
         }},
        {"the tablebase hits: the new search's reports count them",
         [](int t) { search_threads[t].state.stats.tb_hits = 678; },
         [] { return total_tb_hits() == 0; }},
        {"tablebases in use: the new search's reports show hits it never probed for",
         [](int) { search_limits.tablebases.active = true; },
         [] { return !search_limits.tablebases.active; }},
        {"the clock: a search answered from the book reports the old search's time",
         [](int t) {
             timer_start(search_threads[t].state.timer);
             search_threads[t].state.timer.start_real -= 10.0;
         },
         [] {
             for (int t = 0; t < ResetThreads; ++t) {
                 if (timer_elapsed_real(search_threads[t].state.timer) != 0.0) return false;
             }
             return true;
         }},
        {"the last totals' time: the new search's first totals come late",
         [](int t) { search_threads[t].control.last_info_time = 3.0; },
         [] {
             set_elapsed(0, 1.5);
             ::testing::internal::CaptureStdout();
             periodic_check(0);
             return ::testing::internal::GetCapturedStdout().rfind("info time 1500 ", 0) == 0;
         }},
        {"the selective depth: the new search reports the old one's",
         [](int t) { search_threads[t].state.max_height = 9; },
         [] {
             for (int t = 0; t < ResetThreads; ++t) {
                 if (search_threads[t].state.max_height != 0) return false;
             }
             return true;
         }},
        {"an idle worker: the main thread takes it for one that has finished the new search",
         [](int t) { worker_flags[t].idle = true; },
         [] {
             for (int t = 0; t < ResetThreads; ++t) {
                 if (worker_flags[t].idle) return false;
             }
             return true;
         }},
    };
    thread_count = ResetThreads;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search_reset();
        for (int t = 0; t < ResetThreads; ++t) c.leave(t);
        EXPECT_FALSE(c.fresh()) << "the probe does not see the leftover";
        search_reset();
        for (int t = 0; t < ResetThreads; ++t) c.leave(t);
        search_reset();
        EXPECT_TRUE(c.fresh());
    }
}

// Of the root lines only those a search left half done are emptied: each worker's line 0
// and the main thread's line at its last index. The multi-PV count stays.
TEST_F(GoTest, ResetEmptiesTheLinesLeftHalfDone) {
    thread_count = ResetThreads;
    search_limits.line_count = 5;
    for (int t = 0; t < ResetThreads; ++t) {
        for (int l = 0; l < MaxLines; ++l) {
            search_threads[t].lines[l].move = 100 + l;
            search_threads[t].lines[l].depth = 6;
            search_threads[t].lines[l].bound = BoundExact;
            search_threads[t].lines[l].moves[0] = static_cast<Move>(100 + l);
        }
    }
    search_threads[0].state.line_index = 2;
    search_threads[1].state.line_index = 2;   // workers always use line 0

    search_reset();
    EXPECT_EQ(search_limits.line_count, 5);
    for (int t = 0; t < ResetThreads; ++t) {
        SCOPED_TRACE(t);
        const int cleared = t == 0 ? 2 : 0;
        for (int l = 0; l < MaxLines; ++l) {
            if (l == cleared) {
                EXPECT_EQ(search_threads[t].lines[l].move, NoMove);
                EXPECT_EQ(search_threads[t].lines[l].depth, 0);
                EXPECT_EQ(search_threads[t].lines[l].bound, BoundNone);
                EXPECT_EQ(search_threads[t].lines[l].moves[0], NoMove);
            } else {
                EXPECT_EQ(search_threads[t].lines[l].move, 100 + l) << "line " << l;
            }
        }
    }

    // The main thread's loop may end with an index past the last line: nothing to empty.
    search_threads[0].state.line_index = MaxLines;
    search_reset();
    for (int l = 0; l < MaxLines; ++l) EXPECT_EQ(search_threads[0].lines[l].move, l == 2 ? NoMove : 100 + l);
    search_threads[0].state.line_index = 0;
}

// ---- periodic check ----

TEST_F(GoTest, WorkerAbortsWhenToldToStopOrAtTheNodeLimit) {
    thread_count = 2;
    search_reset();
    EXPECT_NO_THROW(periodic_check(1));
    search_threads[1].control.stop = true;
    // A worker needs no may_stop to be aborted, unlike the main thread: its own stop flag is
    // enough.
    EXPECT_THROW(periodic_check(1), SearchAborted);
    // The time and depth tests are the main thread's business.
    search_threads[1].control.stop = false;
    search_limits.time_limited = true;
    set_elapsed(1, 100.0);
    EXPECT_NO_THROW(periodic_check(1));
    EXPECT_FALSE(search_threads[1].root.flags.stop_requested);

    // A node limit counts every thread; a worker ends on its own once it is reached.
    parse_go("go nodes 1000");
    // The sum decides, not the worker's own count: 600 + 399 = 999 is still below the limit, and
    // 600 + 400 = 1000 reaches it, so equality already ends the search.
    search_threads[0].state.stats.nodes = 600;
    search_threads[1].state.stats.nodes = 399;
    EXPECT_NO_THROW(periodic_check(1));
    search_threads[1].state.stats.nodes = 400;
    EXPECT_THROW(periodic_check(1), SearchAborted);
    // The main thread sees the same total but may be unwound only once it is allowed to stop,
    // hence this flag before its check.
    search_threads[0].control.may_stop = true;
    EXPECT_THROW(periodic_check(0), SearchAborted);
}

TEST_F(GoTest, MainThreadIsNeverAbortedBeforeItsFirstLine) {
    search_threads[0].control.stop = true;
    // Equal to the elapsed time set below, so no information line is due and nothing is printed
    // during the check.
    search_threads[0].control.last_info_time = 5.0;
    search_limits.time_limited = true;
    set_elapsed(0, 5.0);
    EXPECT_NO_THROW(periodic_check(0));
    EXPECT_TRUE(stop_requested());   // the request waits for may_stop
    // Nothing else changes between the two checks, so may_stop alone makes the difference between
    // carrying on and throwing.
    search_threads[0].control.may_stop = true;
    EXPECT_THROW(periodic_check(0), SearchAborted);
}

TEST_F(GoTest, MainThreadTimeAndDepthTests) {
    struct Case {
        const char* what;
        double elapsed;
        bool depth_limited;
        int depth_limit, depth;
        bool dropped, dropped_before;
        int move_index;
        bool infinite;
        // Raising the request and leaving the search are separate results. The row with infinite
        // set expects the request without the abort, because such a search has to go on until it
        // is told to stop.
        bool expect_request, expect_abort;
    };
    // time_normal 2, time_max 4 throughout.
    const Case cases[] = {
        {"within the target time", 1.9, false, 0, 3, false, false, 0, false, false, false},
        {"target reached at the first root move", 2.0, false, 0, 3, false, false, 0, false, true, true},
        {"target reached in the middle of the list", 3.0, false, 0, 3, false, false, 2, false, false, false},
        {"target reached after a score drop", 3.0, false, 0, 3, true, false, 0, false, false, false},
        {"target reached after a drop in the last line", 3.0, false, 0, 3, false, true, 0, false, false, false},
        {"hard limit overrides a drop", 4.0, false, 0, 3, true, true, 5, false, true, true},
        {"hard limit while infinite", 4.0, false, 0, 3, false, false, 0, true, true, false},
        {"depth beyond the limit", 0.5, true, 3, 4, false, false, 2, false, true, true},
        {"depth at the limit", 0.5, true, 3, 3, false, false, 2, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the flags of the previous row, above all stop_requested, which would otherwise
        // make a later row look as if it had raised the request itself.
        search_reset();
        search_limits.time_limited = true;
        search_limits.time_normal = 2.0;
        search_limits.time_max = 4.0;
        search_limits.depth_limited = c.depth_limited;
        search_limits.depth_limit = c.depth_limit;
        search_limits.infinite = c.infinite;
        search_threads[0].state.depth = c.depth;
        flags().score_dropped = c.dropped;
        flags().score_dropped_before = c.dropped_before;
        search_threads[0].root.current_move_index = c.move_index;
        search_threads[0].control.may_stop = true;
        search_threads[0].control.last_info_time = c.elapsed;   // no periodic line in this test
        // At 3.0 seconds, between target and hard limit, the outcome depends on the flags and the
        // move index. At 4.0 the hard limit decides alone, even with a drop pending and in the
        // middle of the move list.
        set_elapsed(0, c.elapsed);
        bool aborted = false;
        // The outcome differs from row to row, so the exception is caught and recorded instead of
        // being demanded by a throwing or non-throwing assertion.
        try {
            periodic_check(0);
        } catch (const SearchAborted&) {
            aborted = true;
        }
        EXPECT_EQ(stop_requested(), c.expect_request);
        EXPECT_EQ(aborted, c.expect_abort);
    }
}

TEST_F(GoTest, MainThreadSendsTotalsOnceASecondAndExecutesInput) {
    thread_count = 2;
    search_reset();
    search_threads[0].state.stats.nodes = 5000;
    search_threads[1].state.stats.nodes = 3000;   // the totals count every thread
    // The last information time is 0 after the reset, so 0.9 seconds is still inside the first
    // interval and nothing may be printed.
    set_elapsed(0, 0.9);
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    set_elapsed(0, 2.0);
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    set_elapsed(0, 2.5);
    // 2.5 is only half a second after the output at 2.0, so this second check must add nothing to
    // the two captured lines.
    periodic_check(0);   // within a second of the last line
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 2u);
    // The time is in milliseconds, the nodes are 5000 + 3000, and the rate is 8000 / 2.0 = 4000.
    EXPECT_EQ(lines[0], "info time 2000 nodes 8000 nps 4000 cpuload 0");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The value after it is left open.
    EXPECT_EQ(lines[1].rfind("info hashfull ", 0), 0u) << lines[1];
    // The check stores the time of its output, and the next interval is counted from there.
    EXPECT_EQ(search_threads[0].control.last_info_time, 2.0);

    // A line without its newline yet waits in the buffer; the check returns at once.
    ASSERT_EQ(write(input_writer, "isr", 3), 3);
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Completes the command begun above. The carriage return before the newline must not become
    // part of it, or the word would not be recognised.
    ASSERT_EQ(write(input_writer, "eady\r\n", 6), 6);
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");

    // Pending input is executed from inside the check, with an answer at once.
    const std::string command = "isready\n";
    ASSERT_EQ(write(input_writer, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    ::testing::internal::CaptureStdout();
    periodic_check(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");

    // Once the main thread is told to stop, input waits for the end of the search.
    search_threads[0].control.stop = true;
    ASSERT_EQ(write(input_writer, command.data(), command.size()), static_cast<ssize_t>(command.size()));
    ::testing::internal::CaptureStdout();
    // may_stop is still false here, so the stop flag does not make this check throw. The command
    // stays unread in the pipe, and the uci_poll call below answers it.
    periodic_check(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    search_threads[0].control.stop = false;
    ::testing::internal::CaptureStdout();
    uci_poll();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "readyok\n");
}

// ---- end-of-line tests ----

TEST_F(GoTest, EndOfLineDepthOneEasyMove) {
    struct Case {
        int size, first, second;
        bool easy;
    };
    // The best move is easy when it leads the second by at least 150: 250 - 100 and -100 - -250
    // both give exactly 150, while 249 - 100 = 149 is too little. A list with a single move is not
    // easy, however large the gap to the unused second value.
    const Case cases[] = {{3, 250, 100, true}, {3, 249, 100, false}, {1, 500, -32767, false}, {2, -100, -250, true}};
    for (const Case& c : cases) {
        search_reset();
        MoveList& list = search_threads[0].root.root_list;
        list.size = c.size;
        list.value[0] = static_cast<std::int16_t>(c.first);
        list.value[1] = static_cast<std::int16_t>(c.second);
        end_of_line_tests(1, 0);
        EXPECT_EQ(flags().easy_move.load(), c.easy) << c.first << " " << c.second;
        // Finishing a line at depth 1 gives the main thread a result to report, so from here on it
        // may be stopped, whether the move is easy or not.
        EXPECT_TRUE(search_threads[0].control.may_stop);
    }
}

TEST_F(GoTest, EndOfLineShiftsTheScoreDropAndRecordsTheBestScore) {
    search_threads[0].lines[0].score = 42;
    flags().score_dropped = true;
    EXPECT_FALSE(end_of_line_tests(1, 0));
    EXPECT_TRUE(flags().score_dropped);   // depth 1 leaves the drop flags alone
    // The best score is recorded at depth 1 already, so the score drop test has a value to compare
    // with at depth 2.
    EXPECT_EQ(flags().previous_best_score, 42);

    EXPECT_FALSE(end_of_line_tests(2, 0));
    // From depth 2 on each finished line moves the drop flag into score_dropped_before and clears
    // it. A drop thus holds back the target time for one more line and is gone after the next, as
    // the call at depth 3 shows.
    EXPECT_TRUE(flags().score_dropped_before);
    EXPECT_FALSE(flags().score_dropped);
    EXPECT_FALSE(end_of_line_tests(3, 0));
    EXPECT_FALSE(flags().score_dropped_before);
}

TEST_F(GoTest, EndOfLineDepthLimitWaitsForTheLastLine) {
    search_limits.depth_limited = true;
    search_limits.depth_limit = 3;
    search_limits.line_count = 3;
    EXPECT_FALSE(end_of_line_tests(3, 1));
    EXPECT_FALSE(end_of_line_tests(2, 2));
    EXPECT_TRUE(end_of_line_tests(3, 2));

    // 'go depth 0' still finishes depth 1.
    search_reset();
    search_limits.depth_limited = true;
    search_limits.depth_limit = 0;
    search_limits.line_count = 1;
    EXPECT_TRUE(end_of_line_tests(1, 0));

    // Infinite: the request is raised but only "stop" ends the loop.
    search_reset();
    search_limits.depth_limited = true;
    search_limits.depth_limit = 4;
    search_limits.infinite = true;
    EXPECT_FALSE(end_of_line_tests(4, 0));
    EXPECT_TRUE(stop_requested());
    search_threads[0].control.stop = true;
    EXPECT_TRUE(end_of_line_tests(5, 0));
}

TEST_F(GoTest, EndOfLineTimeTests) {
    struct Case {
        const char* what;
        double elapsed;
        bool easy, best_changed, dropped;   // dropped: score_dropped before the line ended
        bool ends;
    };
    // time_normal 10 s; depth 2, so `dropped` becomes score_dropped_before.
    const Case cases[] = {
        {"well within the target", 1.0, false, false, false, false},
        {"target reached", 10.0, false, true, false, true},
        {"target reached after a drop", 10.0, false, true, true, false},
        {"easy move after a fifth", 2.0, true, true, true, true},
        {"easy move before a fifth", 1.9, true, false, false, false},
        {"steady search past 60 %", 6.0, false, false, false, true},
        {"best move changed past 60 %", 6.0, false, true, false, false},
        {"drop past 60 %", 6.0, false, false, true, false},
        {"steady search before 60 %", 5.9, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search_reset();
        search_limits.time_limited = true;
        search_limits.time_normal = 10.0;
        // Far beyond every elapsed time in the table, so the hard limit cannot be what ends a row.
        search_limits.time_max = 50.0;
        flags().easy_move = c.easy;
        flags().best_changed = c.best_changed;
        flags().score_dropped = c.dropped;
        set_elapsed(0, c.elapsed);
        EXPECT_EQ(end_of_line_tests(2, 0), c.ends);
        EXPECT_EQ(stop_requested(), c.ends);
    }
}

// A fail high at the root (research_event): a better move is on its way. A stop that
// waits for the next check or the end of the line is withdrawn, and neither the easy-move
// nor the steady-search share of the time ends the search before the new move's line.
// Each case ends the search without the event and lets it go on after it.
TEST_F(GoTest, ResearchEventWithdrawsAPendingStop) {
    struct Case {
        const char* what;
        bool pending_stop, easy;
        double elapsed;     // of a normal time of 10 s
        bool at_check;      // probed at the main thread's check, else at the end of the line
    };
    const Case cases[] = {
        {"a stop requested earlier, at the next check", true, false, 5.0, true},
        {"a stop requested earlier, at the end of the line", true, false, 1.0, false},
        {"an easy move past a fifth of the time", false, true, 2.5, false},
        {"a steady search past 60 % of the time", false, false, 6.5, false},
    };
    for (const Case& c : cases) {
        for (const bool research : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (research ? ", after a fail high" : ""));
            search_reset();
            search_threads[0].control.may_stop = true;   // past the first line
            flags().stop_requested = c.pending_stop;
            flags().easy_move = c.easy;
            if (research) research_event(0);
            const bool ends = c.at_check ? check_aborts_timed_search(c.elapsed) : line_ends_timed_search(c.elapsed);
            EXPECT_EQ(ends, !research);
        }
    }
}

TEST_F(GoTest, ScoreDropTest) {
    struct Case {
        int previous, score, depth;
        bool dropped;
    };
    // A drop counts from 50 points down and from depth 2 on: 100 to 50 and -20 to -70 are both 50,
    // 100 to 51 is only 49, and the fall of 500 at depth 1 is ignored.
    const Case cases[] = {{100, 50, 2, true}, {100, 51, 2, false}, {100, -400, 1, false}, {-20, -70, 9, true}};
    for (const Case& c : cases) {
        search_reset();
        flags().previous_best_score = c.previous;
        // Starts as the opposite of the expected value, so the call must write the flag in both
        // directions: setting it on a drop and clearing it when there is none.
        flags().score_dropped = !c.dropped;
        flags().stop_requested = true;
        flags().easy_move = true;
        score_drop_test(c.score, c.depth);
        SCOPED_TRACE(::testing::Message() << c.previous << " -> " << c.score << " at depth " << c.depth);
        EXPECT_EQ(flags().score_dropped.load(), c.dropped);
        // A drop withdraws the pending stop and the easy move so that the search can look for
        // something better. Without a drop both stay as they were set above.
        EXPECT_EQ(flags().stop_requested.load(), !c.dropped);
        EXPECT_EQ(flags().easy_move.load(), !c.dropped);
    }
}

}  // namespace
}  // namespace veskar
