// Squares, pieces and colours: the 16 x 16 mailbox numbering, the piece codes with
// their colour and kind bits, piece indices and types, letters, move increments and
// the small lookup tables every other module reads. The tables of numbers are built at
// compile time, so that the compiler knows no store changes them; the step lists of each
// piece are filled at start-up (piece_tables_init) and read-only after.
#pragma once

#include <array>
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

namespace square_detail {

constexpr std::array<int, 64> build_square_from_64() {
    std::array<int, 64> t{};
    for (int i = 0; i < 64; ++i) t[i] = 68 + (i >> 3) * 16 + (i & 7);
    return t;
}

constexpr std::array<int, 256> build_square_to_64() {
    std::array<int, 256> t{};
    for (int& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[68 + (i >> 3) * 16 + (i & 7)] = i;
    return t;
}

// The last rank of either side's pawns.
constexpr std::array<std::uint8_t, 256> build_promotion_rank() {
    std::array<std::uint8_t, 256> t{};
    for (int sq = 0; sq < 256; ++sq) {
        const int rank = sq >> 4;
        const bool on_board = ((sq - 0x44) & ~0x77) == 0;
        t[sq] = (on_board && (rank == FirstRank || rank == EighthRank)) ? 1 : 0;
    }
    return t;
}

}  // namespace square_detail

inline constexpr std::array<int, 64> square_from_64 = square_detail::build_square_from_64();
inline constexpr std::array<int, 256> square_to_64 = square_detail::build_square_to_64();
inline constexpr std::array<std::uint8_t, 256> promotion_rank = square_detail::build_promotion_rank();
inline constexpr int relative_rank_xor[2] = {0, 15};  // 0 for White, 15 for Black
inline int relative_rank_index(int sq, int colour) { return (sq >> 4) ^ relative_rank_xor[colour]; }

// ---- pieces ----
inline constexpr int piece_from_index[12] = {
    WhitePawn, BlackPawn, WhiteKnight, BlackKnight, WhiteBishop, BlackBishop,
    WhiteRook, BlackRook, WhiteQueen,  BlackQueen,  WhiteKing,   BlackKing,
};

namespace square_detail {

// Piece code to piece index (0..11), -1 for every other code.
constexpr std::array<int, 256> build_piece_to_index() {
    std::array<int, 256> t{};
    for (int& v : t) v = -1;
    for (int i = 0; i < 12; ++i) t[piece_from_index[i]] = i;
    return t;
}

// Piece code to piece type (0..5), -1 for every other code.
constexpr std::array<int, 256> build_piece_to_type() {
    std::array<int, 256> t{};
    for (int& v : t) v = -1;
    for (int i = 0; i < 12; ++i) t[piece_from_index[i]] = i >> 1;
    return t;
}

// Material value by piece code: 0 for an empty or edge square, -1 for a code of no man.
constexpr std::array<int, 256> build_piece_value() {
    std::array<int, 256> t{};
    for (int& v : t) v = -1;
    t[Empty] = 0;
    t[Edge] = 0;
    t[WhitePawn] = t[BlackPawn] = 100;
    t[WhiteKnight] = t[BlackKnight] = 325;
    t[WhiteBishop] = t[BlackBishop] = 325;
    t[WhiteRook] = t[BlackRook] = 500;
    t[WhiteQueen] = t[BlackQueen] = 1000;
    t[WhiteKing] = t[BlackKing] = 10000;
    return t;
}

// King distance by square difference + 119; -1 for a difference no two squares have.
constexpr std::array<int, 239> build_distance_table() {
    std::array<int, 239> t{};
    for (int& d : t) d = -1;
    for (int dr = -7; dr <= 7; ++dr) {
        for (int df = -7; df <= 7; ++df) {
            const int adr = dr < 0 ? -dr : dr;
            const int adf = df < 0 ? -df : df;
            t[dr * 16 + df + 119] = adr > adf ? adr : adf;
        }
    }
    return t;
}

}  // namespace square_detail

inline constexpr std::array<int, 256> piece_to_index = square_detail::build_piece_to_index();
inline constexpr std::array<int, 256> piece_to_type = square_detail::build_piece_to_type();
inline constexpr std::array<int, 256> piece_value = square_detail::build_piece_value();
extern const int* piece_steps[256];
inline bool piece_code_valid(int p) { return p >= 0 && p <= 255 && piece_to_index[p] >= 0; }
char piece_to_char(int piece);   // kept on purpose, though nothing calls it
int piece_from_char(char c);

// The step lists, each ending in 0. A file-local copy in each file that keeps one's
// address (piece_steps): as inline variables, shared between files, the link-time
// optimiser of MinGW's toolchain leaves a shared section without its symbol, and its
// linker warns. No inline function of a header uses them.
constexpr int king_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
constexpr int queen_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
constexpr int rook_steps[5] = {-16, -1, 1, 16, 0};
constexpr int bishop_steps[5] = {-17, -15, 15, 17, 0};
constexpr int knight_steps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
inline constexpr int pawn_push_step[2] = {16, -16};
inline constexpr int pawn_of_colour[2] = {WhitePawn, BlackPawn};

// ---- distance, by square difference ----
inline constexpr std::array<int, 239> distance_table = square_detail::build_distance_table();
inline int distance(int from, int to) { return distance_table[to - from + 119]; }

// ---- start-up builder ----
void piece_tables_init();    // piece_steps

}  // namespace veskar
