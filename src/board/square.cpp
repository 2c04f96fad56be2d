#include "board/square.h"

namespace veskar {

const int* piece_steps[256];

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

void piece_tables_init() {
    for (auto& steps : piece_steps) steps = nullptr;
    piece_steps[WhiteKnight] = piece_steps[BlackKnight] = knight_steps;
    piece_steps[WhiteBishop] = piece_steps[BlackBishop] = bishop_steps;
    piece_steps[WhiteRook] = piece_steps[BlackRook] = rook_steps;
    piece_steps[WhiteQueen] = piece_steps[BlackQueen] = queen_steps;
    piece_steps[WhiteKing] = piece_steps[BlackKing] = king_steps;
}

}  // namespace veskar
