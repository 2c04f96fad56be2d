#include "search/history.h"

namespace veskar {

KillerTable killer_table[MaxThreads];
std::uint16_t order_history[MaxThreads][HistorySize];
PruneCounter prune_history[MaxThreads][HistorySize];

namespace {

inline std::uint16_t halve(std::uint16_t x) { return static_cast<std::uint16_t>((x + 1) >> 1); }

}  // namespace

void history_clear(int thread) {
    for (auto& k : killer_table[thread].killer) k[0] = k[1] = NoMove;
    for (auto& h : order_history[thread]) h = 0;
    for (auto& c : prune_history[thread]) c = PruneCounter{1, 1};
}

void history_good_move(int m, const Board& board, int depth, int height, int thread) {
    if (!history_move_is_quiet(m, board)) return;
    Move* killers = killer_table[thread].killer[height];
    if (killers[0] != m) {
        killers[1] = killers[0];
        killers[0] = static_cast<Move>(m);
    }
    std::uint16_t* table = order_history[thread];
    std::uint16_t& entry = table[history_index(m, board)];
    entry = static_cast<std::uint16_t>(entry + depth * depth);
    if (entry > HistoryMaxValue) {
        for (int i = 0; i < HistorySize; i++) table[i] = halve(table[i]);
    }
}

void history_prune_hit(int m, const Board& board, int thread) {
    if (!history_move_is_quiet(m, board)) return;
    PruneCounter& c = prune_history[thread][history_index(m, board)];
    c.hit++;
    c.tried++;
    if (c.tried > HistoryMaxValue) {
        c.tried = halve(c.tried);
        c.hit = halve(c.hit);
    }
}

void history_prune_tried(int m, const Board& board, int thread) {
    if (!history_move_is_quiet(m, board)) return;
    PruneCounter& c = prune_history[thread][history_index(m, board)];
    c.tried++;
    if (c.tried > HistoryMaxValue) {
        c.tried = halve(c.tried);
        c.hit = halve(c.hit);
    }
}

}  // namespace veskar
