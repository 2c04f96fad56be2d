// The legal list and its count. The list is gen_moves' in its order, filtered as
// move_keeps_king_safe would, with the pins found once for the position; the count (perft's
// last ply) takes each man's destinations as a set from the occupancy sets instead of
// listing them.
#include "movegen/movegen.h"

#include "movegen/gen_parts.h"

namespace veskar {

namespace {

using namespace movegen_detail;

// Own men pinned against their king. Only an enemy slider on one of the king's lines
// (of its own kind: a bishop's diagonal, a rook's file or rank) can pin: walking from it
// towards the king, the first man is pinned when it is an own man and the next one is
// the king. A handful of enemy sliders, most of them off the king's lines, cost less
// than walking the king's eight lines and the squares behind every own man on them.
struct Pins {
    int count;
    int square[8];
    int step[8];        // from the pinned man towards the king
    Bitboard line[8];   // where the pinned man may still go: towards the pinner, taking it
};

void find_pins(Pins& pins, const Board& board, int colour, int king) {
    const int own = colour_bit(colour);
    pins.count = 0;
    // Entry 0 of the list is the enemy king, which pins nothing.
    for (const int* entry = board.piece_list[colour ^ 1] + 1; *entry != 0; ++entry) {
        const int from = *entry;
        const int piece = board.square[from];
        if ((piece & SliderBits & reach_mask(king - from)) == 0) continue;
        const int step = line_step(king - from);
        const int first = first_occupied(board, from, step);
        if (first == king || (board.square[first] & own) == 0) continue;
        if (first_occupied(board, first, step) != king) continue;
        pins.square[pins.count] = first;
        pins.step[pins.count] = step;
        pins.line[pins.count] = between_table[square_to_64[king]][square_to_64[from]] | square_bit[from];
        ++pins.count;
    }
}

// ---- counting the legal moves from the occupancy sets ----
// Perft's last ply needs only how many moves gen_legal_moves would list. A man's
// destinations are a set (its reach, less its own men, less what a pin forbids), and
// the pawns' pushes and captures are sets of all of them at once, so each is counted
// in a few operations instead of being walked and written square by square.

template <int... Dirs>
inline Bitboard slider_reach(int from64, Bitboard occupied) {
    return (line_until_man(from64, Dirs, occupied) | ...);
}

// The squares a man other than a pawn or the king attacks.
inline Bitboard piece_reach(int piece, int from64, Bitboard occupied) {
    if ((piece & SliderBits) == SliderBits) return slider_reach<0, 1, 2, 3, 4, 5, 6, 7>(from64, occupied);
    if ((piece & RookBit) != 0) return slider_reach<1, 3, 4, 6>(from64, occupied);
    if ((piece & BishopBit) != 0) return slider_reach<0, 2, 5, 7>(from64, occupied);
    return knight_reach[from64];
}

// The squares a man other than a pawn or the king would attack on an empty board.
inline Bitboard piece_lines(int piece, int from64) {
    if ((piece & SliderBits) == 0) return knight_reach[from64];
    return ((piece & BishopBit) != 0 ? bishop_lines[from64] : 0) | ((piece & RookBit) != 0 ? rook_lines[from64] : 0);
}

// The squares of wanted that the enemy attacks, as is_attacked tells them: one pass
// over the enemy men, each man's reach taken only when its lines cross a square of
// wanted not yet known to be attacked.
Bitboard enemy_attacks_on(const Board& board, int enemy, Bitboard occupied, Bitboard wanted) {
    const int* entry = board.piece_list[enemy];
    Bitboard attacked = (pawn_attacks(board.pawns[enemy], enemy) | king_reach[square_to_64[*entry]]) & wanted;
    for (++entry; *entry != 0; ++entry) {
        const int piece = board.square[*entry];
        const int from64 = square_to_64[*entry];
        if ((piece_lines(piece, from64) & wanted & ~attacked) == 0) continue;
        attacked |= piece_reach(piece, from64, occupied) & wanted;
    }
    return attacked;
}

// The king's legal steps and castling moves outside check. The squares to test (the
// steps' destinations; the castling squares gen_castles tests and the destination the
// legality filter tests) are looked up in one attack set, or a single one is tested
// alone.
int count_king_moves(const Board& board, int colour, Bitboard occupied) {
    const int enemy = colour ^ 1;
    const Bitboard steps = king_reach[square_to_64[board.piece_list[colour][0]]] & ~board.occupied[colour];
    Bitboard wanted = steps;
    const CastleRule* open[2];
    int open_count = 0;
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if ((occupied & rule.must_be_empty) != 0) return;
        open[open_count++] = &rule;
        wanted |= rule.must_not_be_attacked | square_bit[rule.king_to];
    });
    Bitboard attacked = 0;
    if ((wanted & (wanted - 1)) != 0) {
        attacked = enemy_attacks_on(board, enemy, occupied, wanted);
    } else if (wanted != 0 && is_attacked(board, square_from_64[lowest_bit(wanted)], enemy)) {
        attacked = wanted;
    }
    int count = bit_count(steps & ~attacked);
    for (int n = 0; n < open_count; ++n) {
        const CastleRule& rule = *open[n];
        if (((rule.must_not_be_attacked | square_bit[rule.king_to]) & attacked) != 0) continue;
        if (board.chess960 && !castle_rank_is_safe(board, rule, enemy)) continue;
        ++count;
    }
    return count;
}

