// The outcome a reported score stands for, as "UCI_ShowWDL" shows it: the expected rates
// of win, draw and loss per mille, from the side to move's view, summing to 1000. An
// ordinary score is read through a model fitted to the engine's own games (wdl.cpp); a
// mate, a tablebase result and a game already over have their exact outcome.
#pragma once

#include "board/board.h"

namespace veskar {

struct Wdl {
    int win;
    int draw;
    int loss;
};

// The model's scale of material: pawn 1, knight and bishop 3, rook 5, queen 9, both
// sides together (78 at the start), capped at 78.
int wdl_material(const Board& board);

// The model's outcome of an ordinary score (centipawns) with `material` on the board:
// the win rate never falls as the score rises, the loss rate never rises, and the
// outcome of -score is this one reversed.
Wdl wdl_model(int score, int material);

// The outcome of a reported score: a mate score and a tablebase score are a sure win
// (1000 0 0) or loss (0 0 1000); a draw score of a root the tables call drawn is a sure
// draw (0 1000 0); any other score is the model's.
Wdl wdl_of_score(int score, int material, bool tablebase_draw);

}  // namespace veskar
