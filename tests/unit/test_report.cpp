// Search reports: mate scores, the text of a principal variation, the multi-PV slots and
// their printing, the current-move line, the totals and the final choice of bestmove.
// Root lines and statistics are set by hand; the lines sent are captured from stdout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/go.h"
#include "driver/report.h"
#include "driver/uci.h"
#include "driver/startup.h"
#include "eval/score.h"
#include "search/choice.h"
#include "search/state.h"
#include "search_fixture.h"

namespace veskar {
namespace {

// A plain move from its coordinate text (no kind bits), independent of any board.
Move mv(const char* text) {
    const int from = (text[0] - 'a') + 8 * (text[1] - '1');
    const int to = (text[2] - 'a') + 8 * (text[3] - '1');
    return static_cast<Move>(from << 6 | to);
}

using test::set_elapsed;
using test::split_lines;

// Root line `index` of `thread`: the given moves, score, bound and depth.
void set_line(int thread, int index, std::vector<const char*> moves, int score, int depth, int bound = BoundExact) {
    RootLine& line = search_threads[thread].lines[index];
    line.move = moves.empty() ? NoMove : mv(moves[0]);
    line.score = score;
    line.bound = bound;
    line.depth = depth;
    line.seldepth = search_threads[thread].state.max_height;   // as the search stores it
    std::size_t i = 0;
    for (; i < moves.size(); ++i) line.moves[i] = mv(moves[i]);
    line.moves[i] = NoMove;
}

// Multi-PV: `count` lines are searched and shown.
void set_line_count(int count) {
    search_limits.line_count = count;
    search_limits.shown_line_count = count;
}

// The main thread finished the last line of an iteration: the search keeps the complete
// set it chooses from and the reports show again.
void finish_iteration(int depth) {
    choice_iteration_finished();
    report_depth_finished(depth);
}

void clear_reports() {
    report_lines_clear();
    choice_clear();
}

class ReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        start_up_init();
        report_lock_init();
    }
    void SetUp() override {
        // The engine's root board always holds a position (the start position at first).
        board_from_fen(root_board, StartFen);
        thread_count = 1;
        search_reset();
        clear_reports();
        set_line_count(1);
        search_threads[0].state.line_index = 0;
        for (int t = 0; t < MaxThreads; ++t) set_elapsed(t, 0.0);
    }
    void TearDown() override { thread_count = 1; }

    // Stores and reports line `index` of the main thread; returns what was printed.
    static std::vector<std::string> report(int index) {
        search_threads[0].state.line_index = index;
        ::testing::internal::CaptureStdout();
        send_pv_lines(0);
        return split_lines(::testing::internal::GetCapturedStdout());
    }
};

