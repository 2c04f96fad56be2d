#include "search/pruning.h"

#include <algorithm>

#include "board/attack.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/history.h"
#include "search/line.h"
#include "search/node.h"
#include "search/ordering.h"
#include "search/state.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

PruningConfig pruning_config;

namespace {

constexpr int RazorMargin = 300;

int threshold_from_percent(int percent) { return (percent * HistoryRatioOne + 50) / 100; }

// Verification of a null-move fail high: a plain search of the same position at
// reduced depth with the entry window. Kept out of the node's frame: it needs a
// picker and a line of its own.
[[gnu::noinline]] bool verify_null_move(SearchThread& thread, const NullMoveNode& node, int& result) {
    Board& board = thread.state.board;
    const int alpha = node.alpha, beta = node.beta, depth = node.depth, height = node.height;
    Move* const pv_out = node.pv_out;
    Move* const child_line = node.child_line;
    node_enter(height, thread);
    const int vd = depth - pruning_config.verify_reduction;
    CheckerList checkers;
    clear_checkers(checkers);   // the null move is tried only out of check
    MovePicker picker;
    picker_init(picker, board, checkers, vd, height, node.hash_move, thread);
    Move line[LineCapacity];
    line[0] = NoMove;
    LoopScore score{ScoreNone, NoMove, alpha};
    bool searched = false;
    for (Move m = picker_next(picker, thread); m != NoMove; m = picker_next(picker, thread)) {
        const ChildDepth next = next_depth(vd, m, board, OtherReplies, NonPvParent, NoCaptureExtended);
        UndoRecord undo;
        make_move(board, m, undo);
        const int v = -search_dispatch(thread, -beta, -score.alpha, next.depth, height + 1, line, AllNode,
                                       next.capture_extended, next.no_check);
        unmake_move(board, m, undo);
        searched = true;
        if (loop_score_take(score, m, v, beta, child_line, line)) break;
    }
    const int r = searched ? score.best : 0;
    if (r < beta) return false;
    // Without a searched move the buffer still holds the null move's reply line,
    // which belongs to the other side: the node's line stays empty then.
    if (searched) line_copy(pv_out, child_line);
    // A score at or above beta came from the move that broke the loop: a cutoff (the
    // moves before it are not counted as tries here).
    if (score.best_move != NoMove) history_cutoff(score.best_move, board, depth, height, nullptr, 0, thread);
    tt_store(board.key, score.best_move, depth, bound_flags(r, alpha, beta), score_to_tt(r, height));
    result = r;
    return true;
}

}  // namespace

// null_fail_high makes the null move ask for a static evaluation of at least beta, except at low
// depth; verify_endgame limits verification to a side with at most three pieces, king included.
void pruning_config_read() {
    PruningConfig& c = pruning_config;
    const char* null_text = option_get(OptionId::NullMovePruning);
    if (string_equal_nocase(null_text, "Always")) {
        c.null_enabled = true;
        c.null_fail_high = false;
    } else if (string_equal_nocase(null_text, "Never")) {
        c.null_enabled = false;
        c.null_fail_high = false;
    } else {
        c.null_enabled = true;   // "Fail High", and any text the combo does not know
        c.null_fail_high = true;
    }
    c.null_reduction = option_get_spin(OptionId::NullMoveReduction);
    const char* verify_text = option_get(OptionId::VerificationSearch);
    if (string_equal_nocase(verify_text, "Always")) {
        c.verify_enabled = true;
        c.verify_endgame = false;
    } else if (string_equal_nocase(verify_text, "Never")) {
        c.verify_enabled = false;
        c.verify_endgame = false;
    } else {
        c.verify_enabled = true;   // "Endgame", and any unknown text
        c.verify_endgame = true;
    }
    c.verify_reduction = option_get_spin(OptionId::VerificationReduction);
    c.reduce_enabled = option_get_bool(OptionId::HistoryPruning);
    c.history_threshold = threshold_from_percent(option_get_spin(OptionId::HistoryThreshold));
    c.extended_history = option_get_bool(OptionId::ExtendedHistoryPruning);
    c.extended_history_threshold = threshold_from_percent(option_get_spin(OptionId::ExtendedHistoryThreshold));
    c.futility_enabled = option_get_bool(OptionId::FutilityPruning);
    c.futility_margin = option_get_spin(OptionId::FutilityMargin);
    c.extended_futility_margin = option_get_spin(OptionId::ExtendedFutilityMargin);
    c.delta_enabled = option_get_bool(OptionId::DeltaPruning);
    c.delta_margin = option_get_spin(OptionId::DeltaMargin);
    c.quiesce_check_plies = option_get_spin(OptionId::QuiescenceCheckPlies);
}

bool razoring(SearchThread& thread, int beta, int height, bool in_check, Move* pv_out, int& result) {
    Board& board = thread.state.board;
    const int e = evaluate(board, beta - RazorMargin - 1, beta - RazorMargin, thread.caches);
    if (e >= beta - RazorMargin) return false;
    const int v = search_quiesce(thread, beta - 1, beta, 0, height, pv_out,
                                 1 - pruning_config.quiesce_check_plies, !in_check);
    if (v >= beta) return false;
    result = v;
    return true;
}

bool null_move(SearchThread& thread, const NullMoveNode& node, int& result) {
    Board& board = thread.state.board;
    const int alpha = node.alpha, beta = node.beta, depth = node.depth, height = node.height;
    const PruningConfig& c = pruning_config;
    if (node.in_check || score_is_mate(beta) || board.piece_count[board.turn] <= 1) return false;
    if (c.null_fail_high && depth > c.null_reduction + 1) {
        if (evaluate(board, alpha, beta, thread.caches) < beta) return false;
    }
    UndoRecord undo;
    make_null_move(board, undo);
    const int outer_null_reply = thread.state.null_reply_height;
    thread.state.null_reply_height = height + 1;
    // Out of check before the null move, the other side cannot be in check after it: the
    // position was legal.
    const int v = -search_dispatch(thread, -beta, 1 - beta, depth - c.null_reduction - 1,
                                   height + 1, node.child_line, -node.node_type, NoCaptureExtended,
                                   KnownOutOfCheck);
    thread.state.null_reply_height = outer_null_reply;
    unmake_null_move(board, undo);
    if (v < beta) return false;
    if (c.verify_enabled && depth > c.verify_reduction) {
        const bool skip_verification = c.verify_endgame && board.piece_count[board.turn] > 3;
        if (!skip_verification) {
            return verify_null_move(thread, node, result);
        }
    }
    const int capped = std::min(v, ScoreMateLimit);
    tt_store(board.key, NoMove, depth, bound_flags(capped, alpha, beta),
             score_to_tt(capped, height));
    result = capped;
    return true;
}

}  // namespace veskar