constexpr Bitboard ThirdRankBits[2] = {0xFFULL << 16, 0xFFULL << 40};   // as each side's pawns see it
constexpr Bitboard EighthRankBits[2] = {0xFFULL << 56, 0xFFULL};

// Moves onto the squares of targets, a promotion counting as its four pieces.
inline int pawn_move_count(Bitboard targets, int colour) {
    const Bitboard promoting = targets & EighthRankBits[colour];
    return bit_count(targets) + (promoting != 0 ? 3 * bit_count(promoting) : 0);
}

// The pushes, double pushes and captures (en passant aside) of the pawns of pawns,
// onto squares of allowed.
int pawn_moves_count(Bitboard pawns, int colour, Bitboard occupied, Bitboard enemies, Bitboard allowed) {
    const Bitboard empty = ~occupied;
    const Bitboard west = pawns & ~FileABits;
    const Bitboard east = pawns & ~FileHBits;
    const Bitboard single = (colour == White ? pawns << 8 : pawns >> 8) & empty;
    const Bitboard twice = single & ThirdRankBits[colour];
    const Bitboard double_pushes = (colour == White ? twice << 8 : twice >> 8) & empty;
    const Bitboard west_captures = (colour == White ? west << 7 : west >> 9) & enemies;
    const Bitboard east_captures = (colour == White ? east << 9 : east >> 7) & enemies;
    return pawn_move_count(single & allowed, colour) + bit_count(double_pushes & allowed) +
           pawn_move_count(west_captures & allowed, colour) + pawn_move_count(east_captures & allowed, colour);
}

// The legal moves of the men other than the king among those of gen_basic_moves:
// pinned men kept on their pin line.
int count_men_moves(const Board& board, int colour, const Pins& pins) {
    const Bitboard own = board.occupied[colour];
    const Bitboard enemies = board.occupied[colour ^ 1];
    const Bitboard occupied = own | enemies;
    Bitboard pinned = 0;
    for (int p = 0; p < pins.count; ++p) pinned |= square_bit[pins.square[p]];

    int count = 0;
    for (const int* entry = board.piece_list[colour] + 1; *entry != 0; ++entry) {
        const int from = *entry;
        Bitboard targets = piece_reach(board.square[from], square_to_64[from], occupied) & ~own;
        if ((square_bit[from] & pinned) != 0) [[unlikely]] {
            for (int p = 0; p < pins.count; ++p) {
                if (pins.square[p] == from) targets &= pins.line[p];
            }
        }
        count += bit_count(targets);
    }
    count += pawn_moves_count(board.pawns[colour] & ~pinned, colour, occupied, enemies, ~Bitboard{0});
    for (int p = 0; p < pins.count; ++p) {
        if ((board.square[pins.square[p]] & PawnBits) == 0) continue;
        count += pawn_moves_count(square_bit[pins.square[p]], colour, occupied, enemies, pins.line[p]);
    }
    return count;
}

