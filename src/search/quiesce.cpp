#include "board/attack.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/line.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "search/state.h"

namespace veskar {

namespace {

constexpr int DeltaOff = ScoreMate;   // a delta base no capture falls below

// A lone king in a corner with every step blocked or attacked: no move at all.
bool cornered_king_stalemate(const Board& board) {
    const int side = board.turn;
    if (board.piece_count[side] != 1 || board.pawn_count[side] != 0) return false;
    const int king = board.piece_list[side][0];
    if (king != SquareA1 && king != SquareH1 && king != SquareA8 && king != SquareH8) return false;
    static constexpr int steps[8] = {-17, -16, -15, -1, 1, 15, 16, 17};
    const int enemy = side ^ 1;
    for (int step : steps) {
        const int to = king + step;
        const int piece = board.square[to];
        if (piece != Empty && (piece & colour_bit(enemy)) == 0) continue;
        if (!is_attacked(board, to, enemy)) return false;
    }
    return true;
}

}  // namespace

int search_quiesce(SearchThread& thread, int alpha, int beta, int qdepth, int height, Move* pv_out,
                   int check_limit, bool no_check) {
    Board& board = thread.state.board;
    pv_out[0] = NoMove;
    eval_prefetch(board, thread.caches);
    node_enter(height, thread);

    if (board_is_draw(board) || is_recognised_draw(board, thread.caches)) return ScoreDraw;

    int window_score;
    if (mate_distance_window(board, height, alpha, beta, window_score)) return window_score;
    const bool non_pv = beta == alpha + 1;

    CheckerList checkers;
    if (no_check) clear_checkers(checkers);
    else compute_checkers(checkers, board);
    const bool in_check = checkers.count != 0;
    if (height > MaxHeight) return evaluate(board, alpha, beta, thread.caches);

    const PruningConfig& config = pruning_config;
    int best;
    int a;
    int delta_base;
    if (in_check) {
        best = ScoreNone;
        a = alpha;
        delta_base = DeltaOff;
        qdepth++;   // an evasion ply does not use up a check ply
    } else {
        if (cornered_king_stalemate(board)) return ScoreDraw;
        const int v = evaluate(board, alpha, beta, thread.caches);
        best = v;
        if (v > alpha) {
            if (v >= beta) return v;
            a = v;
        } else {
            a = alpha;
        }
        delta_base = config.delta_enabled ? v + config.delta_margin : DeltaOff;
    }

    QuiescePicker picker;
    quiesce_picker_init(picker, board, checkers, !in_check && qdepth >= check_limit);
    Move child_line[LineCapacity];
    child_line[0] = NoMove;
    const bool may_delta = config.delta_enabled && non_pv && !in_check;

    // A capture the delta test would prune that does not even raise best changes
    // nothing: the picker drops it unseen (see QuiescePicker).
    picker.delta_base = delta_base;
    for (;;) {
        picker.drop_bound = may_delta ? best : QuiesceDropNone;
        const Move m = quiesce_picker_next(picker);
        if (m == NoMove) break;
        bool child_no_check;
        const int optimistic = may_delta ? delta_value(m, board, delta_base) : DeltaNever;
        if (optimistic <= a) {
            if (!move_gives_check(m, board)) {
                if (optimistic > best) {
                    best = optimistic;
                    pv_out[0] = NoMove;
                }
                continue;
            }
            child_no_check = false;
        } else {
            // The check stage's moves check by construction; the others are tested here,
            // which costs less than the child's search for checkers.
            child_no_check = picker.stage != StageQuiesceChecks && !move_gives_check(m, board);
        }
        UndoRecord undo;
        make_move(board, m, undo);
        const int v = -search_quiesce(thread, -beta, -a, qdepth - 1, height + 1, child_line,
                                      check_limit, child_no_check);
        unmake_move(board, m, undo);
        if (v > best) {
            best = v;
            line_join(pv_out, m, child_line);
            if (v > a) {
                if (v >= beta) return v;
                a = v;
            }
        }
    }
    return best == ScoreNone ? height - ScoreMate : best;
}

}  // namespace veskar
