// The go command and time control: parse_go turns a go line into SearchLimits with
// the time budget; periodic_check runs every few thousand nodes of each thread, reads
// input on the main thread and decides, with the end-of-line tests, when a search ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/move.h"
#include "platform/platform.h"

namespace veskar {

struct SearchLimits {
    bool infinite;
    bool depth_limited;
    int depth_limit;
    int last_line;
    bool time_limited;
    double time_normal;
    double time_max;
    bool node_limited;          // go "nodes": the search ends once all threads together
    std::int64_t node_limit;    // have searched this many nodes
    MoveList search_moves;      // go "searchmoves": the legal ones listed; empty: every move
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

// Thrown by periodic_check to abandon a thread's search; caught in search_iterate.
struct SearchAborted {};

extern SearchLimits search_limits;
extern ThreadControl thread_control[MaxThreads];

void search_reset();                  // the reset step: limits and every thread's state
void parse_go(const char* line);      // fatal on a missing argument
// The budget of a clock: own time and increment in seconds (increment below 0: none),
// moves to go (outside 1..30: 30), the Ponder option and the overhead in seconds.
void time_budget(double own_time, double own_increment, int moves_to_go, bool ponder, double overhead,
                 double& time_normal, double& time_max);
void periodic_check(int thread);      // may throw SearchAborted
void uci_poll();

// After each finished root line of the main thread (its stats refreshed and the depth-end
// line sent): sets may_stop, the easy-move flag at depth 1, moves score_dropped into
// score_dropped_before at later depths, records previous_best_score from line 0 and applies
// the depth and time tests. True: the iteration loop ends (stop, or a stop request while
// the search is not infinite). The caller applies none of these steps itself.
bool end_of_line_tests(int depth, int line_index);

// A root line of the main thread was reported (called by send_pv_lines under the report
// lock): a score 50 or more below previous_best_score at depth > 1 marks a drop.
void score_drop_test(int score, int depth);

// A root move failed high on its null window and is searched again: the best move may
// change, so a pending time stop and the easy move are withdrawn.
void research_event(int thread);

}  // namespace veskar
