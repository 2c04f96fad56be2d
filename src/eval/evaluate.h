// The static evaluation: a score in centipawns for the side to move, built from
// material, piece-square sums, pawn structure, patterns, king safety, passed pawns and
// piece activity, blended by game phase and scaled down when a side cannot win.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

namespace veskar {

// The caches one caller of the evaluation owns (a search thread keeps a set in its
// record): never shared between threads.
struct EvalCaches {
    MaterialTable material;
    PawnTable pawns;
};

void eval_caches_alloc(EvalCaches& caches);   // both tables, cleared
void eval_caches_clear(EvalCaches& caches);   // after a change of the weights
void eval_caches_free(EvalCaches& caches);

int evaluate(Board& board, int alpha, int beta, EvalCaches& caches);
bool is_recognised_draw(const Board& board, EvalCaches& caches);

void eval_init();
void eval_read_options();
void material_read_options();
void pawn_read_options();
void pawn_init();
void rank_bit_tables_init();   // start-up

}  // namespace veskar
