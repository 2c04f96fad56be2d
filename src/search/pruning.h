// Forward pruning and reductions of the full-width search: the per-search
// configuration read from the options, razoring at depth 1, the null move with its
// verification search, and the per-move decisions (history pruning, futility
// pruning, the one-ply reduction of late moves). None of them acts at PV nodes
// except the late-move reduction, which has a PV form of its own.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "eval/evaluate.h"
#include "search/history.h"
#include "search/node.h"
#include "search/state.h"

namespace veskar {


struct PruningConfig {
    bool null_enabled;
    bool null_fail_high;
    int null_reduction;
    bool verify_enabled;
    bool verify_endgame;
    int verify_reduction;
    bool reduce_enabled;
    int history_threshold;
    bool extended_history;
    int extended_history_threshold;
    bool futility_enabled;
    int futility_margin;
    int extended_futility_margin;
    bool delta_enabled;
    int delta_margin;
    int quiesce_check_plies;
};

// One shared copy, filled before the worker threads are woken and read-only while
// any thread searches.
extern PruningConfig pruning_config;
void pruning_config_read();

// A pawn move whose destination is passed: no enemy pawn ahead on its file or the
// adjacent files, no own pawn ahead on its file (board before the move).
inline bool is_passed_pawn_move(int m, const Board& board) {
    const int from = move_from(m);
    if ((board.square[from] & (WhitePawnBit | BlackPawnBit)) == 0) return false;
    const int to = move_to(m);
    const int side = board.turn;
    const int rank = relative_rank_index(to, side) - 3;   // 1..8
    const int file = file_index(to);
    const int enemy_ahead = (1 << (8 - rank)) - 1;       // enemy-relative ranks 1 .. 8 - rank
    const int own_ahead = 0xFF & ~((1 << rank) - 1);       // own-relative ranks rank + 1 .. 8
    const int* enemy = board.pawn_file[side ^ 1];
    if ((enemy[file - 1] | enemy[file] | enemy[file + 1]) & enemy_ahead) return false;
    return (board.pawn_file[side][file] & own_ahead) == 0;
}

// Razoring at depth 1 of a non-PV node (in_check: its side to move is in check); true when
// the node returns result.
bool razoring(SearchThread& thread, int beta, int height, bool in_check, Move* pv_out, int& result);

// What the null move needs of the node that tries it: the entry window, depth, height,
// node type, check state, hash move and the node's two line buffers.
struct NullMoveNode {
    int alpha;
    int beta;
    int depth;
    int height;
    int node_type;
    bool in_check;
    int hash_move;
    Move* pv_out;
    Move* child_line;   // the node's child-line buffer, lent to the null move's search
};
// The null move (and its verification) of a non-PV node with depth > 1, on the thread's
// board; true when the node returns result.
bool null_move(SearchThread& thread, const NullMoveNode& node, int& result);

// History pruning acts up to this depth.
constexpr int HistoryPruneMaxDepth = 6;

// History pruning: skip a late quiet move with a poor cutoff ratio at low depth. The
// ratio is hit * HistoryRatioOne / tried rounded down (history_ratio); it reaches a whole
// threshold exactly when hit * HistoryRatioOne reaches threshold * tried, which needs no
// division.
inline bool history_prunes(const Board& board, int m, int depth, int move_depth, bool in_check,
                           int node_type, const PruneCounter& counter, int played) {
    if (depth > HistoryPruneMaxDepth || in_check || node_type == PvNode || move_depth >= depth) return false;
    const int threshold = (pruning_config.history_threshold * 2) / (depth + depth % 2);
    if (static_cast<unsigned>(counter.hit) * static_cast<unsigned>(HistoryRatioOne) >=
        static_cast<unsigned>(threshold) * counter.tried) {
        return false;
    }
    if (played <= depth) return false;
    return !is_passed_pawn_move(m, board);
}

// Delta pruning in the quiescence search: the most a capture (or promotion) can lift
// the score to, base (the stand-pat score plus the margin) plus what it takes, or
// DeltaNever for the moves never pruned so (a pawn onto its seventh or eighth rank,
// the capture of a queen, the capture of a pawn on the mover's first two ranks). A
// move whose value does not beat the window's lower bound is not searched unless it
// gives check.
constexpr int DeltaNever = 1 << 30;
constexpr int QueenBits = BishopBit | RookBit;   // a queen moves as both
constexpr int DeltaPromotionGain = 900;
constexpr int DeltaEnPassantGain = 100;

inline int delta_value(int m, const Board& board, int base) {
    const int side = board.turn;
    const int from = move_from(m);
    const int to = move_to(m);
    const int rank = relative_rank_index(to, side);
    if ((board.square[from] & PawnBits) != 0 && (rank == SeventhRank || rank == EighthRank)) return DeltaNever;
    const int captured = move_captured(m, board);
    if ((captured & QueenBits) == QueenBits) return DeltaNever;
    if ((captured & PawnBits) != 0 && (rank == FirstRank || rank == SecondRank)) return DeltaNever;
    const int occupant = board.square[to];
    const int kind = m & KindMask;
    int value = base;
    if (occupant != Empty) {
        value += piece_value[occupant];
        if (kind == KindPromotion) value += DeltaPromotionGain;
    } else if (kind == KindEnPassant) {
        value += DeltaEnPassantGain;
    } else if (kind == KindPromotion) {
        value += DeltaPromotionGain;
    }
    return value;
}

inline int futility_margin_at(int depth) {
    if (depth < 2) return pruning_config.futility_margin;
    return pruning_config.extended_futility_margin + ((depth & 1) ? 100 : 0);
}

// Futility pruning acts up to this depth.
constexpr int FutilityMaxDepth = 5;
// The futility value of a node before its first use: above every static value.
constexpr int FutilityNotComputed = ScoreMate;

// Futility pruning: a quiet, unextended move of a shallow non-PV node out of check is
// skipped when the node's static value plus the depth's margin (futility_value, computed
// at its first use against the window (alpha - margin, alpha)) does not exceed alpha.
inline bool futility_prunes(Board& board, int m, int depth, int move_depth, bool in_check, int node_type, int alpha,
                            int& futility_value, EvalCaches& caches) {
    if (!pruning_config.futility_enabled || node_type == PvNode || depth > FutilityMaxDepth || in_check ||
        move_depth >= depth || move_is_noisy(m, board) || is_passed_pawn_move(m, board)) {
        return false;
    }
    if (futility_value == FutilityNotComputed) {
        const int margin = futility_margin_at(depth);
        futility_value = evaluate(board, alpha - margin, alpha, caches) + margin;
    }
    return futility_value <= alpha;
}

// The late-move reduction: one ply off an unextended move out of check, after the first
// three moves of a node deeper than 2, never a passed pawn's. A PV node reduces only
// after its sixth move. Noisy moves are not reduced until the first quiet candidate
// (first_reduce, true at the node's start, turns false with it).
inline bool late_move_reduces(const Board& board, int m, int depth, int move_depth, bool in_check, int node_type,
                              int played, bool& first_reduce) {
    if (!pruning_config.reduce_enabled || in_check || move_depth >= depth || played <= 2 || depth <= 2 ||
        is_passed_pawn_move(m, board)) {
        return false;
    }
    if (first_reduce && move_is_noisy(m, board)) return false;
    first_reduce = false;
    return node_type != PvNode || played > 5;
}

}  // namespace veskar
