// Evaluation weights: the option-derived numbers every evaluation term is scaled by.
// One set serves all search threads; the readers (material_read_options,
// pawn_read_options, pst_read_options, eval_read_options) fill it at the one-time
// initialisation and, through the options' on-change hooks, after a setoption of one of
// their options, never while a search runs.
#pragma once

namespace veskar {

// A weight is in 1/WeightUnit units; scaling a term is term * weight / WeightUnit
// (truncating).
constexpr int WeightUnit = 256;

struct EvalWeights {
    int weight_material;              // "Material"
    int weight_piece_square;          // "Piece Square Activity" (piece-square tables)
    int weight_king_safety_table;     // "King Safety", the piece-square tables' copy
    int weight_pawn_structure_table;  // "Pawn Structure", the piece-square tables' copy
    int weight_pawn_structure;        // "Pawn Structure" (pawn-structure term)
    int weight_piece_activity;        // "Piece Activity"
    int weight_king_safety;           // "King Safety" (king-safety term)
    int weight_passed_pawns;          // "Passed Pawns"
    bool lazy_enabled;                // "Vesk Lazy Eval"
    int lazy_margin;                  // "Vesk Lazy Eval Margin", centipawns
    int lazy_mobility_margin;         // "Vesk Lazy Eval Mobility Margin": kept on purpose, read by no term
    int exchange_bonus;               // "Vesk Exchange Bonus", centipawns
    int king_pawn_endgame_bonus;      // "Vesk King Pawn Endgame Bonus", centipawns
    int rook_pawn_endgame_penalty;    // "Vesk Rook Pawn Endgame Penalty", centipawns
};

// Engine-wide, one copy: the option readers write it between searches (at the deferred
// initialisation and after a setoption), every thread reads it. Holds the values of the
// option defaults until the readers run.
extern EvalWeights eval_weights;

// Percent to 1/WeightUnit units, rounded: 100 -> WeightUnit, 50 -> WeightUnit / 2.
inline int weight_from_percent(int percent) { return (percent * WeightUnit + 50) / 100; }

// Scale a term by a weight, truncating toward zero.
inline int apply_weight(int term, int weight) { return term * weight / WeightUnit; }

}  // namespace veskar
