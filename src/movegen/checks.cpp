// Quiet checking moves for the first plies of the quiescence search, found from the
// enemy king's square instead of by testing every quiet move: discovered checks by the
// own men that shield an own slider from the king, direct checks by pieces, direct
// checks by pawns, and castling moves whose rook gives check. All of them are pseudo-
// legal; none captures or promotes.
#include "movegen/movegen.h"

#include "board/make_move.h"
#include "movegen/gen_inline.h"

namespace veskar {

namespace {

using namespace movegen_detail;

constexpr int MaxBlockers = 16;

struct Blockers {
    int count;
    int square[MaxBlockers];
    Bitboard set;   // the same squares, as bits
};

// Own men standing alone between an own slider and the enemy king, in the order of
// the sliders that reveal them.
void find_blockers(Blockers& blockers, const Board& board, int colour, int enemy_king) {
    const int own = colour_bit(colour);
    blockers.count = 0;
    blockers.set = 0;
    for (const int* entry = board.piece_list[colour] + 1; *entry != 0; ++entry) {
        const int from = *entry;
        const int piece = board.square[from];
        if ((reach_mask(enemy_king - from) & piece) == 0) continue;
        const int step = line_step(enemy_king - from);
        if (step == 0) continue;  // a knight's difference: the enemy king is never in check here
        const int first = first_occupied(board, from, step);
        if ((board.square[first] & own) == 0) continue;
        if (first_occupied(board, first, step) == enemy_king) {
            blockers.square[blockers.count++] = first;
            blockers.set |= square_bit[first];
        }
    }
}

void gen_discovered_checks(MoveList& list, const Board& board, int colour, int enemy_king,
                           const Blockers& blockers) {
    const int push = pawn_push_step[colour];
    for (int n = 0; n < blockers.count; ++n) {
        const int from = blockers.square[n];
        const int piece = board.square[from];
        const int line = line_step(from - enemy_king);
        if ((piece & PawnBits) != 0) {
            if (relative_rank_index(from, colour) == SeventhRank) continue;
            const int t = from + push;
            if (board.square[t] != Empty || line_step(t - enemy_king) == line) continue;
            append(list, from, t);
            if (relative_rank_index(from, colour) == SecondRank && board.square[t + push] == Empty) {
                append(list, from, t + push);
            }
        } else if ((piece & SliderBits) != 0) {
            // Along the line it checks directly, off the line it uncovers the check.
            for (const int* steps = piece_steps[piece]; *steps != 0; ++steps) {
                for (int t = from + *steps; board.square[t] == Empty; t += *steps) append(list, from, t);
            }
        } else {
            for (const int* steps = piece_steps[piece]; *steps != 0; ++steps) {
                const int t = from + *steps;
                if (board.square[t] == Empty && line_step(t - enemy_king) != line) append(list, from, t);
            }
        }
    }
}

// The squares a slider of each kind would check the enemy king from: along the king's
// own lines up to the first man (the moving man still stands where it stands).
struct CheckSquares {
    Bitboard diagonal;
    Bitboard straight;
};

// A slider's empty squares along direction Dir that are also in checks, nearest first.
template <int Dir>
inline void slider_checks(MoveList& list, int from64, Bitboard occupied, Bitboard checks) {
    Bitboard hits = line_until_man(from64, Dir, occupied) & ~occupied & checks;
    const int from_code = from64 << MoveFromShift;
    while (hits != 0) {
        const int t = Dir >= 4 ? lowest_bit(hits) : highest_bit(hits);
        list.move[list.size++] = static_cast<Move>(from_code | t);
        hits ^= Bitboard{1} << t;
    }
}

template <int... Dirs>
inline void slider_checks_along(MoveList& list, int from64, Bitboard occupied, Bitboard checks) {
    (slider_checks<Dirs>(list, from64, occupied, checks), ...);
}

void gen_direct_piece_checks(MoveList& list, const Board& board, int colour, int enemy_king,
                             const Blockers& blockers) {
    const Bitboard occupied = board.occupied[White] | board.occupied[Black];
    const int king64 = square_to_64[enemy_king];
    const CheckSquares checks{
        line_until_man(king64, 0, occupied) | line_until_man(king64, 2, occupied) |
            line_until_man(king64, 5, occupied) | line_until_man(king64, 7, occupied),
        line_until_man(king64, 1, occupied) | line_until_man(king64, 3, occupied) |
            line_until_man(king64, 4, occupied) | line_until_man(king64, 6, occupied)};
    const Bitboard knight_checks = knight_reach[king64] & ~occupied;
    for (const int* entry = board.piece_list[colour] + 1; *entry != 0; ++entry) {
        const int from = *entry;
        const int from64 = square_to_64[from];
        if (((blockers.set >> from64) & 1) != 0) continue;
        const int piece = board.square[from];
        // A slider none of whose lines crosses a checking square of its kind has none.
        if ((piece & SliderBits) == SliderBits) {
            const Bitboard targets = checks.diagonal | checks.straight;
            if (((bishop_lines[from64] | rook_lines[from64]) & targets) == 0) continue;
            slider_checks_along<0, 1, 2, 3, 4, 5, 6, 7>(list, from64, occupied, targets);
        } else if ((piece & RookBit) != 0) {
            if ((rook_lines[from64] & checks.straight) == 0) continue;
            slider_checks_along<1, 3, 4, 6>(list, from64, occupied, checks.straight);
        } else if ((piece & BishopBit) != 0) {
            if ((bishop_lines[from64] & checks.diagonal) == 0) continue;
            slider_checks_along<0, 2, 5, 7>(list, from64, occupied, checks.diagonal);
        } else if ((knight_reach[from64] & knight_checks) != 0) {
            for (const int* steps = knight_steps; *steps != 0; ++steps) {
                const int t = from + *steps;
                if ((square_bit[t] & knight_checks) != 0) append(list, from, t);
            }
        }
    }
}

// A pawn checks from the two squares diagonally in front of the enemy king (as seen by
// the pawn); those squares are never on the last rank, so no promotion arises.
void gen_direct_pawn_checks(MoveList& list, const Board& board, int colour, int enemy_king) {
    const int push = pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    const int targets[2] = {enemy_king - push + 1, enemy_king - push - 1};
    for (const int t : targets) {
        const int single = t - push;
        const int twice = single - push;
        if (board.square[single] == own_pawn) {
            if (board.square[t] == Empty) append(list, single, t);
        } else if (board.square[twice] == own_pawn && relative_rank_index(twice, colour) == SecondRank &&
                   board.square[single] == Empty && board.square[t] == Empty) {
            append(list, twice, t);
        }
    }
}

// The castling conditions of gen_castles, then the move is played to see whether the
// rook (or a line the king or the rook opens) checks. Short before long. Only the rook
// on its new square, or a line through a square the king or the rook leaves, can give
// the check (the king's destination is never beside the enemy king, as that square is
// not attacked): without the enemy king on such a line the move is not played.
void gen_checking_castles(MoveList& list, Board& board, int colour) {
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if (!castle_is_open(board, rule, colour ^ 1)) return;
        const int enemy_king = board.piece_list[colour ^ 1][0];
        if ((rook_lines[square_to_64[rule.rook_to]] & square_bit[enemy_king]) == 0 &&
            line_step(enemy_king - rule.king_from) == 0 && line_step(enemy_king - rule.rook_from) == 0) {
            return;
        }
        const int m = code_from_to(rule.king_from, rule.king_to) | KindCastle;
        UndoRecord undo;
        make_move_bare(board, m, undo);
        const bool checks = is_attacked(board, board.piece_list[colour ^ 1][0], colour);
        unmake_move_bare(board, m, undo);
        if (checks) list.move[list.size++] = static_cast<Move>(m);
    });
}

}  // namespace

void gen_checking_quiets(MoveList& list, Board& board) {
    list.size = 0;
    const int colour = board.turn;
    const int enemy_king = board.piece_list[colour ^ 1][0];
    Blockers blockers;
    find_blockers(blockers, board, colour, enemy_king);
    gen_discovered_checks(list, board, colour, enemy_king, blockers);
    gen_direct_piece_checks(list, board, colour, enemy_king, blockers);
    gen_direct_pawn_checks(list, board, colour, enemy_king);
    gen_checking_castles(list, board, colour);
}

}  // namespace veskar