TEST(ScoreToMate, CountsMovesNotPlies) {
    const int cases[][2] = {
        {29999, 1},  {29998, 1},  {29997, 2},   {29995, 3},    {29745, 128}, {29744, 0}, {0, 0},
        {-29744, 0}, {-29745, -127}, {-29996, -2}, {-29997, -1}, {-29998, -1}, {100, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(score_to_mate(c[0]), c[1]) << "score " << c[0];
}

TEST(PvText, JoinsMovesWithSingleBlanks) {
    char text[PvTextSize];
    const Move empty[] = {NoMove};
    pv_to_text(empty, text, PvTextSize);
    EXPECT_STREQ(text, "");

    const Move line[] = {mv("e2e4"), mv("e7e5"), mv("g1f3"), NoMove, mv("b8c6")};
    pv_to_text(line, text, PvTextSize);
    EXPECT_STREQ(text, "e2e4 e7e5 g1f3");

    // A null move ends the line for every reader.
    const Move with_null[] = {mv("d2d4"), NullMoveCode, mv("c2c4"), NoMove};
    pv_to_text(with_null, text, PvTextSize);
    EXPECT_STREQ(text, "d2d4");
}

TEST(PvText, ALongLineIsCutAfterTheLastMoveThatFits) {
    // 102 four-letter moves take 5 * 102 - 1 = 509 characters; the 103rd does not fit.
    Move line[LineCapacity];
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        line[i] = mv(cycle[i % 4]);
        if (i < 102) expected += std::string(i ? " " : "") + cycle[i % 4];
    }
    line[200] = NoMove;
    char text[PvTextSize + 16];
    std::memset(text, 'X', sizeof text);
    pv_to_text(line, text, PvTextSize);
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(text[PvTextSize], 'X');   // nothing written past the buffer

    // A small buffer keeps whole moves only.
    char small[12];
    pv_to_text(line, small, sizeof small);
    EXPECT_STREQ(small, "g1f3 g8f6");
}

TEST_F(ReportTest, SingleLineIsPrintedWithEveryImprovement) {
    search_threads[0].state.max_height = 7;
    search_threads[0].state.stats.nodes = 4321;
    set_elapsed(0, 0.25);
    set_line(0, 0, {"e2e4", "e7e5"}, 31, 1);
    EXPECT_EQ(report(0), std::vector<std::string>{
                             "info multipv 1 depth 1 seldepth 7 score cp 31 time 250 nodes 4321 nps 17284 hashfull 0 pv e2e4 e7e5"});
    set_line(0, 0, {"d2d4"}, 40, 1);
    EXPECT_EQ(report(0), std::vector<std::string>{
                             "info multipv 1 depth 1 seldepth 7 score cp 40 time 250 nodes 4321 nps 17284 hashfull 0 pv d2d4"});
}

TEST_F(ReportTest, BoundWordsAndMateScores) {
    struct Case {
        int score, bound;
        const char* expected;
    };
    const Case cases[] = {
        {-12, BoundExact, "info multipv 1 depth 3 seldepth 0 score cp -12 time 0 nodes 0 hashfull 0 pv g1f3"},
        {-12, BoundLower, "info multipv 1 depth 3 seldepth 0 score cp -12 lowerbound time 0 nodes 0 hashfull 0 pv g1f3"},
        {-12, BoundUpper, "info multipv 1 depth 3 seldepth 0 score cp -12 upperbound time 0 nodes 0 hashfull 0 pv g1f3"},
        {29999, BoundExact, "info multipv 1 depth 3 seldepth 0 score mate 1 time 0 nodes 0 hashfull 0 pv g1f3"},
        {29997, BoundLower, "info multipv 1 depth 3 seldepth 0 score mate 2 lowerbound time 0 nodes 0 hashfull 0 pv g1f3"},
        {-29998, BoundUpper, "info multipv 1 depth 3 seldepth 0 score mate -1 upperbound time 0 nodes 0 hashfull 0 pv g1f3"},
    };
    for (const Case& c : cases) {
        set_line(0, 0, {"g1f3"}, c.score, 3, c.bound);
        EXPECT_EQ(report(0), std::vector<std::string>{c.expected});
    }
    set_line(0, 0, {"g1f3"}, 5, 3, BoundNone);   // a line without a bound prints nothing
    EXPECT_TRUE(report(0).empty());
}

TEST_F(ReportTest, DepthOneLinesAppearOnceWhenTheLastIsDone) {
    set_line_count(3);
    set_line(0, 0, {"e2e4"}, 30, 1);
    EXPECT_TRUE(report(0).empty());
    set_line(0, 1, {"d2d4"}, 20, 1);
    EXPECT_TRUE(report(1).empty());
    set_line(0, 2, {"c2c4"}, 25, 1);
    EXPECT_EQ(report(2), (std::vector<std::string>{
                             "info multipv 1 depth 1 seldepth 0 score cp 30 time 0 nodes 0 hashfull 0 pv e2e4",
                             "info multipv 2 depth 1 seldepth 0 score cp 25 time 0 nodes 0 hashfull 0 pv c2c4",
                             "info multipv 3 depth 1 seldepth 0 score cp 20 time 0 nodes 0 hashfull 0 pv d2d4",
                         }));
}

TEST_F(ReportTest, MultiPvSlotsAreSortedAmongTheLinesAbove) {
    set_line_count(3);
    // Depth 4 as the previous iteration left it: e2e4 50, d2d4 30, c2c4 10.
    set_line(0, 0, {"e2e4"}, 50, 4);
    report(0);
    set_line(0, 1, {"d2d4"}, 30, 4);
    report(1);
    set_line(0, 2, {"c2c4"}, 10, 4);
    report(2);
    finish_iteration(4);

    // Depth 5, line 1 first: it always takes slot 0; the slots below show the lines of
    // depth 4 but the one of its move, so that no move stands twice.
    set_line(0, 0, {"d2d4"}, 40, 5);
    EXPECT_EQ(report(0), (std::vector<std::string>{
                             "info multipv 1 depth 5 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4",
                             "info multipv 2 depth 4 seldepth 0 score cp 50 time 0 nodes 0 hashfull 0 pv e2e4",
                             "info multipv 3 depth 4 seldepth 0 score cp 10 time 0 nodes 0 hashfull 0 pv c2c4",
                         }));
    // Line 2 scores better than line 1: it moves up, line 1 moves down, slot 2 is kept;
    // every slot carries its own line's bound word.
    set_line(0, 1, {"e2e4", "e7e5"}, 45, 5, BoundLower);
    EXPECT_EQ(report(1), (std::vector<std::string>{
                             "info multipv 1 depth 5 seldepth 0 score cp 45 lowerbound time 0 nodes 0 hashfull 0 pv e2e4 e7e5",
                             "info multipv 2 depth 5 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4",
                             "info multipv 3 depth 4 seldepth 0 score cp 10 time 0 nodes 0 hashfull 0 pv c2c4",
                         }));
    // Line 3 with a score equal to slot 1: the older line stays first.
    set_line(0, 2, {"g1f3"}, 40, 5);
    EXPECT_EQ(report(2), (std::vector<std::string>{
                             "info multipv 1 depth 5 seldepth 0 score cp 45 lowerbound time 0 nodes 0 hashfull 0 pv e2e4 e7e5",
                             "info multipv 2 depth 5 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4",
                             "info multipv 3 depth 5 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv g1f3",
                         }));
}

TEST_F(ReportTest, WorkersNeitherStoreNorPrint) {
    thread_count = 2;
    search_reset();
    set_line(1, 0, {"e2e4"}, 77, 6);
    ::testing::internal::CaptureStdout();
    send_pv_lines(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(report_lines[0].depth, 0);
}

TEST_F(ReportTest, ReportingALineAppliesTheScoreDropTest) {
    search_threads[0].root.flags.previous_best_score = 100;
    search_threads[0].root.flags.stop_requested = true;
    set_line(0, 0, {"e2e4"}, 50, 2);
    report(0);
    EXPECT_TRUE(search_threads[0].root.flags.score_dropped);
    EXPECT_FALSE(search_threads[0].root.flags.stop_requested);
    set_line(0, 0, {"d2d4"}, 60, 2);
    report(0);
    EXPECT_FALSE(search_threads[0].root.flags.score_dropped);
}

TEST_F(ReportTest, CurrentMoveOnlyAfterTheFirstSecond) {
    search_threads[0].root.current_move = mv("g1f3");
    search_threads[0].root.current_move_index = 2;
    set_elapsed(0, 0.99);
    ::testing::internal::CaptureStdout();
    send_current_move(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    set_elapsed(0, 1.0);
    ::testing::internal::CaptureStdout();
    send_current_move(0);
    send_current_move(1);   // workers never print
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "info currmove g1f3 currmovenumber 3\n");
}

// The totals show the main thread's statistics as its last update left them: the time
// its clock read then, and a rate in nodes per second of the nodes and the time shown
// beside it (within the rounding of the rate), also within the first second; no time, no
// rate. The thread's own rate is the one shown.
TEST_F(ReportTest, TotalsShowTheLastUpdatesTimeAndRate) {
    struct Case { long long nodes; double elapsed; long long time_ms; };
    const Case cases[] = {{3000, 2.0, 2000}, {3000, 0.5, 500}, {7, 0.003, 3}, {3000, 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nodes << " nodes in " << c.elapsed << " s");
        search_threads[0].state.stats.nodes = c.nodes;
        set_elapsed(0, c.elapsed);
        update_thread_stats(0);
        set_elapsed(0, c.elapsed + 5.0);   // the clock runs on after the update
        ::testing::internal::CaptureStdout();
        send_totals();
        const std::string line = ::testing::internal::GetCapturedStdout();
        long long time_ms = -1, nodes = -1, nps = -1, cpuload = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "info time %lld nodes %lld nps %lld cpuload %lld", &time_ms, &nodes,
                              &nps, &cpuload),
                  4)
            << line;
        EXPECT_EQ(time_ms, c.time_ms);
        EXPECT_EQ(nodes, c.nodes);
        if (time_ms > 0) EXPECT_LE(std::llabs(nps * time_ms - nodes * 1000), time_ms) << line;
        else EXPECT_EQ(nps, 0);
        EXPECT_EQ(cpuload, 0);   // a stopped clock has used no processor time
        EXPECT_EQ(std::llround(search_threads[0].state.stats.nps), nps);
    }
}

