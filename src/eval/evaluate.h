// The static evaluation: a score in centipawns for the side to move, built from
// material, piece-square sums, pawn structure, patterns, king safety, passed pawns and
// piece activity, blended by game phase and scaled down when a side cannot win.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawns.h"

namespace veskar {

// What the evaluation found for one position: the score at each of its exits that was
// reached (the two lazy exits and the full score), so that another call with another
// window takes the exit the whole evaluation would take, without the work.
struct EvalEntry {
    HashKey lock;          // the position's key
    std::int16_t first;    // the score the first lazy exit tests
    std::int16_t second;   // the score the second lazy exit tests
    std::int16_t full;
    std::uint16_t known;   // EvalKnown* bits; 0: an empty entry
};
constexpr int EvalKnownDrawn = 1, EvalKnownFirst = 2, EvalKnownSecond = 4, EvalKnownFull = 8;
using EvalTable = CacheTable<EvalEntry>;
constexpr int EvalTableSize = 16384;

// The caches one caller of the evaluation owns (a search thread keeps a set in its
// record): never shared between threads.
struct EvalCaches {
    MaterialTable material;
    PawnTable pawns;
    EvalTable scores;
    ShelterTable shelters;
};

void eval_caches_alloc(EvalCaches& caches);   // every table, cleared
void eval_caches_clear(EvalCaches& caches);   // after a change of the weights
void eval_caches_free(EvalCaches& caches);

int evaluate(Board& board, int alpha, int beta, EvalCaches& caches);

// Starts loading the score and pawn entries of the position, so that an evaluation a
// little later finds them cached.
inline void eval_prefetch(const Board& board, const EvalCaches& caches) {
    __builtin_prefetch(caches.scores.entries + (static_cast<std::uint32_t>(board.key) & static_cast<std::uint32_t>(caches.scores.mask)));
    __builtin_prefetch(caches.pawns.entries + (static_cast<std::uint32_t>(board.pawn_key) & static_cast<std::uint32_t>(caches.pawns.mask)));
}
bool is_recognised_draw(const Board& board, EvalCaches& caches);

void eval_init();
void eval_read_options();
void material_read_options();
void pawn_read_options();
void pawn_init();
void rank_bit_tables_init();   // start-up

}  // namespace veskar
