// Pseudo-legal move generation in its fixed order: pieces in list order, each piece's
// steps in increment order, every ray nearest square first with the capture at its end,
// then the pawns (capture towards the a-file, capture towards the h-file, push, double
// push), then en passant, then castling. The search's stable ordering and every
// later tie-break depend on this order, so the staged generators keep it too. The
// castling moves come from castling.cpp; the legal list and its count are legal_list.cpp's,
// the pickers' order of the captures capture_order.cpp's.
#include "movegen/movegen.h"

#include "movegen/gen_parts.h"

namespace veskar {

namespace {

using namespace movegen_detail;

enum class Stage { All, Captures, Quiets };

// Codes are written through a cursor; the from-square part of a man's codes is
// computed once per man.
inline Move* put(Move* out, int from_code, int to) {
    *out = static_cast<Move>(from_code | square_to_64[to]);
    return out + 1;
}

inline Move* put(Move* out, int code) {
    *out = static_cast<Move>(code);
    return out + 1;
}

inline Move* put_promotions(Move* out, int from_code, int to) {
    const int code = from_code | square_to_64[to];
    out[0] = static_cast<Move>(code | PromoteQueen);
    out[1] = static_cast<Move>(code | PromoteKnight);
    out[2] = static_cast<Move>(code | PromoteRook);
    out[3] = static_cast<Move>(code | PromoteBishop);
    return out + 4;
}

// A pawn capture or push onto t: four promotions on the last rank, else one move.
inline Move* put_pawn_move(Move* out, int from_code, int t) {
    return promotion_rank[t] != 0 ? put_promotions(out, from_code, t) : put(out, from_code, t);
}

Move* gen_piece_captures(Move* out, const Board& board, int colour) {
    const Bitboard enemies = board.occupied[colour ^ 1];
    const Bitboard occupied = enemies | board.occupied[colour];
    const PieceKinds k = piece_kinds(board, colour);
    const int king64 = square_to_64[board.piece_list[colour][0]];
    out = step_captures(out, king64, king_reach[king64] & enemies);
    out = slider_captures<true, true, 0, 1, 2, 3, 4, 5, 6, 7>(out, k.queens, k.rooks, occupied, enemies);
    out = slider_captures<false, true, 1, 3, 4, 6>(out, k.rooks, k.bishops, occupied, enemies);
    out = slider_captures<true, false, 0, 2, 5, 7>(out, k.bishops, k.knights, occupied, enemies);
    for (const int* entry = k.knights; entry != k.end; ++entry) {
        const int from64 = square_to_64[*entry];
        out = step_captures(out, from64, knight_reach[from64] & enemies);
    }
    return out;
}

template <Stage S>
Move* gen_piece_moves(Move* out, const Board& board, int colour) {
    if constexpr (S == Stage::Captures && WideWords) return gen_piece_captures(out, board, colour);
    constexpr bool WantCaptures = S != Stage::Quiets;
    constexpr bool WantQuiets = S != Stage::Captures;
    const int enemy = colour_bit(colour ^ 1);
    const int* square = board.square;
    for (const int* entry = board.piece_list[colour]; *entry != 0; ++entry) {
        const int from = *entry;
        const int from_code = square_to_64[from] << MoveFromShift;
        const int piece = square[from];
        const int* steps = piece_steps[piece];
        if ((piece & SliderBits) != 0) {
            for (; *steps != 0; ++steps) {
                const int step = *steps;
                int t = from + step;
                while (square[t] == Empty) {
                    if (WantQuiets) out = put(out, from_code, t);
                    t += step;
                }
                if (WantCaptures && (square[t] & enemy) != 0) out = put(out, from_code, t);
            }
        } else {
            for (; *steps != 0; ++steps) {
                const int t = from + *steps;
                const int target = square[t];
                if (S == Stage::All) {
                    if (target == Empty || (target & enemy) != 0) out = put(out, from_code, t);
                } else if (S == Stage::Captures) {
                    if ((target & enemy) != 0) out = put(out, from_code, t);
                } else {
                    if (target == Empty) out = put(out, from_code, t);
                }
            }
        }
    }
    return out;
}

// The pawns that take towards the a-file, take towards the h-file, or push to promote.
inline Bitboard pawns_with_captures(const Board& board, int colour) {
    const Bitboard pawns = board.pawns[colour];
    const Bitboard enemies = board.occupied[colour ^ 1];
    const Bitboard empty = ~(enemies | board.occupied[colour]);
    const Bitboard sevenths = pawns & SeventhRankBits[colour];
    if (colour == White) {
        return (pawns & ~FileABits & (enemies >> 7)) | (pawns & ~FileHBits & (enemies >> 9)) |
               (sevenths & (empty >> 8));
    }
    return (pawns & ~FileABits & (enemies << 9)) | (pawns & ~FileHBits & (enemies << 7)) | (sevenths & (empty << 8));
}

// The captures and promotions of one pawn.
inline Move* pawn_captures(Move* out, const int* square, int from, int push, int enemy) {
    const int from_code = square_to_64[from] << MoveFromShift;
    const int t = from + push;
    if ((square[t - 1] & enemy) != 0) out = put_pawn_move(out, from_code, t - 1);
    if ((square[t + 1] & enemy) != 0) out = put_pawn_move(out, from_code, t + 1);
    if (square[t] == Empty && promotion_rank[t] != 0) out = put_promotions(out, from_code, t);
    return out;
}

// The captures and promotions of the pawns that have some, in the pawn list's order:
// most often no pawn or one, found from the occupancy sets; only two or more walk the
// list, passing over the others up to the last of them (every pawn of active is on
// the list).
Move* gen_pawn_captures(Move* out, const Board& board, int colour) {
    const Bitboard active = pawns_with_captures(board, colour);
    if (active == 0) return out;
    const int enemy = colour_bit(colour ^ 1);
    const int push = pawn_push_step[colour];
    const int* square = board.square;
    if ((active & (active - 1)) == 0) {
        return pawn_captures(out, square, square_from_64[lowest_bit(active)], push, enemy);
    }
    Bitboard left = active;
    for (const int* entry = board.pawn_list[colour];; ++entry) {
        const Bitboard bit = square_bit[*entry];
        if ((bit & left) == 0) continue;
        out = pawn_captures(out, square, *entry, push, enemy);
        left ^= bit;
        if (left == 0) return out;
    }
}

template <Stage S>
Move* gen_pawn_moves(Move* out, const Board& board, int colour) {
    // Captures only: most often no pawn can take and none can promote; the others are
    // passed over without a look at their squares.
    if constexpr (S == Stage::Captures) {
        if constexpr (WideWords) {
            return gen_pawn_captures(out, board, colour);
        } else if ((pawn_attacks(board.pawns[colour], colour) & board.occupied[colour ^ 1]) == 0 &&
                   (board.pawns[colour] & SeventhRankBits[colour]) == 0) {
            return out;
        }
    }
    const int enemy = colour_bit(colour ^ 1);
    const int push = pawn_push_step[colour];
    const int* square = board.square;
    for (const int* entry = board.pawn_list[colour]; *entry != 0; ++entry) {
        const int from = *entry;
        const int from_code = square_to_64[from] << MoveFromShift;
        const int t = from + push;
        if (S != Stage::Quiets) {
            if ((square[t - 1] & enemy) != 0) out = put_pawn_move(out, from_code, t - 1);
            if ((square[t + 1] & enemy) != 0) out = put_pawn_move(out, from_code, t + 1);
        }
        if (square[t] != Empty) continue;
        if (promotion_rank[t] != 0) {
            if (S != Stage::Quiets) out = put_promotions(out, from_code, t);
            continue;
        }
        if (S == Stage::Captures) continue;
        out = put(out, from_code, t);
        if (relative_rank_index(from, colour) == SecondRank && square[t + push] == Empty) {
            out = put(out, from_code, t + push);
        }
    }
    return out;
}

template <Stage S>
void gen_basic_moves(MoveList& list, const Board& board, int colour) {
    Move* out = list.move + list.size;
    out = gen_piece_moves<S>(out, board, colour);
    out = gen_pawn_moves<S>(out, board, colour);
    list.size = static_cast<int>(out - list.move);
}

}  // namespace

namespace movegen_detail {

// The en-passant square is set only when an own pawn stands beside the pawn that has
// just advanced, so at least one of the two squares holds a capturer. The captures are
// written at the cursor, which is returned past them.
Move* put_en_passant(Move* out, const Board& board, int colour) {
    const int ep = board.ep_square;
    if (ep == 0) [[likely]] return out;
    const int advanced = ep - pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    if (board.square[advanced + 1] == own_pawn) out = put(out, code_from_to(advanced + 1, ep) | KindEnPassant);
    if (board.square[advanced - 1] == own_pawn) out = put(out, code_from_to(advanced - 1, ep) | KindEnPassant);
    return out;
}

void gen_en_passant(MoveList& list, const Board& board, int colour) {
    list.size = static_cast<int>(put_en_passant(list.move + list.size, board, colour) - list.move);
}

void gen_basic_moves_all(MoveList& list, const Board& board, int colour) {
    gen_basic_moves<Stage::All>(list, board, colour);
}

Move* put_pawn_captures(Move* out, const Board& board, int colour) {
    return gen_pawn_moves<Stage::Captures>(out, board, colour);
}

}  // namespace movegen_detail

void gen_moves(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_basic_moves<Stage::All>(list, board, colour);
    gen_en_passant(list, board, colour);
    gen_castles(list, board);
}

void gen_captures(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_basic_moves<Stage::Captures>(list, board, colour);
    gen_en_passant(list, board, colour);
}

void gen_quiets(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_basic_moves<Stage::Quiets>(list, board, colour);
    gen_castles(list, board);
}

}  // namespace veskar
