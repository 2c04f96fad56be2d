// Pseudo-legal move generation in its fixed order: pieces in list order, each piece's
// steps in increment order, every ray nearest square first with the capture at its end,
// then the pawns (capture towards the a-file, capture towards the h-file, push, double
// push), then en passant, then castling. The search's stable ordering and every
// later tie-break depend on this order, so the staged generators keep it too.
#include "movegen/movegen.h"

#include <array>
#include <cstdint>

#include "movegen/gen_inline.h"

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

// The en-passant square is set only when an own pawn stands beside the pawn that has
// just advanced, so at least one of the two squares holds a capturer. The captures are
// written at the cursor, which is returned past them.
inline Move* put_en_passant(Move* out, const Board& board, int colour) {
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

template <Stage S>
void gen_basic_moves(MoveList& list, const Board& board, int colour) {
    Move* out = list.move + list.size;
    out = gen_piece_moves<S>(out, board, colour);
    out = gen_pawn_moves<S>(out, board, colour);
    list.size = static_cast<int>(out - list.move);
}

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

    gen_basic_moves<Stage::All>(list, board, colour);
    const int kept = keep_legal_basic(list.move, list.size, board, colour, king, pins);
    list.size = kept;
    gen_en_passant(list, board, colour);
    gen_castles(list, board);
    keep_safe_specials(list, kept, board, colour);
    return list.size;
}

}  // namespace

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

namespace {

// The order of the pickers' captures, as buckets: by victim, dearest first (a king
// first, which a legal position never offers); en passant with the pawns; then the
// promotions without a capture, queen, rook, bishop, knight. Ten buckets of six bits
// each hold the counts of a list of up to 63 moves in one word.
constexpr int CountBits = 6;
constexpr int BucketListLimit = (1 << CountBits) - 1;
constexpr int PawnVictimShift = CountBits * (KingType - PawnType);
// By the promotion's index (knight, bishop, rook, queen).
constexpr std::uint8_t PushShift[4] = {CountBits * 9, CountBits * 8, CountBits * 7, CountBits * 6};
constexpr std::uint64_t BucketOnes = 0x041041041041041ULL;   // a one in each bucket's lowest bit

constexpr std::array<std::int8_t, 256> build_victim_shift() {
    std::array<std::int8_t, 256> t{};
    for (int piece = 0; piece < 256; ++piece) {
        const int type = piece_to_type[piece];
        t[piece] = static_cast<std::int8_t>(type < 0 ? -1 : CountBits * (KingType - type));
    }
    return t;
}
constexpr std::array<std::int8_t, 256> victim_shift = build_victim_shift();

}  // namespace

// The pickers play captures by victim (dearest first), then attacker (cheapest first),
// then in gen_captures' order; en passant ranks with a pawn taking a pawn, after the
// pawns' captures; the promotions without a capture follow, queen, rook, bishop, knight.
// The men are walked by kind from the pawns up to the king, each kind in gen_captures'
// order, so the list comes out ordered by attacker, and a stable sort by the victim's
// type finishes the order: a counting sort, whose counts and running positions per
// bucket sit in one word, places every move without a comparison.
void gen_captures_ordered(MoveList& list, const Board& board) {
    const int colour = board.turn;
    const Bitboard enemies = board.occupied[colour ^ 1];
    const Bitboard occupied = enemies | board.occupied[colour];
    Move generated[MoveListCapacity];
    generated[0] = NoMove;   // what an empty list copies below
    Move* out = gen_pawn_moves<Stage::Captures>(generated, board, colour);
    out = put_en_passant(out, board, colour);

    const PieceKinds k = piece_kinds(board, colour);
    for (const int* entry = k.knights; entry != k.end; ++entry) {
        const int from64 = square_to_64[*entry];
        out = step_captures(out, from64, knight_reach[from64] & enemies);
    }
    out = slider_captures<true, false, 0, 2, 5, 7>(out, k.bishops, k.knights, occupied, enemies);
    out = slider_captures<false, true, 1, 3, 4, 6>(out, k.rooks, k.bishops, occupied, enemies);
    out = slider_captures<true, true, 0, 1, 2, 3, 4, 5, 6, 7>(out, k.queens, k.rooks, occupied, enemies);
    const int king64 = square_to_64[board.piece_list[colour][0]];
    out = step_captures(out, king64, king_reach[king64] & enemies);
    const int size = static_cast<int>(out - generated);
    list.size = size;
    if (size < 2) {
        list.move[0] = generated[0];
        return;
    }

    std::uint8_t shift[MoveListCapacity];
    std::uint64_t counts = 0;
    for (int i = 0; i < size; ++i) {
        const int m = generated[i];
        int s = victim_shift[board.square[move_to(m)]];
        if (s < 0) [[unlikely]] {
            s = move_kind(m) == KindEnPassant ? PawnVictimShift : PushShift[move_promotion_index(m)];
        }
        shift[i] = static_cast<std::uint8_t>(s);
        counts += std::uint64_t{1} << s;
    }
    if (size > BucketListLimit) [[unlikely]] {
        // Too many for the counts' fields: a stable insertion sort by bucket.
        for (int i = 0; i < size; ++i) {
            list.move[i] = generated[i];
            list.value[i] = static_cast<std::int16_t>(-shift[i]);
        }
        movelist_sort(list);
        return;
    }
    // Each bucket's first position: the counts of the buckets before it, summed in
    // every field at once.
    std::uint64_t next = counts * BucketOnes << CountBits;
    for (int i = 0; i < size; ++i) {
        const int s = shift[i];
        list.move[(next >> s) & BucketListLimit] = generated[i];
        next += std::uint64_t{1} << s;
    }
}

void gen_quiets(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_basic_moves<Stage::Quiets>(list, board, colour);
    gen_castles(list, board);
}

// Only the squares the record names are tested here: castling is generated only outside
// check (in check the evasion generator runs), and the king's destination is tested with
// every king move by move_keeps_king_safe. Short before long.
void gen_castles(MoveList& list, const Board& board) {
    const int colour = board.turn;
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if (castle_is_open(board, rule, colour ^ 1)) append_kind(list, rule.king_from, rule.king_to, KindCastle);
    });
}

bool castle_is_generated(int m, const Board& board) {
    const int colour = board.turn;
    bool generated = false;
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if (m == (code_from_to(rule.king_from, rule.king_to) | KindCastle)) generated = castle_is_open(board, rule, colour ^ 1);
    });
    return generated;
}

void gen_legal_moves(MoveList& list, Board& board) { legal_moves<false>(list, board); }

// A processor of 32-bit words pays twice for every set operation: there the list is
// made and its size taken.
int count_legal_moves(Board& board) {
    MoveList list;
    return legal_moves<WideWords>(list, board);
}

}  // namespace veskar
