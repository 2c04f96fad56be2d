#include "board/castle.h"

#include "board/board.h"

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

}  // namespace

void castle_rules_standard(Board& board) {
    for (int colour = White; colour <= Black; ++colour) {
        board.castle_rule[castle_index(colour, CastleShort)] =
            standard_rule(colour, G1, H1, F1, bit(F1) | bit(G1), bit(F1));
        board.castle_rule[castle_index(colour, CastleLong)] =
            standard_rule(colour, C1, A1, D1, bit(B1) | bit(C1) | bit(D1), bit(D1));
    }
    castle_mask_from_rules(board);
    board.chess960 = false;
}

// The mask of rights a move from or to each square keeps: the king's square clears both
// rights of its side, a rook's home square the right of that rook.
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

}  // namespace veskar
