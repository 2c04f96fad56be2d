// The piece-square table as the board sees it: an (opening, endgame) value per piece
// index and 64-square, whose two sums the board record keeps up to date through every
// set-up and move. The board only adds and subtracts entries; what the values are is the
// evaluation's business, which fills the table from its component rows and weights, then
// packs it (pst_pack) into the form the board adds: opening + 65536 * endgame in one
// word. A sum of such words is the word of the two sums as long as each sum stays within
// 16 signed bits, which the table's values keep for any position: each is at most
// PstValueLimit in size, at most 32 men stand on the board, and 32 * PstValueLimit
// fits in 15 bits.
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
extern std::int32_t pst_packed[12][64];

constexpr int PstValueLimit = 1023;
static_assert(32 * PstValueLimit < 32768);

// Fills pst_packed from pst, after every change of pst.
void pst_pack();

inline void pst_add(Board& board, int piece, int sq) {
    board.pst_sums += pst_packed[piece_to_index[piece]][square_to_64[sq]];
}

inline void pst_sub(Board& board, int piece, int sq) {
    board.pst_sums -= pst_packed[piece_to_index[piece]][square_to_64[sq]];
}

}  // namespace veskar
