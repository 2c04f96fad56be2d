#include "board/castle.h"

#include "board/board.h"

#include <utility>

namespace veskar {

namespace {

constexpr int board_square(int sq64) { return ((sq64 >> 3) + 4) * 16 + (sq64 & 7) + 4; }
constexpr Bitboard bit(int sq64) { return Bitboard{1} << sq64; }
constexpr int square_64(int sq) { return ((sq >> 4) - 4) * 8 + (sq & 15) - 4; }

// 64-square numbers of White's squares; Black's are the same on the eighth rank.
constexpr int A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int EighthRankOffset = 56;

constexpr int back_rank_offset(int colour) { return colour == White ? 0 : EighthRankOffset; }

// The squares of the standard start: the king on the e-file, the rooks in the corners.
constexpr int standard_king_square(int colour) { return board_square(E1 + back_rank_offset(colour)); }
constexpr int standard_rook_square(int colour, int wing) {
    return board_square((wing == CastleShort ? H1 : A1) + back_rank_offset(colour));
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
    const int shift = back_rank_offset(colour);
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
        for (int wing = CastleShort; wing <= CastleLong; ++wing) {
            castle_rule_set(board, castle_index(colour, wing), standard_king_square(colour),
                            standard_rook_square(colour, wing));
        }
    }
    castle_mask_from_rules(board);
}

bool castle_rights_are_standard(const Board& board) {
    bool standard = true;
    for (int colour = White; colour <= Black; ++colour) {
        castle_for_each_right(board, colour, [&](const CastleRule& rule, int wing) {
            if (rule.king_from != standard_king_square(colour) || rule.rook_from != standard_rook_square(colour, wing)) {
                standard = false;
            }
        });
    }
    return standard;
}

bool castle_mode_set(Board& board, bool chess960) {
    board.chess960 = chess960 || !castle_rights_are_standard(board);
    return board.chess960;
}

// The mask of rights a move from or to each square keeps: the king's square clears both
// rights of its side, a rook's home square the right of that rook. A record whose right
// is not held clears only that right, which is gone already.
void castle_mask_from_rules(Board& board) {
    for (std::int16_t& m : board.castle_mask) m = CastleAllRights;
    for (int i = 0; i < CastleRuleCount; ++i) {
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
