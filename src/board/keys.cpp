/*
 * Builds position, pawn and material keys from scratch by XOR over key_table, and fills the
 * castling table that make_move uses for its incremental updates. castle_keys_init must run before
 * the first full make_move, or changes of rights would leave the key untouched.
 */
#include "board/keys.h"

namespace veskar {

HashKey castle_keys[CastleAllRights + 1];   // a constant table, built once at start-up

// XOR makes the keys of separate rights add up, so castle_keys[old ^ new] holds exactly the
// entries of the rights a move loses.
HashKey castling_key(int flags) {
    HashKey key = 0;
    for (int i = 0; i < CastleRuleCount; ++i) {
        if (flags & (1 << i)) key ^= key_table[CastleKeyBase + i];
    }
    return key;
}

HashKey compute_key(const Board& board) {
    HashKey key = compute_pawn_key(board);
    for (int c = White; c <= Black; ++c) {
        for (int i = 0; i < board.piece_count[c]; ++i) {
            const int sq = board.piece_list[c][i];
            key ^= piece_square_key(board.square[sq], sq);
        }
    }
    key ^= castling_key(board.castle_flags);
    if (board.ep_square != 0) key ^= en_passant_key(board.ep_square);
    key ^= side_key(board.turn);
    return key;
}

HashKey compute_pawn_key(const Board& board) {
    HashKey key = 0;
    for (int c = White; c <= Black; ++c) {
        for (int i = 0; i < board.pawn_count[c]; ++i) {
            const int sq = board.pawn_list[c][i];
            key ^= piece_square_key(board.square[sq], sq);
        }
    }
    return key;
}

HashKey compute_material_key(const Board& board) {
    // Entries i * 16 + j for j below the count: the key depends on the counts alone.
    HashKey key = 0;
    for (int i = 0; i < 12; ++i) {
        // Going from 8 men of a kind to 7 drops entry i * 16 + 7, as remove_man does.
        for (int j = 0; j < board.kind_count[i]; ++j) key ^= key_table[i * 16 + j];
    }
    return key;
}

void castle_keys_init() {
    for (int flags = 0; flags <= CastleAllRights; ++flags) castle_keys[flags] = castling_key(flags);
}

}  // namespace veskar
