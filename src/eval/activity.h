// Piece activity: where the knights, bishops, rooks and queens stand. The fixed patterns
// (trapped bishops, bishops shut in by their own centre pawn, rooks shut in by their own
// king) are added unweighted early in the evaluation; the activity term (mobility,
// outposts, rook files, seventh rank, queen closeness, knights against two wings) comes
// last and is scaled by the piece-activity weight.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

namespace veskar {

struct TermPair {
    int opening;
    int endgame;
};

extern const int outpost_bonus[2][64];

// Activity of each colour's pieces (unweighted), in activity[White] and activity[Black].
void piece_activity(const Board& board, const PawnEntry& pawns, const MaterialEntry& material,
                    TermPair activity[2]);

// The fixed patterns as one White-minus-Black adjustment.
TermPair pattern_term(const Board& board);

}  // namespace veskar
