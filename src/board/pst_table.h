// The piece-square table as the board sees it: an (opening, endgame) value per piece
// index and 64-square, whose two sums the board record keeps up to date through every
// set-up and move. The board only adds and subtracts entries; what the values are is the
// evaluation's business, which fills the table from its component rows and weights.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/square.h"

namespace veskar {

struct PstValue {
    std::int16_t opening;
    std::int16_t endgame;
};

extern PstValue pst[12][64];

inline void pst_add(Board& board, int piece, int sq) {
    const PstValue v = pst[piece_to_index[piece]][square_to_64[sq]];
    board.pst_opening += v.opening;
    board.pst_endgame += v.endgame;
}

inline void pst_sub(Board& board, int piece, int sq) {
    const PstValue v = pst[piece_to_index[piece]][square_to_64[sq]];
    board.pst_opening -= v.opening;
    board.pst_endgame -= v.endgame;
}

}  // namespace veskar
