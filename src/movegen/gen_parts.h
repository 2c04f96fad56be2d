// The parts of the pseudo-legal generator that the legal list and the pickers' ordered
// captures reuse: the capture walks of the pieces from the occupancy sets, and the
// generator's stages for one colour (defined in movegen.cpp, in its order). Private to
// src/movegen.
#pragma once

#include "movegen/gen_inline.h"

namespace veskar::movegen_detail {

// Captures only, from the occupancy sets. The piece list runs king, queens, rooks,
// bishops, knights (highest type first), so the men of each kind are walked as a group,
// their counts from kind_count, without a test of each man's kind. A man none of whose
// lines (or steps) holds an enemy man has none. A slider's capture along a line is the
// first man on it when that man is an enemy: the occupancy sets find both without
// walking the empty squares, and a code is written at the cursor every time and kept
// only when it is a capture. The knight's and the king's steps run in increasing square
// order, so their steps onto enemy men, lowest square first, are in step order.
template <int Dir>
inline Move* ray_capture(Move* out, int from64, Bitboard occupied, Bitboard enemies) {
    const int first = first_or_stop(from64, Dir, occupied);
    *out = static_cast<Move>(from64 << MoveFromShift | first);
    return out + ((enemies >> first) & 1);
}

// The men from entry up to end, all of one slider kind: its diagonals, its files and
// ranks, its directions.
template <bool Diagonal, bool Straight, int... Dirs>
inline Move* slider_captures(Move* out, const int* entry, const int* end, Bitboard occupied, Bitboard enemies) {
    for (; entry != end; ++entry) {
        const int from64 = square_to_64[*entry];
        const Bitboard lines = (Diagonal ? bishop_lines[from64] : 0) | (Straight ? rook_lines[from64] : 0);
        if ((lines & enemies) == 0) continue;
        ((out = ray_capture<Dirs>(out, from64, occupied, enemies)), ...);
    }
    return out;
}

inline Move* step_captures(Move* out, int from64, Bitboard targets) {
    const int from_code = from64 << MoveFromShift;
    for (; targets != 0; targets &= targets - 1) *out++ = static_cast<Move>(from_code | lowest_bit(targets));
    return out;
}

// The moves of gen_moves without en passant and castling, appended to the list.
void gen_basic_moves_all(MoveList& list, const Board& board, int colour);
// The en-passant captures, appended to the list.
void gen_en_passant(MoveList& list, const Board& board, int colour);
// gen_captures' pawn captures and promotions, and its en-passant captures, written at
// the cursor, which is returned past them.
Move* put_pawn_captures(Move* out, const Board& board, int colour);
Move* put_en_passant(Move* out, const Board& board, int colour);

}  // namespace veskar::movegen_detail
