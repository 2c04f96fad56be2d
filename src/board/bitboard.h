// Occupancy sets: one bit per square (a1 = bit 0 .. h8 = bit 63), kept by make_move
// beside the mailbox so that a line can be searched for its first man, and a path
// tested for emptiness, without walking the empty squares one by one. The tables are
// built once at start-up (bitboard_tables_init) and read-only after.
#pragma once

#include <cstdint>

#include "board/square.h"

namespace veskar {

using Bitboard = std::uint64_t;

// Whether the processor works on 64-bit words at once: a 32-bit one pays for every set
// operation twice over, and some callers keep walking the squares there.
constexpr bool WideWords = sizeof(void*) >= 8;

// The eight line directions in the order of queen_steps: -17 -16 -15 -1 1 15 16 17.
// The first four run towards a1 (bit numbers fall), the last four towards h8.
constexpr int LineDirections = 8;

extern Bitboard square_bit[256];                  // 0 off the board
// By square, then direction: the eight rays of a square share one cache line.
alignas(64) extern Bitboard ray_table[64][LineDirections];    // squares beyond, nearest first
alignas(64) extern Bitboard ray_stop[64][LineDirections];      // the ray's farthest square, or the start on the edge
extern Bitboard between_table[64][64];            // strictly between two squares on a line
extern Bitboard knight_reach[64];
extern Bitboard king_reach[64];
extern Bitboard near_squares[64];                 // within two king steps, the square itself too
extern Bitboard bishop_lines[64];                 // every square of the four diagonals
extern Bitboard rook_lines[64];                   // every square of the file and the rank
extern Bitboard man_reach_lines[64];              // the lines and the knight squares: whence any man may reach
extern std::int8_t step_direction_table[35];      // by step + 17; -1 for no line step

inline int step_direction(int step) { return step_direction_table[step + 17]; }
inline int lowest_bit(Bitboard b) { return __builtin_ctzll(b); }
inline int highest_bit(Bitboard b) { return 63 ^ __builtin_clzll(b); }
// Without the processor's count instruction (x86-64 code for any processor) the
// compiler calls a library routine for the builtin; the same sum in place costs less.
inline int bit_count(Bitboard b) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    b -= (b >> 1) & 0x5555555555555555ULL;
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
#else
    return __builtin_popcountll(b);
#endif
}

// The 64-square number of the first man along direction dir from sq64, without a
// branch: the ray's farthest square stands in for a line without a man, the start square
// for no line at all. Called with a constant dir, the choice of end folds away.
inline int first_or_stop(int sq64, int dir, Bitboard occupied) {
    const Bitboard hits = (ray_table[sq64][dir] & occupied) | ray_stop[sq64][dir];
    return dir >= 4 ? lowest_bit(hits) : highest_bit(hits);
}

// The squares along direction dir from sq64 up to the first man, that man's square
// included: the ray cut at its first man by a mask made from the man's bit alone.
// Towards h8 the mask runs up to the lowest man; towards a1 it runs down to the highest
// man, or to a1 when the line is empty. Called with a constant dir, the choice folds away.
inline Bitboard line_until_man(int sq64, int dir, Bitboard occupied) {
    const Bitboard ray = ray_table[sq64][dir];
    if (dir >= 4) {
        const Bitboard men = ray & occupied;
        return ray & (men ^ (men - 1));
    }
    const Bitboard men = (ray & occupied) | 1;
    return ray & (0 - (Bitboard{1} << highest_bit(men)));
}

constexpr Bitboard FileABits = 0x0101010101010101ULL;
constexpr Bitboard FileHBits = FileABits << 7;
constexpr Bitboard SeventhRankBits[2] = {0xFFULL << 48, 0xFFULL << 8};   // as each side's pawns see it

// The squares a colour's pawns attack.
inline Bitboard pawn_attacks(Bitboard pawns, int colour) {
    return colour == White ? ((pawns & ~FileABits) << 7) | ((pawns & ~FileHBits) << 9)
                           : ((pawns & ~FileABits) >> 9) | ((pawns & ~FileHBits) >> 7);
}

void bitboard_tables_init();

}  // namespace veskar
