// Zobrist keys: the position key (bit for bit the key of the standard opening-book
// format), the pawn key and the material key, all XOR sums over key_table.
#pragma once

#include "board/board.h"

namespace veskar {

extern const HashKey key_table[781];
extern HashKey castle_keys[CastleAllRights + 1];

constexpr int CastleKeyBase = 768;      // + flag bit number 0..3
constexpr int EnPassantKeyBase = 768;   // + file index 4..11 of the en-passant square
constexpr int SideKeyEntry = 780;       // in the key while White is to move

// The book format numbers black men first: its piece number is the piece index XOR 1.
inline HashKey piece_square_key(int piece, int square) {
    return key_table[64 * (piece_to_index[piece] ^ 1) + square_to_64[square]];
}
HashKey castling_key(int flags);
inline HashKey en_passant_key(int square) { return key_table[EnPassantKeyBase + (square & 15)]; }
inline HashKey side_key(int colour) { return colour == White ? key_table[SideKeyEntry] : 0; }
HashKey compute_key(const Board& board);
HashKey compute_pawn_key(const Board& board);
HashKey compute_material_key(const Board& board);
void castle_keys_init();

}  // namespace veskar
