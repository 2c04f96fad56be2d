#include "search/search.h"

#include <algorithm>
#include <atomic>

#include "book/book.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/choice.h"
#include "search/control.h"
#include "search/history.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

namespace {

constexpr int ForcedDepth = 4;   // in a game, a position with one legal move is searched this far

int multipv_lines() {
    int lines = option_get_int(OptionId::MultiPv);
    if (lines < 1) lines = 1;
    if (lines > MaxLines) lines = MaxLines;
    return lines;
}

// One thread's iterations, depth 1 upwards. The main thread searches every multi-PV line
// of a depth, reports, and applies the stop tests after each line. Workers search line 0
// only, with no reports and no time tests, and end when told to; under a depth limit a
// worker ends after the limit depth and goes idle, as the main thread ends there: the
// line played is the deepest one, and a line deeper than asked would otherwise be played.
// (The limits are written before the workers are woken, and stay during the search.) A
// search under the strength limit is the main thread's alone: its workers go idle at once.
void iterate(SearchThread& thread) {
    const int index = thread_index(thread);
    const bool is_main = index == 0;
    SearchState& state = thread.state;
    RootInfo& info = thread.root;
    const int last_depth = !is_main && search_limits.depth_limited ? std::clamp(search_limits.depth_limit, 1, MaxDepth)
                                                                : MaxDepth;
    const int line_count = is_main ? search_limits.line_count : 1;
    if (!is_main && search_limits.main_thread_only) return;
    for (int depth = 1; depth <= last_depth; depth++) {
        if (!is_main) thread.control.may_stop.store(true, std::memory_order_relaxed);
        for (int line = 0; line < line_count; line++) {
            if (is_main) {
                state.line_index = line;
                if (line == 0) search_reports.depth_started(depth);
            }
            state.depth = depth;
            if (is_main) {
                info.flags.score_dropped.store(false, std::memory_order_relaxed);
                info.flags.best_changed.store(false, std::memory_order_relaxed);
            }
            state.board = root_board;
            search_root(info.root_list, depth, depth == 1, thread);
            update_thread_stats(index);
            if (!is_main) continue;
            if (line == line_count - 1) {
                choice_iteration_finished();
                search_reports.depth_finished(depth);
            }
            if (end_of_line_tests(depth, line)) return;
        }
    }
}

}  // namespace

void search_prepare(MoveList& root_list, Board& board, SearchThread& thread) {
    movelist_value_by_code(root_list);
    movelist_sort(root_list);
    TtHit hit;
    const int hash_move = tt_probe(board.key, hit) ? hit.move : NoMove;
    order_moves(root_list, board, 0, hash_move, thread);
    movelist_sort(root_list);
}

void search_iterate(int index) {
    SearchThread& thread = search_threads[index];
    SearchState& state = thread.state;
    RootInfo& info = thread.root;
    try {
        movelist_copy(info.root_list, root_move_list);
        state.board = root_board;
        timer_reset(state.timer);
        timer_start(state.timer);
        history_clear(thread);
        search_prepare(info.root_list, state.board, thread);
        iterate(thread);
    } catch (const SearchAborted&) {
        // Everything the result needs lives outside the recursion: the root lines,
        // the table, the statistics.
        update_thread_stats(index);
    }
}

namespace {

// The book's move, when the book is on, the search is no infinite analysis and the move
// is one the search may play: reported as thread 0's line. False when there is none.
bool book_line() {
    if (!option_get_bool(OptionId::OwnBook) || search_limits.infinite) return false;
    const BookProbe probe = book_move(root_board);
    if (probe.problem != nullptr) search_reports.notice(probe.problem);
    const Move m = probe.move;
    const MoveList& allowed = search_limits.search_moves;
    if (m == NoMove || (allowed.size != 0 && !movelist_contains(allowed, m))) return false;
    RootLine& line = search_threads[0].lines[0];
    line.move = m;
    line.score = 1;
    line.bound = BoundExact;
    line.depth = 1;
    line.seldepth = search_threads[0].state.max_height;
    line.moves[0] = m;
    line.moves[1] = NoMove;
    search_reports.line_found(0);
    return true;
}

// The root moves to search, and the limits that depend on them.
void root_moves_prepare() {
    gen_legal_moves(root_move_list, root_board);
    root_legal_count = root_move_list.size;
    if (root_move_list.size <= 1 && search_limits.clock_only) {
        search_limits.depth_limited = true;
        search_limits.depth_limit = ForcedDepth;
    }
    // "searchmoves": the root searches the listed legal moves only (parse_go kept just
    // those); a list without one legal move leaves every move in.
    if (search_limits.search_moves.size > 0) movelist_copy(root_move_list, search_limits.search_moves);
    // In the endgame tables, only the moves that keep the best outcome are searched.
    search_limits.tablebases = tablebase_search_start(root_move_list, root_board, search_threads[0]);
    strength_limit_search();
    search_limits.line_count = std::min(search_limits.line_count, root_move_list.size);
    search_limits.shown_line_count = std::min(search_limits.shown_line_count, search_limits.line_count);
}

// Thread 0 has finished: the workers are told to stop, and waited for until idle.
void workers_stop() {
    for (int t = 1; t < thread_count; t++) {
        search_threads[t].control.stop.store(true, std::memory_order_relaxed);
    }
    for (int t = 1; t < thread_count; t++) {
        while (!worker_flags[t].idle.load(std::memory_order_acquire)) {
        }
    }
}

}  // namespace

PlayedLine search_start() {
    search_reports.search_started();
    choice_clear();
    search_limits.line_count = multipv_lines();
    search_limits.shown_line_count = search_limits.line_count;
    for (int t = 0; t < thread_count; t++) search_threads[t].state.line_index = 0;

    // A book move is played without the tables.
    search_limits.tablebases = TablebaseSearch{};
    if (book_line()) return choose_played_line();
    root_moves_prepare();
    // One shared copy of the pruning options, written before any worker runs.
    pruning_config_read();
    tt_new_search();

    threads_resume();
    search_iterate(0);
    workers_stop();
    strength_wait();
    return choose_played_line();
}

}  // namespace veskar
