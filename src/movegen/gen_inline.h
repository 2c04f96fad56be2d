// Small inline helpers shared by the move generators, the evasion and quiet-check
// generators, the legality tests and the exchange evaluation: appending move codes in
// place, the four promotions of one pawn move, and the walk over the empty squares
// between two men. Private to src/movegen; nothing here allocates or calls through a
// pointer.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

namespace veskar::movegen_detail {

constexpr int SliderBits = BishopBit | RookBit;

inline int code_from_to(int from, int to) { return square_to_64[from] << MoveFromShift | square_to_64[to]; }

inline void append(MoveList& list, int from, int to) {
    list.move[list.size++] = static_cast<Move>(code_from_to(from, to));
}

inline void append_kind(MoveList& list, int from, int to, int kind) {
    list.move[list.size++] = static_cast<Move>(code_from_to(from, to) | kind);
}

// Whether none of the squares a castling record names for the attack test is attacked by
// the enemy. On a Chess960 board the castling rook may also have hidden the king's
// destination from a man on the back rank.
inline bool castle_path_is_safe(const Board& board, const CastleRule& rule, int enemy) {
    for (Bitboard b = rule.must_not_be_attacked; b != 0; b &= b - 1) {
        if (is_attacked(board, square_from_64[lowest_bit(b)], enemy)) return false;
    }
    return !board.chess960 || castle_rank_is_safe(board, rule, enemy);
}

// Whether a castling record's move is open: the squares between king and rook empty and
// the squares it tests not attacked by the enemy. The right itself is the caller's test.
inline bool castle_is_open(const Board& board, const CastleRule& rule, int enemy) {
    if (((board.occupied[White] | board.occupied[Black]) & rule.must_be_empty) != 0) return false;
    return castle_path_is_safe(board, rule, enemy);
}

// Queen, knight, rook, bishop: the one order every promoting generator uses.
inline void append_promotions(MoveList& list, int from, int to) {
    const int code = code_from_to(from, to);
    Move* out = list.move + list.size;
    out[0] = static_cast<Move>(code | PromoteQueen);
    out[1] = static_cast<Move>(code | PromoteKnight);
    out[2] = static_cast<Move>(code | PromoteRook);
    out[3] = static_cast<Move>(code | PromoteBishop);
    list.size += 4;
}

// The man with code piece on from attacks to on this board (geometry and a free path).
inline bool man_reaches(const Board& board, int from, int to, int piece) {
    if ((reach_mask(to - from) & piece) == 0) return false;
    return (between_table[square_to_64[from]][square_to_64[to]] & (board.occupied[0] | board.occupied[1])) == 0;
}

// First occupied square (possibly Edge) from start + step onwards.
inline int first_occupied(const Board& board, int start, int step) {
    int t = start + step;
    while (board.square[t] == Empty) t += step;
    return t;
}

// move_keeps_king_safe for every kind but en passant (which needs the move played):
// a king move is safe when the destination is not attacked (the king still stands on
// from, which hides no attacker outside check); any other man is unsafe only when it
// is pinned against its king and leaves the pin line.
inline bool king_safe_without_playing(const Board& board, int from, int to, int colour) {
    if ((board.square[from] & KingBit) != 0) return !is_attacked(board, to, colour ^ 1);
    const int king = board.piece_list[colour][0];
    const int step = line_step(king - from);
    if (step == 0) return true;
    if ((between_table[square_to_64[from]][square_to_64[king]] & (board.occupied[0] | board.occupied[1])) != 0) {
        return true;
    }
    const int behind = board.square[first_occupied(board, from, -step)];
    const bool pinned = (behind & colour_bit(colour ^ 1)) != 0 && (behind & step_kind_mask(step)) != 0;
    return !pinned || line_step(king - to) == step;
}

}  // namespace veskar::movegen_detail