TEST_F(ReportTest, TotalsPeriodicAndFinalCountEveryThread) {
    thread_count = 4;
    search_reset();
    const long long nodes[] = {1000, 2000, 3000, 4000};
    for (int t = 0; t < 4; ++t) {
        search_threads[t].state.stats.nodes = nodes[t];
        set_elapsed(t, 2.0);
        update_thread_stats(t);
    }
    // A position without a legal move, not in check: stalemate.
    board_from_fen(root_board, "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
    root_legal_count = 0;
    ::testing::internal::CaptureStdout();
    send_totals();
    report_best_move(choose_played_line());
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "info time 2000 nodes 10000 nps 5000 cpuload 0");
    EXPECT_EQ(lines[1], "info time 2000 nodes 10000 nps 5000 cpuload 0");
    EXPECT_EQ(lines[2].rfind("info hashfull ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "info depth 0 score cp 0");
    EXPECT_EQ(lines[4], "bestmove (none)");   // no move: the game is over
}

// Every line with a node count gains "tbhits" with the hits of all threads, after the
// nodes and the rate, when the search probes tablebases; otherwise none shows it. The
// hits are read when each line is printed, so a later line never shows fewer.
TEST_F(ReportTest, TablebaseHitsFollowTheNodesOnlyWhenTablebasesAreInUse) {
    struct Case {
        bool active;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {false,
         {
             "info multipv 1 depth 3 seldepth 5 score cp 31 time 2000 nodes 1230 nps 615 hashfull 0 pv e2e4 e7e5",
             "info time 2000 nodes 1230 nps 615 cpuload 0",
             "info depth 3 seldepth 5 time 2000 nodes 1230 nps 615",
             "info time 2000 nodes 1230 nps 615 cpuload 0",
         }},
        {true,
         {
             "info multipv 1 depth 3 seldepth 5 score cp 31 time 2000 nodes 1230 nps 615 hashfull 0 tbhits 547 pv e2e4 e7e5",
             "info time 2000 nodes 1230 nps 615 tbhits 647 cpuload 0",
             "info depth 3 seldepth 5 time 2000 nodes 1230 nps 615 tbhits 647",
             "info time 2000 nodes 1230 nps 615 tbhits 650 cpuload 0",
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active ? "tablebases in use" : "no tablebases");
        thread_count = 3;
        search_reset();
        clear_reports();
        search_limits.tablebases.active = c.active;
        const long long nodes[] = {1000, 200, 30};
        const long long hits[] = {7, 40, 500};
        for (int t = 0; t < 3; ++t) {
            search_threads[t].state.stats.nodes = nodes[t];
            search_threads[t].state.stats.tb_hits = hits[t];
            set_elapsed(t, 2.0);
        }
        search_threads[0].state.max_height = 5;
        set_line(0, 0, {"e2e4", "e7e5"}, 31, 3);
        std::vector<std::string> lines = report(0);
        ::testing::internal::CaptureStdout();
        search_threads[2].state.stats.tb_hits = 600;   // a worker probes on
        send_totals();
        finish_iteration(3);
        search_threads[1].state.stats.tb_hits = 43;
        report_best_move(choose_played_line());
        for (const std::string& line : split_lines(::testing::internal::GetCapturedStdout())) lines.push_back(line);
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[4].rfind("info hashfull ", 0), 0u) << lines[4];
        EXPECT_EQ(lines[5], "bestmove e2e4 ponder e7e5");
        lines.resize(4);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST_F(ReportTest, BestMoveComesFromTheDeepestThenBestLine) {
    struct Case {
        const char* what;
        int depth[3], score[3];
        const char* expected;
    };
    const Case cases[] = {
        {"main thread alone deepest", {6, 5, 5}, {0, 90, 90}, "bestmove e2e4 ponder e7e5"},
        {"a deeper worker", {6, 7, 5}, {0, -50, 90}, "bestmove d2d4 ponder d7d5"},
        {"equal depth, better score", {6, 6, 6}, {10, 20, 30}, "bestmove c2c4 ponder c7c5"},
        {"a tie stays with the lower index", {6, 7, 7}, {0, 15, 15}, "bestmove d2d4 ponder d7d5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thread_count = 3;
        search_reset();
        clear_reports();
        set_line(0, 0, {"e2e4", "e7e5"}, c.score[0], c.depth[0]);
        set_line(1, 0, {"d2d4", "d7d5"}, c.score[1], c.depth[1]);
        set_line(2, 0, {"c2c4", "c7c5", "g1f3"}, c.score[2], c.depth[2]);
        report(0);   // the main thread's line is the last one printed
        ::testing::internal::CaptureStdout();
        report_best_move(choose_played_line());
        const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.back(), c.expected);
        // Another thread's line is shown before the answer; the main thread's was shown.
        const bool main_chosen = c.expected[9] == 'e';
        ASSERT_EQ(lines.size(), main_chosen ? 3u : 4u);
        if (!main_chosen) {
            const std::string pv = lines[2].substr(lines[2].find(" pv ") + 4);
            EXPECT_EQ(lines[2].rfind("info multipv 1 depth ", 0), 0u) << lines[2];
            EXPECT_EQ(std::string(c.expected).substr(9, 4), pv.substr(0, 4)) << lines[2];
        }
    }
}

TEST_F(ReportTest, TheAnswerIsTheFirstMoveOfTheLastLinePrinted) {
    search_threads[0].state.max_height = 9;
    search_threads[0].state.stats.nodes = 700;
    set_elapsed(0, 0.5);
    // Multi-PV: the second line scored higher and was sorted above the first, so the
    // last "multipv 1" line printed does not start with line 0's move: that line's move
    // is the answer, and nothing is printed again.
    set_line_count(2);
    set_line(0, 0, {"e2e4", "e7e5"}, 20, 4);
    report(0);
    set_line(0, 1, {"d2d4", "d7d5"}, 35, 4);
    const std::vector<std::string> printed = report(1);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_NE(printed[0].find(" pv d2d4"), std::string::npos) << printed[0];
    ::testing::internal::CaptureStdout();
    finish_iteration(4);
    report_best_move(choose_played_line());
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "info depth 4 seldepth 9 time 500 nodes 700 nps 1400");
    EXPECT_EQ(lines[3], "bestmove d2d4 ponder d7d5");
}

// Multi-PV 3, the lines of depth 4 complete: d2d4 40, e2e4 30, c2c4 10.
void finish_depth_four_set() {
    set_line_count(3);
    search_threads[0].state.line_index = 0;
    set_line(0, 0, {"d2d4", "d7d5"}, 40, 4);
    send_pv_lines(0);
    search_threads[0].state.line_index = 1;
    set_line(0, 1, {"e2e4", "e7e5"}, 30, 4);
    send_pv_lines(0);
    search_threads[0].state.line_index = 2;
    set_line(0, 2, {"c2c4", "c7c5"}, 10, 4);
    send_pv_lines(0);
    finish_iteration(4);
}

TEST_F(ReportTest, AnIterationCutShortAnswersWithTheLastCompleteSet) {
    struct Case {
        const char* what;
        int lines_of_depth_five;   // lines of depth 5 stored before the search ended
        std::vector<const char*> line_zero;
    };
    // The new depth's line may repeat an old line's move (slots e2e4, e2e4, c2c4) or
    // keep the order: either way the slots mix two depths.
    const Case cases[] = {
        {"a new best move", 1, {"e2e4", "g8f6"}},
        {"the same best move", 1, {"d2d4", "g8f6"}},
        {"two of three lines", 2, {"d2d4", "g8f6"}},
    };
    const std::vector<std::string> depth_four_set = {
        "info multipv 1 depth 4 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4 d7d5",
        "info multipv 2 depth 4 seldepth 0 score cp 30 time 0 nodes 0 hashfull 0 pv e2e4 e7e5",
        "info multipv 3 depth 4 seldepth 0 score cp 10 time 0 nodes 0 hashfull 0 pv c2c4 c7c5",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search_reset();
        clear_reports();
        ::testing::internal::CaptureStdout();
        finish_depth_four_set();
        ::testing::internal::GetCapturedStdout();
        set_line(0, 0, c.line_zero, 55, 5);
        report(0);
        if (c.lines_of_depth_five > 1) {
            set_line(0, 1, {"g1f3"}, 20, 5);
            report(1);
        }
        ::testing::internal::CaptureStdout();
        report_best_move(choose_played_line());
        std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5), depth_four_set);
        EXPECT_EQ(lines[5], "bestmove d2d4 ponder d7d5");
    }
}

// The set shown again holds each line as it was shown: its own depth and the greatest
// height of the moment it was stored, not the search's later one.
TEST_F(ReportTest, TheSetShownAgainKeepsEachLinesSeldepth) {
    set_line_count(2);
    search_threads[0].state.max_height = 3;
    set_line(0, 0, {"d2d4"}, 40, 4);
    report(0);
    search_threads[0].state.max_height = 6;
    set_line(0, 1, {"e2e4"}, 30, 4);
    report(1);
    finish_iteration(4);
    search_threads[0].state.max_height = 9;
    set_line(0, 0, {"c2c4"}, 50, 5);   // depth 5, cut short after its first line
    report(0);
    ::testing::internal::CaptureStdout();
    report_best_move(choose_played_line());
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), (std::vector<std::string>{
                  "info multipv 1 depth 4 seldepth 3 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4",
                  "info multipv 2 depth 4 seldepth 6 score cp 30 time 0 nodes 0 hashfull 0 pv e2e4",
                  "bestmove d2d4",
              }));
}

