#include "search/node.h"

#include "board/attack.h"
#include "board/make_move.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/control.h"
#include "search/history.h"
#include "search/line.h"
#include "search/ordering.h"
#include "search/pruning.h"
#include "search/state.h"
#include "search/strength.h"
#include "search/tablebase.h"
#include "search/tt.h"

namespace veskar {

namespace {

constexpr int ExtensionExchangeFloor = -100;

inline bool captures_piece(int m, const Board& board) {
    const int victim = board.square[move_to(m)];
    return victim != Empty && (victim & (WhitePawnBit | BlackPawnBit)) == 0;
}

// Captures that leave (or nearly leave) only kings and pawns decide the game: they are
// searched a ply deeper on the principal variation.
inline bool is_endgame_capture(int m, const Board& board) {
    if (!captures_piece(m, board)) return false;
    const int white = board.piece_count[White];
    const int black = board.piece_count[Black];
    return white + black == 3 || (white == 3 && black == 2) || (white == 2 && black == 3);
}

// Whether the table's entry settles a non-PV node: deep enough, or a mate bound in its own
// direction whatever its depth, and exact or beyond the window; v is then the node's score.
inline bool tt_cutoff(const TtHit& hit, int depth, int height, int alpha, int beta, int& v) {
    int flags = hit.flags;
    if (depth > hit.depth) {
        if (hit.score < -ScoreMateLimit && (flags & BoundUpper)) flags = BoundUpper;
        else if (hit.score > ScoreMateLimit && (flags & BoundLower)) flags = BoundLower;
        else return false;
    }
    v = score_from_tt(hit.score, height);
    return flags == BoundExact || ((flags & BoundLower) && v >= beta) || ((flags & BoundUpper) && v <= alpha);
}

// The extension rule of a PV node's move: kept out of the move loop, as few moves take it.
[[gnu::noinline]] ChildDepth pv_child_depth(int depth, int m, Board& board, bool single_reply,
                                            bool parent_extended_capture) {
    if (is_endgame_capture(m, board)) return {depth, false, false};
    if (single_reply) return {depth, false, false};
    if (move_gives_check(m, board)) return {depth, false, false};
    if (is_passed_pawn_move(m, board)) return {depth, false, true};
    if (board.square[move_to(m)] != Empty && !parent_extended_capture
        && exchange_value(m, board) >= ExtensionExchangeFloor) {
        return {depth, true, true};
    }
    return {depth - 1, false, true};
}

// next_depth inlined into the node's move loop: most moves end at the check test.
[[gnu::always_inline]] inline ChildDepth child_depth(int depth, int m, Board& board, bool single_reply, bool is_pv,
                                                     bool parent_extended_capture) {
    if (is_pv) return pv_child_depth(depth, m, board, single_reply, parent_extended_capture);
    if (single_reply) return {depth, false, false};
    if (!move_gives_check(m, board)) return {depth - 1, false, true};
    if (exchange_value(m, board) >= ExtensionExchangeFloor) return {depth, false, false};
    return {depth - 1, false, false};
}

// search_dispatch itself, inlined into the node's own move loop.
[[gnu::always_inline]] inline int dispatch(SearchThread& thread, int alpha, int beta, int depth, int height,
                                           Move* pv_out, int node_type, bool parent_extended_capture, bool no_check) {
    if (depth > 0) {
        return search_node(thread, alpha, beta, depth, height, pv_out, node_type, parent_extended_capture,
                           no_check);
    }
    return search_quiesce(thread, alpha, beta, 0, height, pv_out, quiesce_check_limit(node_type),
                          no_check);
}

// Internal iterative deepening of a PV node the table knows no move for: the same node
// searched at half depth (again with the window opened downwards when it fails low);
// its first move. Rare, and kept out of the node's own frame.
[[gnu::noinline]] int internal_deepening(SearchThread& thread, int alpha, int beta, int depth, int height,
                                         bool in_check, Move* child_line) {
    const int half_depth = depth / 2;
    const int v = search_dispatch(thread, alpha, beta, half_depth, height, child_line, PvNode, NoCaptureExtended,
                                  !in_check);
    if (v <= alpha) {
        search_dispatch(thread, -ScoreMate, beta, half_depth, height, child_line, PvNode, NoCaptureExtended, !in_check);
    }
    return child_line[0];
}

// What the node's move loop knows of the child it searches: its depth after extensions
// and reduction, its height, the node's type, whether it is the node's first searched
// move, whether it was reduced, and next_depth's answer.
struct ChildSearch {
    int depth;
    int height;
    int node_type;
    bool first;
    bool reduced;
    ChildDepth next;
};

// The child search, from the child's side (the score returned is the node's): a full
// window for the first move and at the other node types, a null window then a full one
// for later moves of a PV node, and a reduced move that fails high searched again at its
// full depth.
[[gnu::always_inline]] inline int search_child(SearchThread& thread, int a, int beta, const ChildSearch& c,
                                               Move* child_line) {
    const bool ext = c.next.capture_extended;
    const bool no_check = c.next.no_check;
    int v;
    if (c.first || c.node_type != PvNode) {
        v = -dispatch(thread, -beta, -a, c.depth, c.height, child_line, -c.node_type, ext, no_check);
    } else {
        v = -dispatch(thread, -a - 1, -a, c.depth, c.height, child_line, CutNode, ext, no_check);
        if (v > a) v = -dispatch(thread, -beta, -a, c.depth, c.height, child_line, PvNode, ext, no_check);
    }
    if (c.reduced && v >= beta) {
        v = -dispatch(thread, -beta, -a, c.depth + 1, c.height, child_line, -c.node_type, ext, no_check);
    }
    return v;
}

}  // namespace

void node_enter(int height, SearchThread& thread) {
    SearchState& state = thread.state;
    state.stats.nodes++;
    if (state.max_height < height) state.max_height = height;
    ThreadControl& control = thread.control;
    if (--control.check_countdown <= 0) {
        control.check_countdown += control.check_interval;
        periodic_check(thread_index(thread));
    }
}

ChildDepth next_depth(int depth, int m, Board& board, bool single_reply, bool is_pv,
                      bool parent_extended_capture) {
    return child_depth(depth, m, board, single_reply, is_pv, parent_extended_capture);
}

int quiesce_check_limit(int node_type) {
    return node_type == PvNode ? -pruning_config.quiesce_check_plies
                               : 1 - pruning_config.quiesce_check_plies;
}


int search_dispatch(SearchThread& thread, int alpha, int beta, int depth, int height, Move* pv_out,
                    int node_type, bool parent_extended_capture, bool no_check) {
    return dispatch(thread, alpha, beta, depth, height, pv_out, node_type, parent_extended_capture, no_check);
}

// The node procedure, in twelve steps (and the tables' step 4a); alpha and beta after step 3 are the entry window
// that the bounds of every store are computed against.
int search_node(SearchThread& thread, int alpha, int beta, int depth, int height, Move* pv_out,
                int node_type, bool parent_extended_capture, bool no_check) {
    Board& board = thread.state.board;
    // 1. Bookkeeping: an empty line, the node counted, the periodic check when due.
    pv_out[0] = NoMove;
    tt_prefetch(board.key);
    node_enter(height, thread);

    // 2. Draws by rule, repetition or recognised material.
    if (board_is_draw(board) || is_recognised_draw(board, thread.caches)) return ScoreDraw;

    // 3. The mate-distance window: no line here beats a mate already found nearer the root.
    int window_score;
    if (mate_distance_window(board, height, alpha, beta, window_score)) return window_score;

    // 4. The table: a hash move for every node, a cutoff for the others.
    int hash_move = NoMove;
    TtHit hit;
    if (tt_probe(board.key, hit)) {
        hash_move = hit.move;
        int v;
        if (node_type != PvNode && tt_cutoff(hit, depth, height, alpha, beta, v)) return v;
    }

    // 4a. The endgame tables: a win or a loss is a bound that cuts when the window allows,
    // a draw is exact; stored like a searched result.
    int tb_score, tb_bound;
    if (tablebase_probe(search_limits.tablebases, board, depth, height, thread, tb_score, tb_bound)) {
        if (tb_bound == BoundExact || (tb_bound == BoundLower && tb_score >= beta) ||
            (tb_bound == BoundUpper && tb_score <= alpha)) {
            tt_store(board.key, NoMove, depth, tb_bound, score_to_tt(tb_score, height));
            return tb_score;
        }
    }

    // 5. The height limit.
    if (height > MaxHeight) return evaluate(board, alpha, beta, thread.caches);

    // 6. Check.
    CheckerList checkers;
    if (no_check) clear_checkers(checkers);
    else compute_checkers(checkers, board);
    const bool in_check = checkers.count != 0;

    Move child_line[LineCapacity];
    child_line[0] = NoMove;

    // 7. Pruning before the moves: the null move, or razoring at depth 1.
    if (node_type != PvNode) {
        int result;
        if (pruning_config.null_enabled && depth > 1) {
            const NullMoveNode node{alpha, beta, depth, height, node_type,
                                    in_check, hash_move, pv_out, child_line};
            if (null_move(thread, node, result)) return result;
        } else if (depth <= 1) {
            if (razoring(thread, beta, height, in_check, pv_out, result)) return result;
        }
    }

    // 8. Internal iterative deepening finds a first move for a PV node the table missed.
    if (depth > 2 && node_type == PvNode && hash_move == NoMove) {
        hash_move = internal_deepening(thread, alpha, beta, depth, height, in_check, child_line);
    }

    // 9. The move loop's set-up.
    MovePicker picker;
    picker_init(picker, board, checkers, depth, height, hash_move, thread);
    const bool single_reply = in_check && picker.list.size == 1;

    LoopScore score{ScoreNone, NoMove, alpha};
    int played = 0;
    Move played_list[MoveListCapacity];
    int futility_value = FutilityNotComputed;
    bool first_reduce = true;
    // The strength limit's player overlooks moves, never an evasion: a check is noticed.
    const bool may_overlook = !in_check && strength_overlooking();
    bool overlooked = false;

    // 10. The move loop.
    for (Move m = picker_next(picker, thread); m != NoMove; m = picker_next(picker, thread)) {
        // 10.0 A move the strength limit's player does not see.
        if (may_overlook && strength_overlooks(board.key, m)) {
            overlooked = true;
            continue;
        }
        // 10.1 The child's depth after the extensions.
        ChildDepth next = child_depth(depth, m, board, single_reply, node_type == PvNode,
                                     parent_extended_capture);
        int move_depth = next.depth;

        // 10.2 History pruning, futility pruning and the late-move reduction, in that order.
        if (history_prunes(board, m, depth, move_depth, in_check, node_type, *picker.history_counter,
                           played)) {
            continue;
        }

        if (futility_prunes(board, m, depth, move_depth, in_check, node_type, score.alpha, futility_value,
                            thread.caches)) {
            loop_score_floor(score, futility_value, pv_out);
            continue;
        }
        const bool reduced = late_move_reduces(board, m, depth, move_depth, in_check, node_type, played, first_reduce);
        if (reduced) move_depth--;

        // 10.3 The move, and 10.4 the child search (search_child).
        UndoRecord undo;
        make_move(board, m, undo);
        const ChildSearch child{move_depth, height + 1, node_type, score.best == ScoreNone, reduced, next};
        const int v = search_child(thread, score.alpha, beta, child, child_line);
        // 10.5 Back, and the move counted as played.
        unmake_move(board, m, undo);
        played_list[played++] = m;

        // 10.6 A better score: the line, a raised alpha, or 11. the cutoff with its history
        // updates and its store.
        if (loop_score_take(score, m, v, beta, pv_out, child_line)) {
            history_cutoff(m, board, depth, height, played_list, played - 1, thread);
            tt_store(board.key, m, depth, bound_flags(v, alpha, beta), score_to_tt(v, height));
            return v;
        }
        // 10.7 A cut node that did not cut on its first move is an all node.
        if (node_type == CutNode) node_type = AllNode;
    }

    // 12. No cutoff: mate or stalemate when nothing was searched (a player who saw no move
    // judges the position as it stands), else the best score stored.
    if (score.best == ScoreNone) {
        if (overlooked) return evaluate(board, alpha, beta, thread.caches);
        return in_check ? height - ScoreMate : ScoreDraw;
    }
    if (score.best_move != NoMove) history_good_move(score.best_move, board, depth, height, thread);
    tt_store(board.key, score.best_move, depth, bound_flags(score.best, alpha, beta),
             score_to_tt(score.best, height));
    return score.best;
}

}  // namespace veskar
