// Move codes and notation: a move is a 16-bit code (to, from, promotion piece, kind);
// MoveList is the fixed-size container every generator fills; moves are written and
// read in UCI coordinate notation.
#pragma once

#include <cstdint>

#include "board/square.h"

namespace veskar {

struct Board;

using Move = std::uint16_t;

constexpr Move NoMove = 0;
constexpr Move NullMoveCode = 11;
constexpr int KindNormal = 0x0000;
constexpr int KindCastle = 0x4000;
constexpr int KindPromotion = 0x8000;
constexpr int KindEnPassant = 0xC000;
constexpr int KindMask = 0xC000;
// The code's fields: to (bits 0-5) and from (bits 6-11) as 64-squares, the promotion
// piece (bits 12-13: knight, bishop, rook, queen) and the kind (bits 14-15).
constexpr int MoveSquareMask = 63;
constexpr int MoveFromShift = 6;
constexpr int MoveFromToMask = 0xFFF;
constexpr int PromotionPieceShift = 12;
constexpr int PromotionPieceMask = 0x3000;
// The bit that both the promotion and the en-passant kind have set.
constexpr int KindPromotionOrEnPassantBit = KindPromotion & KindEnPassant;
constexpr int PromoteQueen = 0xB000, PromoteKnight = 0x8000, PromoteRook = 0xA000, PromoteBishop = 0x9000;

constexpr int MoveListCapacity = 256;
// A buffer that holds any move text of move_to_string, terminator included.
constexpr int MoveTextSize = 8;

struct MoveList {
    int size;
    Move move[MoveListCapacity];
    std::int16_t value[MoveListCapacity];
};

inline int move_make(int from, int to) { return square_to_64[from] << MoveFromShift | square_to_64[to]; }
inline int move_from_64(int m) { return (m >> MoveFromShift) & MoveSquareMask; }
inline int move_to_64(int m) { return m & MoveSquareMask; }
inline int move_from(int m) { return square_from_64[move_from_64(m)]; }
inline int move_to(int m) { return square_from_64[move_to_64(m)]; }
inline int move_from_to(int m) { return m & MoveFromToMask; }
inline int move_kind(int m) { return m & KindMask; }
// Kind and promotion piece together: PromoteQueen .. PromoteBishop for a promotion.
inline int move_promotion_code(int m) { return m & (KindMask | PromotionPieceMask); }
// The promotion piece 0..3 (knight, bishop, rook, queen) of a promotion.
inline int move_promotion_index(int m) { return (m >> PromotionPieceShift) & 3; }
inline bool move_is_promotion_or_en_passant(int m) { return (m & KindPromotionOrEnPassantBit) != 0; }
// Kept on purpose, though nothing calls it: a code that can name a move.
inline bool move_is_valid(int m) { return m >= 1 && m <= 0xFFFF && m != NullMoveCode; }
int move_promote(int m);
bool move_is_underpromotion(int m);   // kept on purpose, though nothing calls it
bool move_is_capture(int m, const Board& board);   // kept on purpose, though nothing calls it
bool move_is_noisy(int m, const Board& board);
int move_captured(int m, const Board& board);

bool move_to_string(int m, char* text, int size);
// The same with the board's castling convention: king takes own rook on Chess960 boards.
bool move_to_string(int m, char* text, int size, const Board& board);
Move move_from_string(const char* text, const Board& board);
// Where a line of moves ends: at NoMove, or at the first null move too.
enum class LineEnd { AtNoMove, AtNullMove };
// The moves of a line in coordinate notation, separated by single blanks, with the
// board's castling convention when a board is given (else the standard one); a null move
// that does not end the line is written "null". A line too long for the buffer is cut
// after the last move that fits with the terminator.
void line_write(const Move* line, char* text, int size, const Board* board, LineEnd end);
// line_write of a line ended by NoMove, standard castling; false for a buffer under 512.
// Kept on purpose, though the engine's reports write with the root board (pv_to_text).
bool line_to_string(const Move* line, char* text, int size);

inline void movelist_clear(MoveList& list) { list.size = 0; }
inline void movelist_append(MoveList& list, int m) { list.move[list.size++] = static_cast<Move>(m); }
void movelist_remove(MoveList& list, int pos);   // kept on purpose, though nothing calls it
bool movelist_contains(const MoveList& list, int m);
// Kept on purpose, though nothing calls it: keeps the moves whose test gives wanted.
void movelist_filter(MoveList& list, Board& board, bool (*test)(int, Board&), bool wanted);
void movelist_copy(MoveList& destination, const MoveList& source);
void movelist_sort(MoveList& list);
void movelist_value_by_code(MoveList& list);
void add_promotions(MoveList& list, int from_to);   // kept on purpose, though nothing calls it

}  // namespace veskar