TEST_F(ReportTest, AFinishedSetIsNotShownTwice) {
    ::testing::internal::CaptureStdout();
    finish_depth_four_set();
    ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    report_best_move(choose_played_line());
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "bestmove d2d4 ponder d7d5");
}

TEST_F(ReportTest, UnderMultiPvADeeperWorkerIsNotPlayed) {
    thread_count = 2;
    search_reset();
    ::testing::internal::CaptureStdout();
    finish_depth_four_set();
    ::testing::internal::GetCapturedStdout();
    // The worker searched line 0 alone, one depth further, and prefers the second line's
    // move: shown as multipv 1, it would stand twice in the set.
    set_line(1, 0, {"e2e4", "c7c5"}, 90, 5);
    ::testing::internal::CaptureStdout();
    report_best_move(choose_played_line());
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "bestmove d2d4 ponder d7d5");
}

TEST_F(ReportTest, ALineThatImprovesTwiceHoldsOneSlot) {
    ::testing::internal::CaptureStdout();
    finish_depth_four_set();
    ::testing::internal::GetCapturedStdout();
    set_line(0, 0, {"e2e4"}, 50, 5);
    report(0);
    // Line 1 first scores above line 0, then improves again with another move: its first
    // result gives up its slot and line 0 stays in the set; slot 2 shows the depth-4 line
    // whose move neither has taken.
    set_line(0, 1, {"d2d4"}, 60, 5);
    report(1);
    set_line(0, 1, {"c2c4"}, 55, 5);
    EXPECT_EQ(report(1), (std::vector<std::string>{
                             "info multipv 1 depth 5 seldepth 0 score cp 55 time 0 nodes 0 hashfull 0 pv c2c4",
                             "info multipv 2 depth 5 seldepth 0 score cp 50 time 0 nodes 0 hashfull 0 pv e2e4",
                             "info multipv 3 depth 4 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4 d7d5",
                         }));
    set_line(0, 2, {"g1f3"}, 10, 5);
    report(2);
    set_line(0, 2, {"b1c3"}, 70, 5);
    EXPECT_EQ(report(2), (std::vector<std::string>{
                             "info multipv 1 depth 5 seldepth 0 score cp 70 time 0 nodes 0 hashfull 0 pv b1c3",
                             "info multipv 2 depth 5 seldepth 0 score cp 55 time 0 nodes 0 hashfull 0 pv c2c4",
                             "info multipv 3 depth 5 seldepth 0 score cp 50 time 0 nodes 0 hashfull 0 pv e2e4",
                         }));
}

