#include "board/make_move.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/control.h"
#include "search/line.h"
#include "search/node.h"
#include "search/state.h"
#include "search/tablebase.h"
#include "search/tt.h"

namespace veskar {

namespace {

// The root searches inside (-ScoreMate, ScoreMate); in the root list a move that failed
// low on its window sorts as -ScoreMate, one not searched yet at this depth as ScoreNone.
constexpr int RootWindow = ScoreMate;
constexpr int FailedLow = -ScoreMate;
constexpr int Unsearched = ScoreNone;

// Multi-PV: a later line leaves out the moves that head the earlier lines.
bool heads_earlier_line(int m, int line, SearchThread& thread) {
    for (int k = 0; k < line; k++) {
        if (thread.lines[k].move == m) return true;
    }
    return false;
}

// The move about to be searched, for the progress reports.
void announce_root_move(SearchThread& thread, const MoveList& root_list, int depth, int i) {
    RootInfo& info = thread.root;
    info.depth = depth;
    info.move_count = root_list.size;
    info.current_move = static_cast<Move>(root_list.move[i]);
    info.current_move_index = i;
    search_reports.current_move(thread_index(thread));
}

// The score of root move m. With full_window (the first move searched, or any move of
// the first iteration) the move is searched on the whole window; a later one on a null
// window first, and again on the whole window when it beats alpha. value: the move's
// sort value in the root list (FailedLow for a move that did not beat alpha).
int root_move_score(SearchThread& thread, int m, const ChildDepth& next, int alpha, bool full_window,
                    Move* child_line, std::int16_t& value) {
    Board& board = thread.state.board;
    UndoRecord undo;
    make_move(board, m, undo);
    int v;
    if (full_window) {
        v = -search_dispatch(thread, -RootWindow, -alpha, next.depth, 1, child_line, PvNode,
                             next.capture_extended, next.no_check);
        value = static_cast<std::int16_t>(v);
    } else {
        v = -search_dispatch(thread, -alpha - 1, -alpha, next.depth, 1, child_line, CutNode,
                             next.capture_extended, next.no_check);
        if (v > alpha) {
            research_event(thread_index(thread));
            search_reports.current_move(thread_index(thread));
            v = -search_dispatch(thread, -RootWindow, -alpha, next.depth, 1, child_line,
                                 PvNode, next.capture_extended, next.no_check);
            value = static_cast<std::int16_t>(v <= alpha ? FailedLow : v);
        } else {
            value = FailedLow;
        }
    }
    unmake_move(board, m, undo);
    return v;
}

// The root line this thread reports: move m, its score and the line under it.
void set_root_line(SearchThread& thread, RootLine& result, int m, int v, int depth, const Move* child_line) {
    result.move = m;
    result.score = tablebase_root_score(search_limits.tablebases, v);
    result.bound = BoundExact;
    result.depth = depth;
    result.seldepth = thread.state.max_height;
    line_join(result.moves, m, child_line);
    search_reports.line_found(thread_index(thread));
}

}  // namespace

int search_root(MoveList& root_list, int depth, bool first_iteration, SearchThread& thread) {
    Board& board = thread.state.board;
    SearchState& state = thread.state;
    state.stats.nodes++;
    thread.control.check_countdown--;

    const int line = state.line_index;
    RootLine& result = thread.lines[line];
    if (line == 0) {
        for (int i = 0; i < root_list.size; i++) root_list.value[i] = Unsearched;
    }
    int best = ScoreNone;
    int alpha = -RootWindow;
    Move child_line[LineCapacity];
    child_line[0] = NoMove;

    for (int i = 0; i < root_list.size; i++) {
        const int m = root_list.move[i];
        if (line > 0 && heads_earlier_line(m, line, thread)) continue;
        announce_root_move(thread, root_list, depth, i);
        // The position's own legal count: a searchmoves list of one is no single reply.
        const bool single_reply = board_in_check(board) && root_legal_count == 1;
        const ChildDepth next = next_depth(depth, m, board, single_reply, PvParent, NoCaptureExtended);
        const int v = root_move_score(thread, m, next, alpha, first_iteration || best == ScoreNone, child_line,
                                      root_list.value[i]);
        if (v > best) {
            if (best == ScoreNone || v > alpha) set_root_line(thread, result, m, v, depth, child_line);
            best = v;
            if (v > alpha && !first_iteration) alpha = v;
        }
    }

    movelist_sort(root_list);
    if (best >= -(ScoreMate - 1) && best <= ScoreMate - 1) tt_store_line(result.moves, board);
    return best;
}

}  // namespace veskar
