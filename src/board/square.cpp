#include "board/square.h"

namespace veskar {

const int square_from_64[64] = {
    68,  69,  70,  71,  72,  73,  74,  75,
    84,  85,  86,  87,  88,  89,  90,  91,
    100, 101, 102, 103, 104, 105, 106, 107,
    116, 117, 118, 119, 120, 121, 122, 123,
    132, 133, 134, 135, 136, 137, 138, 139,
    148, 149, 150, 151, 152, 153, 154, 155,
    164, 165, 166, 167, 168, 169, 170, 171,
    180, 181, 182, 183, 184, 185, 186, 187,
};
int square_to_64[256];
std::uint8_t promotion_rank[256];
const int relative_rank_xor[2] = {0, 15};

const int piece_from_index[12] = {
    WhitePawn, BlackPawn, WhiteKnight, BlackKnight, WhiteBishop, BlackBishop,
    WhiteRook, BlackRook, WhiteQueen,  BlackQueen,  WhiteKing,   BlackKing,
};
int piece_to_index[256];
int piece_to_type[256];
int piece_value[256];
const int* piece_steps[256];

const int king_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int queen_steps[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int rook_steps[5] = {-16, -1, 1, 16, 0};
const int bishop_steps[5] = {-17, -15, 15, 17, 0};
const int knight_steps[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int pawn_push_step[2] = {16, -16};
const int pawn_of_colour[2] = {WhitePawn, BlackPawn};

int distance_table[239];

namespace {

// Letters by piece index, as FEN writes them.
constexpr char PieceLetters[] = "PpNnBbRrQqKk";

}  // namespace

char piece_to_char(int piece) {
    if (!piece_code_valid(piece)) return '?';
    return PieceLetters[piece_to_index[piece]];
}

int piece_from_char(char c) {
    // The text may come from a GUI as arbitrary bytes: compare, never index by c.
    if (c == 0) return 0;
    for (int i = 0; i < 12; ++i) {
        if (PieceLetters[i] == c) return piece_from_index[i];
    }
    return 0;
}

void square_tables_init() {
    for (int sq = 0; sq < 256; ++sq) square_to_64[sq] = -1;
    for (int i = 0; i < 64; ++i) square_to_64[square_from_64[i]] = i;
    for (int sq = 0; sq < 256; ++sq) {
        const int rank = rank_index(sq);
        promotion_rank[sq] = (square_on_board(sq) && (rank == FirstRank || rank == EighthRank)) ? 1 : 0;
    }
}

void piece_tables_init() {
    for (int p = 0; p < 256; ++p) {
        piece_to_index[p] = -1;
        piece_to_type[p] = -1;
        piece_steps[p] = nullptr;
    }
    for (int i = 0; i < 12; ++i) {
        piece_to_index[piece_from_index[i]] = i;
        piece_to_type[piece_from_index[i]] = i >> 1;
    }
    piece_steps[WhiteKnight] = piece_steps[BlackKnight] = knight_steps;
    piece_steps[WhiteBishop] = piece_steps[BlackBishop] = bishop_steps;
    piece_steps[WhiteRook] = piece_steps[BlackRook] = rook_steps;
    piece_steps[WhiteQueen] = piece_steps[BlackQueen] = queen_steps;
    piece_steps[WhiteKing] = piece_steps[BlackKing] = king_steps;
}

void piece_value_init() {
    for (int p = 0; p < 256; ++p) piece_value[p] = -1;
    piece_value[Empty] = 0;
    piece_value[Edge] = 0;
    piece_value[WhitePawn] = piece_value[BlackPawn] = 100;
    piece_value[WhiteKnight] = piece_value[BlackKnight] = 325;
    piece_value[WhiteBishop] = piece_value[BlackBishop] = 325;
    piece_value[WhiteRook] = piece_value[BlackRook] = 500;
    piece_value[WhiteQueen] = piece_value[BlackQueen] = 1000;
    piece_value[WhiteKing] = piece_value[BlackKing] = 10000;
}

void distance_init() {
    for (int& d : distance_table) d = -1;
    for (int dr = -7; dr <= 7; ++dr) {
        for (int df = -7; df <= 7; ++df) {
            const int adr = dr < 0 ? -dr : dr;
            const int adf = df < 0 ? -df : df;
            distance_table[dr * 16 + df + 119] = adr > adf ? adr : adf;
        }
    }
}

}  // namespace veskar