// Keeps, from position first of the list on, the en-passant captures and castling moves
// that leave the king safe.
void keep_safe_specials(MoveList& list, int first, Board& board, int colour) {
    Move* move = list.move;
    int kept = first;
    for (int n = first; n < list.size; ++n) {
        const Move m = move[n];
        const bool safe = move_kind(m) == KindEnPassant ? move_keeps_king_safe(m, board)
                                                         : !is_attacked(board, move_to(m), colour ^ 1);
        move[kept] = m;
        kept += safe ? 1 : 0;
    }
    list.size = kept;
}

// The first basic_end moves of the list, filtered in place: the king's steps (they
// lead) by their destination, the other men by the pins. Returns how many are kept.
[[gnu::always_inline]] inline int keep_legal_basic(Move* move, int basic_end, const Board& board, int colour, int king,
                                                   const Pins& pins) {
    const int king_code = square_to_64[king];
    int n = 0;
    int kept = 0;
    for (; n < basic_end && move_from_64(move[n]) == king_code; ++n) {
        const Move m = move[n];
        move[kept] = m;
        kept += is_attacked(board, move_to(m), colour ^ 1) ? 0 : 1;
    }
    if (pins.count == 0) {
        if (kept != n) {
            for (; n < basic_end; ++n) move[kept++] = move[n];
        } else {
            kept = basic_end;
        }
    } else {
        for (; n < basic_end; ++n) {
            const Move m = move[n];
            bool safe = true;
            for (int p = 0; p < pins.count; ++p) {
                if (pins.square[p] == move_from(m)) safe = line_step(king - move_to(m)) == pins.step[p];
            }
            move[kept] = m;
            kept += safe ? 1 : 0;
        }
    }
    return kept;
}

// gen_legal_moves, or with Count only the number of its moves (the list then holds
// no more than the legal en-passant captures, or the evasions).
//
// The moves of gen_moves come in their order, in three parts: the king's steps first
// (the king leads the piece list), then the other men and the pawns, then en passant
// and castling. Each part is filtered as move_keeps_king_safe would: king moves test
// the destination, pinned men must stay on their line (the pins found once for the
// position), and only the rare en-passant capture is played out. Without a pin the
// middle part is legal as it stands.
template <bool Count>
int legal_moves(MoveList& list, Board& board) {
    CheckerList checkers;
    compute_checkers(checkers, board);
    if (checkers.count > 0) {
        gen_evasions(list, board, checkers, EvasionsLegal, EvasionsAll);
        return list.size;
    }
    const int colour = board.turn;
    const int king = board.piece_list[colour][0];
    Pins pins;
    find_pins(pins, board, colour, king);
    list.size = 0;

    if constexpr (Count) {
        const int count = count_king_moves(board, colour, board.occupied[White] | board.occupied[Black]) +
                          count_men_moves(board, colour, pins);
        gen_en_passant(list, board, colour);
        keep_safe_specials(list, 0, board, colour);
        return count + list.size;
    }

    gen_basic_moves_all(list, board, colour);
    const int kept = keep_legal_basic(list.move, list.size, board, colour, king, pins);
    list.size = kept;
    gen_en_passant(list, board, colour);
    gen_castles(list, board);
    keep_safe_specials(list, kept, board, colour);
    return list.size;
}

}  // namespace

void gen_legal_moves(MoveList& list, Board& board) { legal_moves<false>(list, board); }

// A processor of 32-bit words pays twice for every set operation: there the list is
// made and its size taken.
int count_legal_moves(Board& board) {
    MoveList list;
    return legal_moves<WideWords>(list, board);
}

}  // namespace veskar
