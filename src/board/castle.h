// Castling in one place: the four rights, and for each right the record of its move (the
// king's and the rook's squares, the squares that must be empty and those the enemy must
// not attack). The FEN reader fills the records of a board; make_move, the generators,
// the legality tests, move text and the evaluation read them, so that no other module
// spells a castling square. One rule builds the records of every start, the standard one
// included; a board's one field chess960 says only how its castling is written (the king
// taking its own rook) and whether the back rank needs its extra check.
#pragma once

#include <cstdint>

#include "board/bitboard.h"

namespace veskar {

struct Board;

// The rights, one bit each; a right's bit number is its record's index in castle_rule.
constexpr int CastleWhiteShort = 1;
constexpr int CastleWhiteLong = 2;
constexpr int CastleBlackShort = 4;
constexpr int CastleBlackLong = 8;
constexpr int CastleWhiteRights = CastleWhiteShort | CastleWhiteLong;
constexpr int CastleBlackRights = CastleBlackShort | CastleBlackLong;
constexpr int CastleAllRights = CastleWhiteRights | CastleBlackRights;
constexpr int CastleRuleCount = 4;

// The two wings; castle_index(colour, wing) = colour * 2 + wing.
constexpr int CastleShort = 0;
constexpr int CastleLong = 1;
constexpr int castle_index(int colour, int wing) { return colour * 2 + wing; }
constexpr int castle_right(int colour, int wing) { return 1 << castle_index(colour, wing); }
constexpr int castle_rights_of(int colour) { return CastleWhiteRights << (2 * colour); }

// One right's move. Squares are board squares (0x44 .. 0xBB); the sets are occupancy
// bits (a1 = bit 0). must_be_empty excludes the king's and the rook's own squares;
// must_not_be_attacked holds only the squares the generator tests: the king's square
// is not (castling is generated only outside check) and neither is its destination
// (tested with every king move by the legality test).
struct CastleRule {
    Bitboard must_be_empty;
    Bitboard must_not_be_attacked;
    std::int16_t king_from;
    std::int16_t king_to;
    std::int16_t rook_from;
    std::int16_t rook_to;
};
static_assert(sizeof(CastleRule) == 24);

// Fills record index (castle_index(colour, wing)) for a king and a rook on the given board
// squares of their back rank: the king ends on g1 (short) or c1 (long), the rook beside
// it on f1 or d1 (rank 8 for Black); every square either man crosses or reaches must be
// empty but for the two men, and none the king stands on, crosses or reaches may be
// attacked. For the king on e1 and a corner rook that is the record of standard chess,
// so the one rule serves every start.
void castle_rule_set(Board& board, int index, int king_from, int rook_from);

// Fills the four records with those of the standard start (king e1/e8, rooks on the
// corners) and the rights mask from them.
void castle_rules_standard(Board& board);

// castle_for_each_right(board, colour, visit), beside the board record in board.h:
// visit(rule, wing) for each right colour still holds, short before long.

// Whether every right held is one of standard chess (king on e1/e8, rook in its corner).
bool castle_rights_are_standard(const Board& board);

// Sets whether the board's castling is written and checked by the Chess960 rules: always
// when asked, and also when a right held is not one of standard chess, whose text
// cannot name it. Returns the board's mode afterwards.
bool castle_mode_set(Board& board, bool chess960);

// Fills the board's rights mask from its four records: a move from or to a record's king
// or rook square clears that record's right. The FEN reader calls it after the records.
void castle_mask_from_rules(Board& board);

// The record whose king lands on to, or nullptr: castling moves are told apart by the
// king's destination.
const CastleRule* castle_rule_by_king_to(const Board& board, int to);

// Whether a king's move from-to written in coordinates is castling (standard chess: a
// king's move of two files).
bool castle_text_is_castling(const Board& board, int from, int to);

// Chess960 move text is the king taking its own rook: the record whose king stands on
// from and whose rook stands on to, or nullptr.
const CastleRule* castle_rule_by_rook_text(const Board& board, int from, int to);

// Whether, after the castling of a Chess960 record, no enemy rook or queen on the back
// rank sees the king's destination: the castling rook (or the king) may have stood
// between them, which the attack test on the unchanged board cannot tell.
bool castle_rank_is_safe(const Board& board, const CastleRule& rule, int enemy);

}  // namespace veskar
