#include "board/castle.h"

#include "board/board.h"

#include <utility>

namespace veskar {

namespace {

constexpr int board_square(int sq64) { return ((sq64 >> 3) + 4) * 16 + (sq64 & 7) + 4; }
constexpr Bitboard bit(int sq64) { return Bitboard{1} << sq64; }
constexpr int square_64(int sq) { return ((sq >> 4) - 4) * 8 + (sq & 15) - 4; }

// 64-square numbers of White's squares; Black's are the same on the eighth rank.
constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int EighthRankOffset = 56;

CastleRule standard_rule(int colour, int king_to, int rook_from, int rook_to, Bitboard empty, Bitboard unattacked) {
    const int shift = colour == White ? 0 : EighthRankOffset;
    CastleRule rule;
    rule.must_be_empty = empty << shift;
    rule.must_not_be_attacked = unattacked << shift;
    rule.king_from = static_cast<std::int16_t>(board_square(E1 + shift));
    rule.king_to = static_cast<std::int16_t>(board_square(king_to + shift));
    rule.rook_from = static_cast<std::int16_t>(board_square(rook_from + shift));
    rule.rook_to = static_cast<std::int16_t>(board_square(rook_to + shift));
    return rule;
}

// Occupancy bits of the back-rank squares from a to b, both included (64-square numbers).
Bitboard span(int a, int b) {
    if (a > b) std::swap(a, b);
    Bitboard set = 0;
    for (int sq = a; sq <= b; ++sq) set |= bit(sq);
    return set;
}

}  // namespace

void castle_rule_set(Board& board, int index, int king_from, int rook_from) {
    const int colour = index / 2;
    const bool short_side = index % 2 == CastleShort;
    const int shift = colour == White ? 0 : EighthRankOffset;
    const int king_from_64 = square_64(king_from), rook_from_64 = square_64(rook_from);
    const int king_to_64 = (short_side ? G1 : C1) + shift;
    const int rook_to_64 = (short_side ? F1 : D1) + shift;
    const Bitboard men = bit(king_from_64) | bit(rook_from_64);
    CastleRule& rule = board.castle_rule[index];
    rule.must_be_empty = (span(king_from_64, king_to_64) | span(rook_from_64, rook_to_64)) & ~men;
    rule.must_not_be_attacked = span(king_from_64, king_to_64) & ~bit(king_from_64) & ~bit(king_to_64);
    rule.king_from = static_cast<std::int16_t>(king_from);
    rule.king_to = static_cast<std::int16_t>(board_square(king_to_64));
    rule.rook_from = static_cast<std::int16_t>(rook_from);
    rule.rook_to = static_cast<std::int16_t>(board_square(rook_to_64));
}

void castle_rules_standard(Board& board) {
    for (int colour = White; colour <= Black; ++colour) {
        board.castle_rule[castle_index(colour, CastleShort)] =
            standard_rule(colour, G1, H1, F1, bit(F1) | bit(G1), bit(F1));
        board.castle_rule[castle_index(colour, CastleLong)] =
            standard_rule(colour, C1, A1, D1, bit(B1) | bit(C1) | bit(D1), bit(D1));
    }
    board.chess960 = false;
    castle_mask_from_rules(board);
}

bool castle_mode_set(Board& board, bool chess960) {
    if (chess960) {
        board.chess960 = true;
        castle_mask_from_rules(board);
        return true;
    }
    for (int colour = White; colour <= Black; ++colour) {
        const int shift = colour == White ? 0 : EighthRankOffset;
        for (int wing = CastleShort; wing <= CastleLong; ++wing) {
            if ((board.castle_flags & castle_right(colour, wing)) == 0) continue;
            const CastleRule& rule = board.castle_rule[castle_index(colour, wing)];
            const int rook_home = (wing == CastleShort ? H1 : A1) + shift;
            if (rule.king_from != board_square(E1 + shift) || rule.rook_from != board_square(rook_home)) return true;
        }
    }
    castle_rules_standard(board);
    return false;
}

// The mask of rights a move from or to each square keeps: the king's square clears both
// rights of its side, a rook's home square the right of that rook.
void castle_mask_from_rules(Board& board) {
    for (std::int16_t& m : board.castle_mask) m = CastleAllRights;
    for (int i = 0; i < CastleRuleCount; ++i) {
        if (board.chess960 && (board.castle_flags & (1 << i)) == 0) continue;
        const CastleRule& rule = board.castle_rule[i];
        const int keep = CastleAllRights & ~(1 << i);
        board.castle_mask[square_64(rule.king_from)] &= static_cast<std::int16_t>(keep);
        board.castle_mask[square_64(rule.rook_from)] &= static_cast<std::int16_t>(keep);
    }
}

const CastleRule* castle_rule_by_king_to(const Board& board, int to) {
    for (const CastleRule& rule : board.castle_rule) {
        if (rule.king_to == to) return &rule;
    }
    return nullptr;
}

// In standard chess a king's move of two files is castling, wherever the king stands:
// whether the castling is possible is the legal list's business.
bool castle_text_is_castling([[maybe_unused]] const Board& board, int from, int to) {
    return to - from == 2 || to - from == -2;
}

const CastleRule* castle_rule_by_rook_text(const Board& board, int from, int to) {
    const int colour = (board.square[from] & WhiteBit) != 0 ? White : Black;
    // King-takes-rook text names the rook's square: with no rook of the king's own there
    // (it has moved), the text is a plain king move.
    if (board.square[to] != (colour == White ? WhiteRook : BlackRook)) return nullptr;
    for (int wing = CastleShort; wing <= CastleLong; ++wing) {
        const CastleRule& rule = board.castle_rule[castle_index(colour, wing)];
        if (rule.king_from == from && rule.rook_from == to) return &rule;
    }
    return nullptr;
}

// Walks the back rank both ways from the king's destination as it will stand: the
// king's and the rook's start squares are empty then, the rook's destination is not.
bool castle_rank_is_safe(const Board& board, const CastleRule& rule, int enemy) {
    const int slider = colour_bit(enemy) | RookBit;
    for (int step = -1; step <= 1; step += 2) {
        for (int t = rule.king_to + step; board.square[t] != Edge; t += step) {
            if (t == rule.rook_to) break;
            if (t == rule.king_from || t == rule.rook_from) continue;
            const int piece = board.square[t];
            if (piece == Empty) continue;
            if ((piece & slider) == slider) return false;
            break;
        }
    }
    return true;
}

}  // namespace veskar
