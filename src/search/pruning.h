// Forward pruning and reductions of the full-width search: the per-search
// configuration read from the options, razoring at depth 1, the null move with its
// verification search, and the per-move decisions (history pruning, futility
// pruning, the one-ply reduction of late moves). None of them acts at PV nodes
// except the late-move reduction, which has a PV form of its own.
#pragma once

#include "board/board.h"
#include "board/move.h"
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

// Razoring at depth 1 of a non-PV node; true when the node returns result.
bool razoring(SearchThread& thread, int beta, int height, Move* pv_out, int& result);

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

// History pruning: skip a late quiet move with a poor cutoff ratio at low depth. The
// ratio is hit * 16384 / tried rounded down (history_ratio); it reaches a whole
// threshold exactly when hit * 16384 reaches threshold * tried, which needs no division.
inline bool history_prunes(const Board& board, int m, int depth, int nd, bool in_check,
                           int node_type, const PruneCounter& counter, int played) {
    if (depth > 6 || in_check || node_type == 0 || nd >= depth) return false;
    const int threshold = (pruning_config.history_threshold * 2) / (depth + depth % 2);
    if (static_cast<unsigned>(counter.hit) * 16384u >=
        static_cast<unsigned>(threshold) * counter.tried) {
        return false;
    }
    if (played <= depth) return false;
    return !is_passed_pawn_move(m, board);
}

inline int futility_margin_at(int depth) {
    if (depth < 2) return pruning_config.futility_margin;
    return pruning_config.extended_futility_margin + ((depth & 1) ? 100 : 0);
}

}  // namespace veskar
