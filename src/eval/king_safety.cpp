// Pawn shelter, pawn storm and the attack on the king zone.
#include "eval/king_safety.h"

#include <algorithm>
#include <bit>

#include "board/attack.h"
#include "board/bitboard.h"
#include "eval/pawns.h"

namespace veskar {

// Measures how exposed a king is, as two positive penalties: missing pawn cover with advancing
// enemy pawns, and enemy pieces that can reach the king's zone. king_zone_build works out once, on
// an empty board, by which offsets each kind of piece gets next to a king, and king_attack then
// checks those routes against the men really on the board. king_safety joins both parts and lets a
// king that may still castle profit from the better shelter there. The route table and
// attacker_weight are shared globals that must be filled before the first evaluation.
KingZoneReach king_zone_reach;
int attacker_weight[256];

namespace {

constexpr int KindKnight = 0;

constexpr int ShelterKingFile[7] = {72, 70, 64, 54, 40, 22, 0};
constexpr int ShelterOuterFile[7] = {36, 35, 32, 27, 19, 9, 0};
constexpr int ShelterInnerFile[7] = {36, 35, 32, 26, 18, 14, 0};
constexpr int StormPenalty[3] = {10, 20, 30};
// In 1/KingAttackScaleUnit by the count of attackers.
constexpr int KingAttackScaleUnit = 256;
// Indexed by the number of attackers, so a lone attacker counts for nothing. Sixteen entries
// suffice because a side has at most 15 men besides its king.
constexpr int KingAttackScale[16] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256, 256, 256, 256, 256, 256};
constexpr int AllRanks = 0xFF;
constexpr int NoShelterPenalty = 11;  // a full shelter still costs a little


// Shelter penalty of the own pawns on file x (ranks in mask) for the given table.
inline int shelter(const Board& board, int colour, const int* table, int x, int mask) {
    // Ranks count from the pawn owner's side. A king-file pawn on its third rank has index 6, so
    // entry 5 gives 22. The lowest rank left by the mask must be 5 to 11 to stay inside the table.
    return table[11 - lowest_rank[board.pawn_file[colour][x] & mask]];
}

// Enemy pawns advanced to their fourth, fifth or sixth rank on the files around file f.
inline int storm(const Board& board, int colour, int f) {
    const int o = colour ^ 1;
    int pen = 0;
    for (int x = f - 1; x <= f + 1; ++x) {
        // A king on an edge file has only two files to look at.
        if (x < FileA || x > FileH) continue;
        const int h = highest_rank[board.pawn_file[o][x]];
        // Only the most advanced pawn of each file counts: 10 on its fourth rank, 20 on its fifth,
        // 30 on its sixth.
        if (h >= 7 && h <= 9) pen += StormPenalty[h - 7];
    }
    return pen;
}

// All ranks count because a castled king stands on its first rank, with every own pawn in front of
// it.
int castled_shelter(const Board& board, int colour, int king_file, int inner, int outer) {
    int pen = shelter(board, colour, ShelterKingFile, king_file, AllRanks) +
              shelter(board, colour, ShelterInnerFile, inner, AllRanks) +
              shelter(board, colour, ShelterOuterFile, outer, AllRanks);
    // Set before the storm is added, so an intact pawn row costs 11 plus any storm.
    if (pen == 0) pen = NoShelterPenalty;
    return pen + storm(board, colour, king_file);
}

// Keeps the list ended by 0 and free of duplicates. When it is full, later offsets are dropped, so
// the order of the step tables decides which routes survive. The closing 0 may land at index
// max_routes, hence the extra element in each list.
void append_route(std::int8_t* list, int max_routes, int offset) {
    int n = 0;
    while (list[n] != 0) {
        if (list[n] == offset) return;
        ++n;
    }
    if (n >= max_routes) return;
    list[n] = static_cast<std::int8_t>(offset);
    list[n + 1] = 0;
}

}  // namespace

void king_zone_build(KingZoneReach& reach, int max_routes) {
    for (auto& kind : reach.route)
        for (auto& list : kind)
            for (auto& entry : list) entry = 0;
    const int* slider_steps[4] = {nullptr, bishop_steps, rook_steps, queen_steps};

    for (int king = 0; king < 256; ++king) {
        if (!square_on_board(king)) continue;
        for (int s = 0; s < 256; ++s) {
            if (!square_on_board(s)) continue;
            const int delta = king - s + 119;
            for (int i = 0; knight_steps[i] != 0; ++i) {
                const int x = knight_steps[i];
                if (square_on_board(s + x) && distance(king, s + x) == 1)
                    append_route(reach.route[KindKnight][delta], max_routes, x);
            }
            for (int kind = 1; kind <= 3; ++kind) {
                for (const int* d = slider_steps[kind]; *d != 0; ++d) {
                    int t = s + *d;
                    while (square_on_board(t) && distance(king, t) != 1) t += *d;
                    if (square_on_board(t)) append_route(reach.route[kind][delta], max_routes, t - s);
                }
            }
        }
    }

    for (int kind = 1; kind <= 3; ++kind) {
        for (int delta = 0; delta < 239; ++delta) {
            unsigned directions = 0;
            for (const std::int8_t* route = reach.route[kind][delta]; *route != 0; ++route)
                directions |= 1u << step_direction(line_step(*route));
            reach.slider_directions[kind - 1][delta] = static_cast<std::uint8_t>(directions);
        }
    }
    for (int king64 = 0; king64 < 64; ++king64) {
        const int king = square_from_64[king64];
        Bitboard attackers = 0;
        for (int s64 = 0; s64 < 64; ++s64) {
            const int s = square_from_64[s64];
            for (const std::int8_t* route = reach.route[KindKnight][king - s + 119]; *route != 0; ++route) {
                if (square_on_board(s + *route)) attackers |= Bitboard{1} << s64;
            }
        }
        reach.knight_attackers[king64] = attackers;
    }
}

