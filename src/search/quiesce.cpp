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
#include "search/strength.h"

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
    // This side has nothing but its king, so a non-empty square without the enemy's colour bit can
    // only be border and counts as blocked. The king stays on the board during is_attacked; a
    // slider hidden behind it would be giving check, and the caller asks only when not in check.
    for (int step : steps) {
        const int to = king + step;
        const int piece = board.square[to];
        if (piece != Empty && (piece & colour_bit(enemy)) == 0) continue;
        if (!is_attacked(board, to, enemy)) return false;
    }
    return true;
}

// The start of a quiescence node's move loop: in check there is no stand pat (every
// evasion is searched); otherwise the static value stands pat (a value at or above beta
// ends the node, returned in result, as does a cornered king's stalemate) and sets the
// delta base. True when the node ends here.
[[gnu::always_inline]] inline bool stand_pat(SearchThread& thread, int alpha, int beta, bool in_check,
                                             LoopScore& score, int& delta_base, int& result) {
    Board& board = thread.state.board;
    score = {ScoreNone, NoMove, alpha};
    delta_base = DeltaOff;
    if (in_check) return false;
    if (cornered_king_stalemate(board)) {
        result = ScoreDraw;
        return true;
    }
    const int v = evaluate(board, alpha, beta, thread.caches);
    score.best = v;
    if (v >= beta) {
        result = v;
        return true;
    }
    if (v > alpha) score.alpha = v;
    if (pruning_config.delta_enabled) delta_base = v + pruning_config.delta_margin;
    return false;
}

// Delta pruning of move m (may_delta: allowed at this node): a move that cannot lift the
// score to alpha and gives no check is skipped, its optimistic value kept as the best
// score if above it. Otherwise child_no_check says whether the move is known to give no
// check (the check stage's moves check by construction; the others are tested here,
// which costs less than the child's search for checkers).
[[gnu::always_inline]] inline bool delta_prunes(int m, Board& board, bool may_delta, int delta_base,
                                                const QuiescePicker& picker, LoopScore& score, Move* pv_out,
                                                bool& child_no_check) {
    const int optimistic = may_delta ? delta_value(m, board, delta_base) : DeltaNever;
    if (optimistic <= score.alpha) {
        if (!move_gives_check(m, board)) {
            loop_score_floor(score, optimistic, pv_out);
            return true;
        }
        child_no_check = false;
    } else {
        child_no_check = picker.stage != StageQuiesceChecks && !move_gives_check(m, board);
    }
    return false;
}

}  // namespace

// The quiescence node, in eight steps.
int search_quiesce(SearchThread& thread, int alpha, int beta, int qdepth, int height, Move* pv_out,
                   int check_limit, bool no_check) {
    Board& board = thread.state.board;
    // 1. Bookkeeping: an empty line, the evaluation's entries fetched early, the node counted.
    pv_out[0] = NoMove;
    eval_prefetch(board, thread.caches);
    node_enter(height, thread);

    // 2. Draws by rule, repetition or recognised material; 3. the mate-distance window.
    if (board_is_draw(board) || is_recognised_draw(board, thread.caches)) return ScoreDraw;
    int window_score;
    if (mate_distance_window(board, height, alpha, beta, window_score)) return window_score;
    const bool non_pv = beta == alpha + 1;

    // 4. Check, and the height limit.
    CheckerList checkers;
    if (no_check) clear_checkers(checkers);
    else compute_checkers(checkers, board);
    const bool in_check = checkers.count != 0;
    if (height > MaxHeight) return evaluate(board, alpha, beta, thread.caches);
    if (in_check) qdepth++;   // an evasion ply does not use up a check ply

    // 5. The stand pat.
    LoopScore score;
    int delta_base;
    int result;
    if (stand_pat(thread, alpha, beta, in_check, score, delta_base, result)) return result;

    // 6. The moves: captures (and checks while check plies are left), or the evasions.
    QuiescePicker picker;
    quiesce_picker_init(picker, board, checkers, !in_check && qdepth >= check_limit);
    Move child_line[LineCapacity];
    child_line[0] = NoMove;
    const bool may_delta = pruning_config.delta_enabled && non_pv && !in_check;
    // A capture the delta test would prune that does not even raise best changes
    // nothing: the picker drops it unseen (see QuiescePicker).
    picker.delta_base = delta_base;
    // The strength limit's player may not see a capture or a check (an evasion he does).
    const bool may_overlook = !in_check && strength_overlooking();

    // 7. The move loop: delta pruning, the move, the child, a better score or the cutoff.
    for (;;) {
        picker.drop_bound = may_delta ? score.best : QuiesceDropNone;
        const Move m = quiesce_picker_next(picker);
        if (m == NoMove) break;
        if (may_overlook && strength_overlooks(board.key, m)) continue;
        bool child_no_check;
        if (delta_prunes(m, board, may_delta, delta_base, picker, score, pv_out, child_no_check)) continue;
        UndoRecord undo;
        make_move(board, m, undo);
        const int v = -search_quiesce(thread, -beta, -score.alpha, qdepth - 1, height + 1, child_line,
                                      check_limit, child_no_check);
        unmake_move(board, m, undo);
        if (loop_score_take(score, m, v, beta, pv_out, child_line)) return v;
    }

    // 8. No move: mated in check; else the best score.
    return score.best == ScoreNone ? height - ScoreMate : score.best;
}

}  // namespace veskar
