// Killer moves and the two history tables of each search thread (kept in its
// SearchThread record): the ordering history (depth-squared bonuses per moving man and
// destination) and the pruning history (how often a quiet move, once searched, caused a
// cutoff). All three are cleared at every search start and touched only by their own
// thread.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "platform/platform.h"
#include "search/state.h"

namespace veskar {

constexpr int HistoryMaxValue = 16383;
// The cutoff ratio of a move that cut off at every search of it (the ratios' unit).
constexpr int HistoryRatioOne = 16384;

// Quiet for these tables: no promotion or en passant, destination empty (castling is).
inline bool history_move_is_quiet(int m, const Board& board) {
    return !move_is_promotion_or_en_passant(m) && board.square[move_to(m)] == Empty;
}
inline int history_index(int m, const Board& board) {
    return piece_to_index[board.square[move_from(m)]] * 64 + move_to_64(m);
}

void history_clear(SearchThread& thread);
void history_good_move(int m, const Board& board, int depth, int height, SearchThread& thread);
void history_prune_hit(int m, const Board& board, SearchThread& thread);
void history_prune_tried(int m, const Board& board, SearchThread& thread);

// The updates of a move that cut off: its ordering bonus, and for a quiet one a hit in
// the pruning history after a try for each move searched before it at the node.
inline void history_cutoff(int m, const Board& board, int depth, int height, const Move* tried, int tried_count,
                           SearchThread& thread) {
    history_good_move(m, board, depth, height, thread);
    if (move_is_noisy(m, board)) return;
    for (int i = 0; i < tried_count; i++) history_prune_tried(tried[i], board, thread);
    history_prune_hit(m, board, thread);
}

// hit * HistoryRatioOne / tried of a quiet move.
inline int history_ratio(int m, const Board& board, SearchThread& thread) {
    const PruneCounter& c = thread.prune_history[history_index(m, board)];
    return static_cast<int>(static_cast<unsigned>(c.hit) * static_cast<unsigned>(HistoryRatioOne) / c.tried);
}

}  // namespace veskar
