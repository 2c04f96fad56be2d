// The stop rules of a search: when a thread looks at the clock and the input, and which
// results end an iteration loop.
#include "search/control.h"

#include <algorithm>

#include "eval/score.h"
#include "search/state.h"

namespace veskar {

// Plain fields, not atomics: the workers read node_limited and node_limit while they search, so
// those two must hold still until the search ends.
SearchLimits search_limits;
Board root_board;

// The totals go out once a second while a search runs.
constexpr double PeriodicReportSeconds = 1.0;

namespace {

void no_report() {}
void no_report(int) {}
void no_report(const char*) {}

// The pointer type of each slot picks the matching no_report overload, so one name fills entries
// of three different signatures.
constexpr SearchReports NoReports{no_report, no_report, no_report, no_report, no_report, no_report, no_report,
                                  no_report};

constexpr int NodeCheckShare = 32;       // under a node limit: checks per thread and limit
constexpr int ScoreDropMargin = 49;      // a fall of 50 cp or more counts as a drop
constexpr int EasyMoveMargin = 149;      // best root move this far ahead after depth 1
// Shares of the normal time after which a finished root line ends the search: an easy
// move's, and a steady search's (no score drop, no change of the best move).
constexpr double EasyMoveTimeShare = 0.2;
constexpr double SteadyTimeShare = 0.6;

void clear_time_flags(TimeFlags& flags) {
    flags.previous_best_score.store(0, std::memory_order_relaxed);
    flags.score_dropped.store(false, std::memory_order_relaxed);
    flags.score_dropped_before.store(false, std::memory_order_relaxed);
    flags.best_changed.store(false, std::memory_order_relaxed);
    flags.easy_move.store(false, std::memory_order_relaxed);
    flags.stop_requested.store(false, std::memory_order_relaxed);
}

void empty_root_line(RootLine& line) {
    line.move = NoMove;
    line.score = 0;
    line.bound = BoundNone;
    line.depth = 0;
    line.seldepth = 0;
    line.moves[0] = NoMove;
}

void reset_thread(int thread) {
    ThreadControl& control = search_threads[thread].control;
    control.may_stop.store(false, std::memory_order_relaxed);
    control.stop.store(false, std::memory_order_relaxed);
    worker_flags[thread].idle.store(false, std::memory_order_relaxed);
    worker_flags[thread].exited.store(false, std::memory_order_relaxed);
    control.check_countdown = CheckInterval;
    control.check_interval = CheckInterval;
    control.last_info_time = 0.0;

    RootInfo& info = search_threads[thread].root;
    clear_time_flags(info.flags);
    info.current_move = NoMove;
    info.current_move_index = 0;
    info.move_count = 0;
    info.depth = 0;

    SearchState& state = search_threads[thread].state;
    // A search answered from the book never starts the clocks: its report must read 0,
    // not the time since the previous search began.
    timer_reset(state.timer);
    state.stats = ThreadStats{0, 0, 0.0, 0.0, 0.0};
    state.max_height = 0;
    state.depth = 0;
    state.null_reply_height = -1;

    // Workers search line 0 only; the main thread keeps the index its last search ended on.
    const int line = thread == 0 ? state.line_index : 0;
    if (line >= 0 && line < MaxLines) empty_root_line(search_threads[thread].lines[line]);
}

TimeFlags& main_flags() { return search_threads[0].root.flags; }

bool node_limit_reached() { return search_limits.node_limited && total_nodes() >= search_limits.node_limit; }

// A limit that ends the search whether or not it is infinite.
bool binding_limit_reached() { return search_limits.node_limit_binds && node_limit_reached(); }

}  // namespace

SearchReports search_reports = NoReports;

// Null entries are replaced here, once, so that the search can call every slot without testing it.
void search_set_reports(const SearchReports& reports) {
    search_reports = reports;
    if (search_reports.search_started == nullptr) search_reports.search_started = NoReports.search_started;
    if (search_reports.depth_started == nullptr) search_reports.depth_started = NoReports.depth_started;
    if (search_reports.current_move == nullptr) search_reports.current_move = NoReports.current_move;
    if (search_reports.line_found == nullptr) search_reports.line_found = NoReports.line_found;
    if (search_reports.depth_finished == nullptr) search_reports.depth_finished = NoReports.depth_finished;
    if (search_reports.periodic == nullptr) search_reports.periodic = NoReports.periodic;
    if (search_reports.poll_input == nullptr) search_reports.poll_input = NoReports.poll_input;
    if (search_reports.notice == nullptr) search_reports.notice = NoReports.notice;
}

void search_reset() {
    search_limits.infinite = false;
    search_limits.depth_limited = false;
    search_limits.time_limited = false;
    search_limits.depth_limit = 0;
    search_limits.time_normal = 0.0;
    search_limits.time_max = 0.0;
    search_limits.node_limited = false;
    search_limits.node_limit = 0;
    search_limits.node_limit_binds = false;
    movelist_clear(search_limits.search_moves);
    search_limits.clock_only = false;
    search_limits.main_thread_only = false;
    search_limits.overlook_threshold = 0;
    search_limits.overlook_seed = 0;
    search_limits.tablebases = TablebaseSearch{};
    for (int thread = 0; thread < thread_count; ++thread) reset_thread(thread);
}

void search_set_node_limit(std::int64_t limit) {
    search_limits.node_limited = true;
    search_limits.node_limit = limit;
    // The main thread compares the total at its checks: check often enough that all
    // threads together overshoot the limit by a few percent at most.
    const int searching = search_limits.main_thread_only ? 1 : thread_count;
    const std::int64_t interval = limit / (NodeCheckShare * searching);
    const int check = static_cast<int>(std::clamp<std::int64_t>(interval, 1, CheckInterval));
    for (int thread = 0; thread < thread_count; ++thread) {
        search_threads[thread].control.check_countdown = check;
        search_threads[thread].control.check_interval = check;
    }
}

void periodic_check(int thread) {
    ThreadControl& control = search_threads[thread].control;
    if (thread != 0) {
        if (control.stop.load(std::memory_order_relaxed)) throw SearchAborted{};
        // Under a node limit each worker also ends on its own once the total is reached,
        // so that a main thread that gets less of the processor cannot let the others
        // run far past it. (The limits are written before the workers are woken.)
        if (node_limit_reached()) throw SearchAborted{};
        return;
    }

    update_thread_stats(0);
    const double elapsed = search_threads[0].state.stats.time;
    if (elapsed >= control.last_info_time + PeriodicReportSeconds) {
        control.last_info_time = elapsed;
        search_reports.periodic();
    }

    search_reports.poll_input();

    TimeFlags& flags = main_flags();
    if (node_limit_reached()) flags.stop_requested.store(true, std::memory_order_relaxed);
    if (search_limits.depth_limited && search_threads[0].state.depth > search_limits.depth_limit)
        flags.stop_requested.store(true, std::memory_order_relaxed);
    if (search_limits.time_limited) {
        if (elapsed >= search_limits.time_max) flags.stop_requested.store(true, std::memory_order_relaxed);
        // Past the target time, end the search unless it is in trouble or in the middle of
        // the root list, where a better move may be about to show.
        if (elapsed >= search_limits.time_normal && !flags.score_dropped.load(std::memory_order_relaxed) &&
            !flags.score_dropped_before.load(std::memory_order_relaxed) && search_threads[0].root.current_move_index == 0)
            flags.stop_requested.store(true, std::memory_order_relaxed);
    }

    if (!control.may_stop.load(std::memory_order_relaxed)) return;
    if (control.stop.load(std::memory_order_relaxed)) throw SearchAborted{};
    if (flags.stop_requested.load(std::memory_order_relaxed) && !search_limits.infinite) throw SearchAborted{};
    if (binding_limit_reached()) throw SearchAborted{};
}

bool end_of_line_tests(int depth, int line_index) {
    ThreadControl& control = search_threads[0].control;
    TimeFlags& flags = main_flags();
    control.may_stop.store(true, std::memory_order_relaxed);

    if (depth == 1) {
        const MoveList& list = search_threads[0].root.root_list;
        if (list.size > 1 && list.value[1] + EasyMoveMargin < list.value[0])
            flags.easy_move.store(true, std::memory_order_relaxed);
    } else {
        flags.score_dropped_before.store(flags.score_dropped.load(std::memory_order_relaxed),
                                         std::memory_order_relaxed);
        flags.score_dropped.store(false, std::memory_order_relaxed);
    }

    flags.previous_best_score.store(search_threads[0].lines[0].score, std::memory_order_relaxed);

    if (search_limits.depth_limited && line_index >= search_limits.last_line() && depth >= search_limits.depth_limit)
        flags.stop_requested.store(true, std::memory_order_relaxed);
    if (node_limit_reached()) flags.stop_requested.store(true, std::memory_order_relaxed);

    if (search_limits.time_limited) {
        const double elapsed = timer_elapsed_real(search_threads[0].state.timer);
        const double normal = search_limits.time_normal;
        const bool dropped_before = flags.score_dropped_before.load(std::memory_order_relaxed);
        if (elapsed >= normal && !dropped_before) flags.stop_requested.store(true, std::memory_order_relaxed);
        if (elapsed >= EasyMoveTimeShare * normal && flags.easy_move.load(std::memory_order_relaxed))
            flags.stop_requested.store(true, std::memory_order_relaxed);
        if (elapsed >= SteadyTimeShare * normal && !dropped_before && !flags.best_changed.load(std::memory_order_relaxed))
            flags.stop_requested.store(true, std::memory_order_relaxed);
    }

    if (control.stop.load(std::memory_order_relaxed) || binding_limit_reached()) return true;
    return flags.stop_requested.load(std::memory_order_relaxed) && !search_limits.infinite;
}

void score_drop_test(int score, int depth) {
    TimeFlags& flags = main_flags();
    // With a previous score of 30 the threshold is -19: a score of -20 is a drop, -19 is not. A
    // later report at or above the threshold clears the mark again.
    if (depth > 1 && score < flags.previous_best_score.load(std::memory_order_relaxed) - ScoreDropMargin) {
        flags.score_dropped.store(true, std::memory_order_relaxed);
        flags.easy_move.store(false, std::memory_order_relaxed);
        // A search in trouble gets more time. Requests from the node limit or time_max return at
        // the next periodic check.
        flags.stop_requested.store(false, std::memory_order_relaxed);
    } else {
        flags.score_dropped.store(false, std::memory_order_relaxed);
    }
}

// Writes the flags of the calling thread, while the stop tests read those of thread 0, so a
// worker's call has no effect on the time control.
void research_event(int thread) {
    TimeFlags& flags = search_threads[thread].root.flags;
    // Rules out the early stop at 0.6 of the normal time in end_of_line_tests.
    flags.best_changed.store(true, std::memory_order_relaxed);
    flags.easy_move.store(false, std::memory_order_relaxed);
    flags.stop_requested.store(false, std::memory_order_relaxed);
}

}  // namespace veskar
