// Search control: the limits of one search (SearchLimits), the stop and check state of
// each thread (ThreadControl), the time-control flags (TimeFlags), the position to search
// (root_board) and the rules that end a search: the periodic check inside the tree and the
// tests after each finished root line. The caller fills the limits and the position
// before search_start; the search reports through the SearchReports it was given.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "platform/platform.h"
#include "search/tablebase.h"

namespace veskar {

constexpr int CheckInterval = 10000;   // nodes between two periodic checks of a thread

struct SearchLimits {
    bool infinite;
    bool depth_limited;
    int depth_limit;
    int line_count;             // the multi-PV lines searched (0: no legal move)
    int shown_line_count;       // the lines the reports show: those asked for (the strength
                                // limit may search more to choose among)
    bool time_limited;
    double time_normal;
    double time_max;
    bool node_limited;          // go "nodes": the search ends once all threads together
    std::int64_t node_limit;    // have searched this many nodes
    bool node_limit_binds;      // the node limit ends even a ponder or infinite search (the
                                // strength limit's budget): its answer then waits for
                                // "ponderhit" or "stop"
    MoveList search_moves;      // go "searchmoves": the legal ones listed; empty: every move
    bool clock_only;            // the own clock is the only limit (a game): a forced move
                                // is answered after a short search
    bool main_thread_only;      // the strength limit's search: the workers stay idle, so that
                                // the budget is one player's, whatever "Threads" says
    std::uint64_t overlook_threshold;   // strength limit: a move whose draw falls below this is
    std::uint64_t overlook_seed;        // overlooked (strength_overlooks); 0: every move is seen
    TablebaseSearch tablebases; // what the endgame tables give this search (tablebase_search_start);
                                // while they are active the reports show their hits (tbhits)

    // The index of the last line of an iteration (-1 when no line is searched).
    int last_line() const { return line_count - 1; }
};

// One cache line per thread: each thread counts its check_countdown down at every node,
// and sharing a line with another thread's block would make every node a cache miss.
struct alignas(64) ThreadControl {
    std::atomic<bool> may_stop;
    std::atomic<bool> stop;
    int check_countdown;
    int check_interval;
    double last_info_time;
};

// Flags of the time control; only the main thread's set is used. Written by one thread,
// read by the main thread's checks: atomics with relaxed order.
struct TimeFlags {
    std::atomic<int> previous_best_score;
    std::atomic<bool> score_dropped;
    std::atomic<bool> score_dropped_before;
    std::atomic<bool> best_changed;
    std::atomic<bool> easy_move;
    std::atomic<bool> stop_requested;
};

// Thrown by periodic_check to abandon a thread's search; caught in search_iterate.
struct SearchAborted {};

// What the search tells the user, and when it looks for input: the user interface
// registers these once (search_set_reports); an entry left empty does nothing, and so
// does every entry before the registration. None of them is called more than once per
// root move or per periodic check, so the indirect call costs nothing in the tree.
struct SearchReports {
    void (*search_started)();          // before the book probe: the report slots are cleared
    void (*depth_started)(int depth);  // main thread, before line 0 of an iteration
    void (*current_move)(int thread);  // a root move is about to be searched (again)
    void (*line_found)(int thread);    // a root line was stored in search_threads[thread].lines
    void (*depth_finished)(int depth); // main thread, after the last line of an iteration
    void (*periodic)();                // main thread, about once a second: the totals
    void (*poll_input)();              // main thread, at every periodic check
    void (*notice)(const char* text);  // main thread, before the search: what the user should
                                       // know (a book that could not answer), one line
};

// The limits and the position of the one search the engine runs at a time: the driver
// writes them before search_start, and every thread reads them while it searches.
extern SearchLimits search_limits;
extern Board root_board;
// Engine-wide: the user interface registers its reports once, at start-up.
extern SearchReports search_reports;

void search_set_reports(const SearchReports& reports);

void search_reset();                  // the reset step: limits and every thread's state
void periodic_check(int thread);      // may throw SearchAborted
// The search ends once all threads together have searched `limit` nodes; the threads'
// checks come often enough for that (call before the search starts, after
// main_thread_only is set).
void search_set_node_limit(std::int64_t limit);

// After each finished root line of the main thread (its stats refreshed and the depth-end
// line sent): sets may_stop, the easy-move flag at depth 1, moves score_dropped into
// score_dropped_before at later depths, records previous_best_score from line 0 and applies
// the depth and time tests. True: the iteration loop ends (stop, or a stop request while
// the search is not infinite). The caller applies none of these steps itself.
bool end_of_line_tests(int depth, int line_index);

// A root line of the main thread was reported (called by the line report under the
// report lock): a score 50 or more below previous_best_score at depth > 1 marks a drop.
void score_drop_test(int score, int depth);

// A root move failed high on its null window and is searched again: the best move may
// change, so a pending time stop and the easy move are withdrawn.
void research_event(int thread);

}  // namespace veskar
