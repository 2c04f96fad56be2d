// Squares, pieces and colours: the 16 x 16 mailbox numbering, the piece codes with
// their colour and kind bits, piece indices and types, letters, move increments and
// the small lookup tables every other module reads. All tables are filled once at
// start-up (start_up_tables_init runs every builder in order) and read-only after.
#pragma once

#include <cstdint>

namespace veskar {

// ---- colours ----
constexpr int White = 0;
constexpr int Black = 1;

// ---- piece bits and codes ----
constexpr int WhiteBit = 1;
constexpr int BlackBit = 2;
constexpr int WhitePawnBit = 4;
constexpr int BlackPawnBit = 8;
constexpr int KnightBit = 16;
constexpr int BishopBit = 32;
constexpr int RookBit = 64;
constexpr int KingBit = 128;

constexpr int Empty = 0;
constexpr int WhitePawn = 5;
constexpr int BlackPawn = 10;
constexpr int Edge = 16;
constexpr int WhiteKnight = 17;
constexpr int BlackKnight = 18;
constexpr int WhiteBishop = 33;
constexpr int BlackBishop = 34;
constexpr int WhiteRook = 65;
constexpr int BlackRook = 66;
constexpr int WhiteQueen = 97;
constexpr int BlackQueen = 98;
constexpr int WhiteKing = 129;
constexpr int BlackKing = 130;

// Piece types 0..5 and piece indices 0..11 (index & 1 = colour, index >> 1 = type).
constexpr int PawnType = 0, KnightType = 1, BishopType = 2, RookType = 3, QueenType = 4, KingType = 5;

// ---- squares (board squares 0..255; 64-squares a1 = 0 .. h8 = 63) ----
constexpr int SquareA1 = 68, SquareH1 = 75, SquareA8 = 180, SquareH8 = 187;
// file_index of the files a..h, and relative_rank_index of a side's ranks as its pawns
// see them (the second is where they start, the eighth where they promote).
constexpr int FileA = 4, FileB = 5, FileC = 6, FileD = 7, FileE = 8, FileF = 9, FileG = 10, FileH = 11;
constexpr int FirstRank = 4, SecondRank = 5, FourthRank = 7, SeventhRank = 10, EighthRank = 11;
// The piece-code bits of both pawns.
constexpr int PawnBits = WhitePawnBit | BlackPawnBit;

inline bool square_on_board(int sq) { return ((sq - 0x44) & ~0x77) == 0; }
inline int file_index(int sq) { return sq & 15; }
inline int rank_index(int sq) { return sq >> 4; }
inline int colour_bit(int colour) { return colour + 1; }

extern const int square_from_64[64];
extern int square_to_64[256];
extern std::uint8_t promotion_rank[256];
extern const int relative_rank_xor[2];  // 0 for White, 15 for Black
inline int relative_rank_index(int sq, int colour) { return (sq >> 4) ^ relative_rank_xor[colour]; }

// ---- pieces ----
extern const int piece_from_index[12];
extern int piece_to_index[256];
extern int piece_to_type[256];
extern int piece_value[256];
extern const int* piece_steps[256];
inline bool piece_code_valid(int p) { return p >= 0 && p <= 255 && piece_to_index[p] >= 0; }
char piece_to_char(int piece);   // kept on purpose, though nothing calls it
int piece_from_char(char c);

extern const int king_steps[9];
extern const int queen_steps[9];
extern const int rook_steps[5];
extern const int bishop_steps[5];
extern const int knight_steps[9];
extern const int pawn_push_step[2];
extern const int pawn_of_colour[2];

// ---- distance, by square difference ----
extern int distance_table[239];
inline int distance(int from, int to) { return distance_table[to - from + 119]; }

// ---- start-up builders (in start-up order) ----
void square_tables_init();   // square_to_64, promotion_rank
void piece_tables_init();    // piece_to_index, piece_to_type, piece_steps
void piece_value_init();
void distance_init();

}  // namespace veskar
