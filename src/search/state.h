// Per-thread search records: the working board, timer and statistics of each thread,
// its root move list with the time-control flags, its principal-variation lines, its
// stop and check state, its killers and histories: one SearchThread record per thread,
// in one array of MaxThreads slots indexed by the thread number.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "eval/evaluate.h"
#include "platform/platform.h"
#include "search/control.h"

namespace veskar {

constexpr int MaxLines = 10;      // multi-PV lines
constexpr int LineCapacity = 256; // moves of a line, terminator included
constexpr int MaxDepth = 63;

// A thread's count of nodes (or of tablebase hits): written by its own thread only, read
// by the main thread while the search runs (the totals of every report). Relaxed loads and stores cost what plain
// ones do, and no read is a data race.
class NodeCounter {
public:
    NodeCounter(std::int64_t value = 0) : count_(value) {}
    NodeCounter(const NodeCounter& other) : count_(other.get()) {}
    NodeCounter& operator=(const NodeCounter& other) { return *this = other.get(); }
    NodeCounter& operator=(std::int64_t value) {
        count_.store(value, std::memory_order_relaxed);
        return *this;
    }
    void operator++(int) { count_.store(get() + 1, std::memory_order_relaxed); }
    operator std::int64_t() const { return get(); }
    std::int64_t get() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::int64_t> count_;
};

struct ThreadStats {
    NodeCounter nodes;
    NodeCounter tb_hits;   // positions the tablebases answered; counted by the probe alone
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
    // The height of the position a null move is being searched from plus one: the null
    // move's reply. The null move zeroes the halfmove clock for the repetition test only,
    // so the tables must not read that position's clock as a real zero. -1 outside a
    // null-move search.
    int null_reply_height;
    ThreadStats stats;
};

struct RootInfo {
    MoveList root_list;
    int depth;                 // kept on purpose, though nothing reads it: the root's depth
    Move current_move;
    int current_move_index;
    int move_count;            // kept on purpose, though nothing reads it: the root list's size
    TimeFlags flags;
};

struct RootLine {
    int move;
    int score;
    int bound;   // BoundUpper, BoundLower, BoundExact; BoundNone after a reset
    int depth;
    int seldepth;   // the thread's greatest height when the line was stored: what it is shown with
    Move moves[LineCapacity];
};

constexpr int HistorySize = 768;   // piece index * 64 + destination

struct KillerTable {
    Move killer[256][2];
};

struct PruneCounter {
    std::uint16_t tried;
    std::uint16_t hit;
};

// Everything of the search that belongs to one thread, in one record: its working
// board and statistics, its root list and time flags, its multi-PV lines, its stop and
// check state, its killers, its two histories (search/history.h) and its evaluation
// caches.
struct SearchThread {
    SearchState state;
    RootInfo root;
    RootLine lines[MaxLines];
    ThreadControl control;
    KillerTable killers;
    std::uint16_t order_history[HistorySize];
    PruneCounter prune_history[HistorySize];
    EvalCaches caches;   // the evaluation's material, pawn, score and shelter tables
};

extern SearchThread search_threads[MaxThreads];   // indexed by the thread number, 0 = main

// The number of a thread's record: what the evaluation's caches, the reports and the
// stop rules are indexed by.
inline int thread_index(const SearchThread& thread) { return static_cast<int>(&thread - search_threads); }
// Of the one search running, beside root_board: search_start writes them before the
// workers wake; each thread copies the list, and the final report reads the count.
extern MoveList root_move_list;   // root moves to search (the legal ones, or the searchmoves among them)
extern int root_legal_count;      // legal moves of root_board at the last go

// Nodes of every running thread together, read while they search.
std::int64_t total_nodes();
// Tablebase hits of every running thread together, read while they search.
std::int64_t total_tb_hits();
// Every running thread gets cleared evaluation caches; the others give theirs back.
void search_caches_alloc();
// Empties the evaluation caches of every running thread (their entries hold terms
// computed under the weights of their day).
void search_caches_clear();
// A thread's time, processor share and speed from its timer and node count.
void update_thread_stats(int thread);

}  // namespace veskar
