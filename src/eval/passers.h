// Passed pawns: the pawn table only says which files hold them; their worth depends on
// the kings, the pieces and the square in front, so it is computed on every evaluation.
#pragma once

#include "board/board.h"
#include "eval/activity.h"
#include "eval/pawns.h"

namespace veskar {

// a + (b - a) scaled by how far a pawn on relative rank index r has come.
inline int rank_blend(int a, int b, int r) { return a + ((b - a) * passer_rank_scale[r] + PasserRankScaleUnit / 2) / PasserRankScaleUnit; }

// The passed-pawn term of each colour (unweighted), in passers[White] and passers[Black].
void passed_pawns(const Board& board, const PawnEntry& pawns, TermPair passers[2]);

}  // namespace veskar
