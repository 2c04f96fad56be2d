/*
 * Turns search results into data for move ordering and pruning: search_node credits a move that
 * cut off or raised alpha, and counts the quiet moves tried before a cutoff. Calls must come after
 * unmake_move, since the index reads the piece on the from-square.
 */
#include "search/history.h"

namespace veskar {

namespace {

// Rounds up, so a count of 1 stays 1 and history_ratio never divides by zero.
inline std::uint16_t halve(std::uint16_t x) { return static_cast<std::uint16_t>((x + 1) >> 1); }

}  // namespace

void history_clear(SearchThread& thread) {
    for (auto& k : thread.killers.killer) k[0] = k[1] = NoMove;
    for (auto& h : thread.order_history) h = 0;
    // 1 of 1 gives an unsearched move the full ratio, 16384.
    for (auto& c : thread.prune_history) c = PruneCounter{1, 1};
}

void history_good_move(int m, const Board& board, int depth, int height, SearchThread& thread) {
    if (!history_move_is_quiet(m, board)) return;
    Move* killers = thread.killers.killer[height];
    // Without this test a repeated killer would fill both slots.
    if (killers[0] != m) {
        killers[1] = killers[0];
        killers[0] = static_cast<Move>(m);
    }
    std::uint16_t* table = thread.order_history;
    std::uint16_t& entry = table[history_index(m, board)];
    entry = static_cast<std::uint16_t>(entry + depth * depth);
    // Halving the whole table keeps the entries comparable: 16380 + 36 = 16416 becomes 8208.
    if (entry > HistoryMaxValue) {
        for (int i = 0; i < HistorySize; i++) table[i] = halve(table[i]);
    }
}

void history_prune_hit(int m, const Board& board, SearchThread& thread) {
    if (!history_move_is_quiet(m, board)) return;
    PruneCounter& c = thread.prune_history[history_index(m, board)];
    c.hit++;
    c.tried++;
    // Halved together to preserve the ratio.
    if (c.tried > HistoryMaxValue) {
        c.tried = halve(c.tried);
        c.hit = halve(c.hit);
    }
}

void history_prune_tried(int m, const Board& board, SearchThread& thread) {
    if (!history_move_is_quiet(m, board)) return;
    PruneCounter& c = thread.prune_history[history_index(m, board)];
    c.tried++;
    if (c.tried > HistoryMaxValue) {
        c.tried = halve(c.tried);
        c.hit = halve(c.hit);
    }
}

}  // namespace veskar
