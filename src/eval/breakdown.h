// The evaluation with its terms laid open: the same code as evaluate, instantiated a
// second time to fill a breakdown record, for veskar-eval and the tests. The search
// calls evaluate, whose instance has no breakdown and costs nothing extra.
#pragma once

#include "board/board.h"
#include "eval/activity.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"

namespace veskar {

// Where the evaluation ended.
enum EvalExit { ExitFull = 0, ExitDrawn = 5, ExitLazyFirst = 8, ExitLazySecond = 11 };

struct EvalBreakdown {
    TermPair material;       // White minus Black, as in the material entry
    TermPair piece_square;   // the board's piece-square sums
    TermPair pawns;          // pawn structure, as in the pawn entry
    TermPair tempo;
    TermPair patterns;
    KingSafetyTerm king[2];  // per colour, positive penalties (unweighted)
    TermPair passers[2];     // per colour, unweighted
    TermPair activity[2];    // per colour, unweighted
    int phase;
    int material_scale[2];
    int scale[2];            // the scales applied at the end
    int opening;             // running totals, White minus Black, where the evaluation ended
    int endgame;
    int blended;             // White's view, before the scales
    int score;               // the result, for the side to move
    EvalExit exit;
};

int evaluate_detailed(Board& board, int alpha, int beta, EvalCaches& caches, EvalBreakdown& breakdown,
                      const KingZoneReach& reach);

}  // namespace veskar