void king_zone_init() { king_zone_build(king_zone_reach, KingZoneRoutesKept); }

void attacker_weight_init() {
    for (int p = 0; p < 256; ++p) attacker_weight[p] = 0;
    attacker_weight[WhiteKnight] = attacker_weight[BlackKnight] = 1;
    attacker_weight[WhiteBishop] = attacker_weight[BlackBishop] = 1;
    attacker_weight[WhiteRook] = attacker_weight[BlackRook] = 2;
    attacker_weight[WhiteQueen] = attacker_weight[BlackQueen] = 4;
}

int king_shelter(const Board& board, int king_square, int colour) {
    const int f = file_index(king_square);
    // The mask starts from the king's own relative rank, so cover is judged from where the king
    // stands.
    const int mask = ranks_from[relative_rank_index(king_square, colour)];
    int pen = shelter(board, colour, ShelterKingFile, f, mask);
    if (f == FileA) {
        pen += shelter(board, colour, ShelterInnerFile, FileB, mask);
    } else if (f == FileH) {
        pen += shelter(board, colour, ShelterInnerFile, FileG, mask);
    } else if (f <= FileC) {
        pen += shelter(board, colour, ShelterOuterFile, f - 1, mask) + shelter(board, colour, ShelterInnerFile, f + 1, mask);
    } else if (f <= FileE) {
        // On the d- and e-files neither neighbour is the inner one, so both use the outer table.
        // Elsewhere the inner table is for the neighbour nearer the centre, and an edge file has
        // that neighbour only.
        pen += shelter(board, colour, ShelterOuterFile, f - 1, mask) + shelter(board, colour, ShelterOuterFile, f + 1, mask);
    } else {
        pen += shelter(board, colour, ShelterInnerFile, f - 1, mask) + shelter(board, colour, ShelterOuterFile, f + 1, mask);
    }
    if (pen == 0) pen = NoShelterPenalty;
    return pen + storm(board, colour, f);
}

namespace {

// Whether a slider of the given kind (bishop 1, rook 2, queen 3) on s attacks the zone:
// along one of its routes' lines one of the squares up to the first man, that man's too,
// is within two steps of the king. A line meets the zone in one unbroken stretch; the
// slider attacks when no man stands on the line before it, that is off the stretch and
// not beyond any square of it.
inline bool slider_reaches_zone(const KingZoneReach& reach, int kind, int king, int s, Bitboard zone,
                                Bitboard occupied) {
    const int s64 = square_to_64[s];
    for (unsigned dirs = reach.slider_directions[kind - 1][king - s + 119]; dirs != 0; dirs &= dirs - 1) {
        const int dir = std::countr_zero(dirs);
        const Bitboard ray = ray_table[s64][dir];
        const Bitboard reached = ray & zone;
        if (reached != 0 && (ray & occupied & ~reached & ~ray_table[lowest_bit(reached)][dir]) == 0) return true;
    }
    return false;
}

}  // namespace

int king_attack(const Board& board, int colour, const KingZoneReach& reach) {
    const int o = colour ^ 1;
    const int king = board.piece_list[colour][0];
    const int king64 = square_to_64[king];
    // A knight counts when one of its routes ends on the board; a slider when along one of
    // its routes' lines one of the squares up to the first man, that man's too, is within
    // two steps of the king.
    const Bitboard zone = near_squares[king64];
    const Bitboard knights = reach.knight_attackers[king64];
    const Bitboard occupied = board.occupied[White] | board.occupied[Black];
    // The list holds the king, then the queens, rooks, bishops and knights; the ends are
    // found one kind at a time here (piece_kinds' all at once cost 2% of this function).
    const int* kinds = board.kind_count + o;   // a kind's count at 2 * its type
    const int* entry = board.piece_list[o] + 1;
    int weight = 0;
    int count = 0;
    auto add = [&](bool attacker, int piece) {
        if (attacker) {
            weight += attacker_weight[piece];
            ++count;
        }
    };
    const int* end = entry + kinds[2 * QueenType];
    for (; entry != end; ++entry) add(slider_reaches_zone(reach, 3, king, *entry, zone, occupied), WhiteQueen + o);
    end += kinds[2 * RookType];
    for (; entry != end; ++entry) add(slider_reaches_zone(reach, 2, king, *entry, zone, occupied), WhiteRook + o);
    end += kinds[2 * BishopType];
    for (; entry != end; ++entry) add(slider_reaches_zone(reach, 1, king, *entry, zone, occupied), WhiteBishop + o);
    end += kinds[2 * KnightType];
    for (; entry != end; ++entry) add(((knights >> square_to_64[*entry]) & 1) != 0, WhiteKnight + o);
    return 20 * weight * KingAttackScale[count] / KingAttackScaleUnit;
}

int king_sheltering(const Board& board, int colour) {
    const int king = board.piece_list[colour][0];
    const int v = king_shelter(board, king, colour);
    int m = v;
    // The shelter the king would find on either wing, whatever its castling squares: a
    // king castled short stands on the g-file, one castled long is judged on the b-file.
    if ((board.castle_flags & castle_right(colour, CastleShort)) != 0) {
        m = std::min(m, castled_shelter(board, colour, FileG, FileF, FileH));
    }
    if ((board.castle_flags & castle_right(colour, CastleLong)) != 0) {
        m = std::min(m, castled_shelter(board, colour, FileB, FileC, FileA));
    }
    return (v + m) / 2 + storm(board, colour, file_index(king));
}

}  // namespace veskar
