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

}  // namespace

int search_root(MoveList& root_list, int depth, bool first_iteration, SearchThread& thread) {
    Board& board = thread.state.board;
    SearchState& state = thread.state;
    state.stats.nodes++;
    thread.control.check_countdown--;

    RootInfo& info = thread.root;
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
        info.depth = depth;
        info.move_count = root_list.size;
        info.current_move = static_cast<Move>(m);
        info.current_move_index = i;
        search_reports.current_move(thread_index(thread));

        // The position's own legal count: a searchmoves list of one is no single reply.
        const bool single_reply = board_in_check(board) && root_legal_count == 1;
        const ChildDepth next = next_depth(depth, m, board, single_reply, PvParent, NoCaptureExtended);
        UndoRecord undo;
        make_move(board, m, undo);
        int v;
        if (first_iteration || best == ScoreNone) {
            v = -search_dispatch(thread, -RootWindow, -alpha, next.depth, 1, child_line, PvNode,
                                 next.capture_extended, next.no_check);
            root_list.value[i] = static_cast<std::int16_t>(v);
        } else {
            v = -search_dispatch(thread, -alpha - 1, -alpha, next.depth, 1, child_line, CutNode,
                                 next.capture_extended, next.no_check);
            if (v > alpha) {
                research_event(thread_index(thread));
                search_reports.current_move(thread_index(thread));
                v = -search_dispatch(thread, -RootWindow, -alpha, next.depth, 1, child_line,
                                     PvNode, next.capture_extended, next.no_check);
                root_list.value[i] = static_cast<std::int16_t>(v <= alpha ? FailedLow : v);
            } else {
                root_list.value[i] = FailedLow;
            }
        }
        unmake_move(board, m, undo);

        if (v > best) {
            if (best == ScoreNone || v > alpha) {
                result.move = m;
                result.score = tablebase_root_score(v);
                result.bound = BoundExact;
                result.depth = depth;
                line_join(result.moves, m, child_line);
                search_reports.line_found(thread_index(thread));
            }
            best = v;
            if (v > alpha && !first_iteration) alpha = v;
        }
    }

    movelist_sort(root_list);
    if (best >= -(ScoreMate - 1) && best <= ScoreMate - 1) tt_store_line(result.moves, board);
    return best;
}

}  // namespace veskar