// Whatever the new depth's lines take, the slots below hold the old set's other lines in
// their order: every report is one ranking of distinct first moves.
TEST_F(ReportTest, TheSlotsBelowNeverRepeatAMoveAbove) {
    struct Case {
        const char* what;
        std::vector<std::vector<const char*>> new_lines;   // lines 0.. of depth 5, in turn
        std::vector<std::string> heads;                   // the report after the last of them
    };
    const Case cases[] = {
        {"the old second best", {{"e2e4"}}, {"e2e4", "d2d4", "c2c4"}},
        {"the old third best", {{"c2c4"}}, {"c2c4", "d2d4", "e2e4"}},
        {"a move new to the set", {{"g1f3"}}, {"g1f3", "d2d4", "e2e4"}},
        {"two lines take the first two", {{"c2c4"}, {"e2e4"}}, {"c2c4", "e2e4", "d2d4"}},
        {"two new moves", {{"g1f3"}, {"b1c3"}}, {"g1f3", "b1c3", "d2d4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search_reset();
        clear_reports();
        ::testing::internal::CaptureStdout();
        finish_depth_four_set();   // d2d4 40, e2e4 30, c2c4 10
        ::testing::internal::GetCapturedStdout();
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < c.new_lines.size(); ++i) {
            set_line(0, static_cast<int>(i), c.new_lines[i], 60 - static_cast<int>(i), 5);
            lines = report(static_cast<int>(i));
        }
        ASSERT_EQ(lines.size(), 3u);
        std::vector<std::string> heads;
        for (const std::string& line : lines) heads.push_back(line.substr(line.find(" pv ") + 4, 4));
        EXPECT_EQ(heads, c.heads);
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const bool new_depth = k < c.new_lines.size();
            EXPECT_NE(lines[k].find(new_depth ? " depth 5 " : " depth 4 "), std::string::npos) << lines[k];
        }
    }
}

