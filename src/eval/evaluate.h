// The static evaluation: a score in centipawns for the side to move, built from
// material, piece-square sums, pawn structure, patterns, king safety, passed pawns and
// piece activity, blended by game phase and scaled down when a side cannot win.
#pragma once

#include "board/board.h"

namespace veskar {

int evaluate(Board& board, int alpha, int beta, int thread);
bool is_recognised_draw(const Board& board, int thread);

void eval_init();
void eval_read_options();
void material_read_options();
void material_table_alloc();   // one table per running thread
void pawn_read_options();
void pawn_init();
void pawn_table_alloc();       // one table per running thread
void rank_bit_tables_init();   // start-up

}  // namespace veskar
