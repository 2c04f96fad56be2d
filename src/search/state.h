// Per-thread search records: the working board, timer and statistics of each thread,
// its root move list with the time-control flags, and its principal-variation lines.
// Everything lives in fixed arrays of MaxThreads slots indexed by the thread number.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "platform/platform.h"

namespace veskar {

constexpr int MaxLines = 10;      // multi-PV lines
constexpr int LineCapacity = 256; // moves of a line, terminator included
constexpr int MaxDepth = 63;

struct ThreadStats {
    std::int64_t nodes;
    double time;
    double nps;
    double cpu_usage;
};

struct alignas(64) SearchState {
    Board board;
    Timer timer;
    int max_height;
    int depth;
    int line_index;
    ThreadStats stats;
};

// Flags of the time control; only the main thread's set is used. Written by one thread,
// read by the main thread's checks: atomics with relaxed order.
struct TimeFlags {
    std::atomic<int> previous_best_score;
    std::atomic<bool> score_dropped;
    std::atomic<bool> score_dropped_before;
    std::atomic<bool> best_changed;
    std::atomic<bool> easy_move;
    std::atomic<bool> stop_requested;
};

struct RootInfo {
    MoveList root_list;
    int depth;
    Move current_move;
    int current_move_index;
    int move_count;
    TimeFlags flags;
};

struct RootLine {
    int move;
    int score;
    int bound;   // 1 upper, 2 lower, 3 exact, 0 after a reset
    int depth;
    Move moves[LineCapacity];
};

extern SearchState search_state[MaxThreads];
extern RootInfo root_info[MaxThreads];
extern RootLine root_lines[MaxThreads][MaxLines];
extern MoveList root_move_list;   // legal moves of root_board, rebuilt at every go

}  // namespace veskar