// A line played from below the top of the set (as the strength limit may choose) is
// shown as multipv 1, and the set's other lines follow it, so no move is held twice.
TEST_F(ReportTest, ALinePlayedFromLowerInTheSetLeadsTheSetShownAgain) {
    ::testing::internal::CaptureStdout();
    finish_depth_four_set();   // d2d4 40, e2e4 30, c2c4 10
    ::testing::internal::GetCapturedStdout();
    const PlayedLine played{&search_threads[0].lines[1], 0, 1};
    ::testing::internal::CaptureStdout();
    report_best_move(played);
    const std::vector<std::string> lines = split_lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), (std::vector<std::string>{
                  "info multipv 1 depth 4 seldepth 0 score cp 30 time 0 nodes 0 hashfull 0 pv e2e4 e7e5",
                  "info multipv 2 depth 4 seldepth 0 score cp 40 time 0 nodes 0 hashfull 0 pv d2d4 d7d5",
                  "info multipv 3 depth 4 seldepth 0 score cp 10 time 0 nodes 0 hashfull 0 pv c2c4 c7c5",
                  "bestmove e2e4 ponder e7e5",
              }));
}

TEST_F(ReportTest, PonderMoveOnlyFromAGenuineSecondMove) {
    struct Case {
        const char* what;
        std::vector<const char*> moves;
        const char* expected;
    };
    const Case cases[] = {
        {"one move", {"e2e4"}, "bestmove e2e4"},
        {"two moves", {"e2e4", "c7c5"}, "bestmove e2e4 ponder c7c5"},
        {"no legal move", {}, "bestmove (none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        search_reset();
        set_line(0, 0, c.moves, 0, 3);
        search_threads[0].lines[0].moves[c.moves.size() + 1] = mv("h7h6");   // stale entry past the end
        ::testing::internal::CaptureStdout();
        report_best_move(choose_played_line());
        EXPECT_EQ(split_lines(::testing::internal::GetCapturedStdout()).back(), c.expected);
    }

    // A line that does not start with the best move, or continues with a null move.
    set_line(0, 0, {"g1f3", "g8f6"}, 0, 3);
    search_threads[0].lines[0].move = mv("e2e4");
    ::testing::internal::CaptureStdout();
    report_best_move(choose_played_line());
    EXPECT_EQ(split_lines(::testing::internal::GetCapturedStdout()).back(), "bestmove e2e4");
    set_line(0, 0, {"g1f3", "g8f6"}, 0, 3);
    search_threads[0].lines[0].moves[1] = NullMoveCode;
    ::testing::internal::CaptureStdout();
    report_best_move(choose_played_line());
    EXPECT_EQ(split_lines(::testing::internal::GetCapturedStdout()).back(), "bestmove g1f3");
}

}  // namespace
}  // namespace veskar
