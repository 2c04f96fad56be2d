// Zobrist keys: the position key (bit for bit the key of the standard opening-book
// format), the pawn key and the material key, all XOR sums over key_table.
#pragma once

#include "board/board.h"

namespace veskar {

extern const HashKey key_table[781];
extern HashKey castle_keys[16];

HashKey piece_square_key(int piece, int square);
HashKey castling_key(int flags);
HashKey en_passant_key(int square);
HashKey side_key(int colour);
HashKey compute_key(const Board& board);
HashKey compute_pawn_key(const Board& board);
HashKey compute_material_key(const Board& board);
void castle_keys_init();

}  // namespace veskar
