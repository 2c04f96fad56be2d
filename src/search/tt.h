// The transposition table, shared by every search thread without locks. Clusters of
// four 16-byte entries indexed by the low bits of the position key; entries are
// replaced by age (a 4-bit date advanced at every search) and depth. Each entry is two
// 64-bit words that probes and stores access as relaxed atomics (std::atomic_ref), so
// they are race-free; a probe may combine a key and data written by two stores, which
// the search tolerates (hash moves are checked for legality before use). Between
// searches, when nothing else touches the table, making it empty is plain memory
// writes, split over several threads for a large table.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "board/move.h"
#include "eval/score.h"

namespace veskar {

constexpr int TtClusterSize = 4;
#ifdef VESKAR_TT_MAX_MEGABYTES
// The fuzz build runs many engines' worth of inputs in one process under AddressSanitizer
// and lowers the ceiling so that a fuzzed "Hash" cannot exhaust its memory budget.
constexpr int TtMaxMegabytes = VESKAR_TT_MAX_MEGABYTES;
#else
constexpr int TtMaxMegabytes = 1024;   // the table never takes more, whatever "Hash" says
#endif
// The smallest "Hash" the table is sized from: a smaller value sizes it as
// TtFallbackMegabytes, and set after the initialisation it keeps the current table.
constexpr int TtMinMegabytes = 4;
constexpr int TtFallbackMegabytes = 16;
inline bool tt_size_accepted(int megabytes) { return megabytes >= TtMinMegabytes; }
constexpr int TtLineDepth = -127;      // depth written by tt_store_line (reads back 129)
constexpr int TtLineScore = -ScoreMate;

// key: key_low | key_high << 32, the position key itself.
// data: move (bits 0-15), depth byte (16-23), flags_date (24-31), score (32-47).
struct TransEntry {
    alignas(std::atomic_ref<std::uint64_t>::required_alignment) std::uint64_t key;
    alignas(std::atomic_ref<std::uint64_t>::required_alignment) std::uint64_t data;
};

struct TransTable {
    TransEntry* entries;
    std::int64_t capacity;   // slots + 3, so the last cluster stays inside the array
    std::uint64_t mask;      // slots - 1
    int date;                // 0..15
    int age[16];             // age[d] = (date - d) mod 16
    // Entries given the current date in this search. Every thread counts into it, so it
    // lives on a cache line of its own, away from the fields every probe reads.
    alignas(64) std::atomic<std::int64_t> used;
};

// One table for the engine, shared by every thread without locks (relaxed atomics).
extern TransTable trans_table;

struct TtHit {
    Move move;
    int depth;   // 0..255
    int flags;   // BoundUpper, BoundLower or BoundExact
    int score;   // stored form, see score_to_tt
};

// Slots (a power of two) for a "Hash" value in megabytes: the largest power of two of
// 16-byte entries not above the size, TtFallbackMegabytes below TtMinMegabytes and at
// most TtMaxMegabytes.
std::uint64_t tt_slot_count(int megabytes);

void tt_init();
void tt_alloc();
void tt_free();
void tt_clear();
void tt_new_search();
bool tt_probe(HashKey key, TtHit& hit);

// Starts loading a position's cluster, so that the probe a little later finds it cached.
inline void tt_prefetch(HashKey key) {
    __builtin_prefetch(trans_table.entries + (static_cast<std::uint32_t>(key) & trans_table.mask));
}
void tt_store(HashKey key, int move, int depth, int flags, int score);
void tt_store_line(const Move* line, Board& board);
// For the "hashfull" report: entries that received the current date since the current
// search began, and the number of entries in the table.
double tt_used_count();
double tt_capacity();
// The table's fill in per mille, 0 to 1000: used over capacity. An entry is counted once
// a search, also when threads write it at once.
double tt_hashfull();

// Mate scores are kept relative to the node, other large scores (beyond TtShiftFrom)
// shifted TtShiftPerPly per ply.
constexpr int TtShiftFrom = 3000;
constexpr int TtShiftPerPly = 40;

// While endgame tables are loaded (and only then: without them the table's form is the
// one above for every score), their results are kept relative to the node like mates.
// The one engine-wide switch, set by the table loader between searches.
extern bool tt_tablebase_scores;

inline int score_to_tt(int v, int height) {
    if (v < -ScoreMateLimit) return v - height;
    if (v > ScoreMateLimit) return v + height;
    if (tt_tablebase_scores && score_is_tablebase(v)) return v > 0 ? v + height : v - height;
    if (v > -ScoreMateLimit && v < -TtShiftFrom) return v - TtShiftPerPly * height;
    if (v > TtShiftFrom && v < ScoreMateLimit) return v + TtShiftPerPly * height;
    return v;
}

inline int score_from_tt(int v, int height) {
    if (v < -ScoreMateLimit) return v + height;
    if (v > ScoreMateLimit) return v - height;
    if (tt_tablebase_scores && score_is_tablebase(v)) return v > 0 ? v - height : v + height;
    if (v > -ScoreMateLimit && v < -TtShiftFrom) return v + TtShiftPerPly * height;
    if (v > TtShiftFrom && v < ScoreMateLimit) return v - TtShiftPerPly * height;
    return v;
}

}  // namespace veskar
