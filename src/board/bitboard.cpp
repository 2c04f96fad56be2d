/*
 * Fills the lookup tables that the inline set operations read. The single-square bits come first,
 * because the step sets and rays are put together from them. One outward walk per square and
 * direction then yields the ray, its end square, the between sets and the line unions.
 */
#include "board/bitboard.h"

namespace veskar {

Bitboard square_bit[256];
alignas(64) Bitboard ray_table[64][LineDirections];
alignas(64) Bitboard ray_stop[64][LineDirections];
Bitboard between_table[64][64];
Bitboard knight_reach[64];
Bitboard king_reach[64];
Bitboard near_squares[64];
Bitboard bishop_lines[64];
Bitboard rook_lines[64];
Bitboard man_reach_lines[64];
std::int8_t step_direction_table[35];

void bitboard_tables_init() {
    for (int sq = 0; sq < 256; ++sq) {
        square_bit[sq] = square_on_board(sq) ? Bitboard{1} << square_to_64[sq] : 0;
    }
    for (auto& d : step_direction_table) d = -1;
    for (int dir = 0; dir < LineDirections; ++dir) step_direction_table[queen_steps[dir] + 17] = static_cast<std::int8_t>(dir);

    for (int i = 0; i < 64; ++i) {
        const int from = square_from_64[i];
        knight_reach[i] = 0;
        king_reach[i] = 0;
        bishop_lines[i] = 0;
        rook_lines[i] = 0;
        // Steps need no edge test: from a1 (68) the step -17 reads entry 51, which is 0 and adds
        // nothing.
        for (int n = 0; knight_steps[n] != 0; ++n) knight_reach[i] |= square_bit[from + knight_steps[n]];
        for (int n = 0; king_steps[n] != 0; ++n) king_reach[i] |= square_bit[from + king_steps[n]];
        near_squares[i] = 0;
        for (int j = 0; j < 64; ++j) {
            // Pairs sharing no line are never written below, so they keep this empty set.
            between_table[i][j] = 0;
            if (distance(from, square_from_64[j]) <= 2) near_squares[i] |= Bitboard{1} << j;
        }
        for (int dir = 0; dir < LineDirections; ++dir) {
            const int step = queen_steps[dir];
            const bool diagonal = step == -17 || step == -15 || step == 15 || step == 17;
            Bitboard ray = 0;
            // Starting from the square itself keeps ray_stop nonzero on the edge, so first_or_stop
            // never scans an empty word.
            Bitboard stop = square_bit[from];
            for (int t = from + step; square_on_board(t); t += step) {
                // Stored before t joins the ray: from a1 to d1 it holds b1 and c1.
                between_table[i][square_to_64[t]] = ray;
                ray |= square_bit[t];
                stop = square_bit[t];
            }
            ray_table[i][dir] = ray;
            ray_stop[i][dir] = stop;
            (diagonal ? bishop_lines[i] : rook_lines[i]) |= ray;
        }
        man_reach_lines[i] = bishop_lines[i] | rook_lines[i] | knight_reach[i];
    }
}

}  // namespace veskar
