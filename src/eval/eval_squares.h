// Board squares by name for the evaluation's fixed patterns and endgame rules, and the
// square colour that bishop rules compare.
#pragma once

namespace veskar {

// file 0..7 = a..h, rank 1..8.
constexpr int board_square(int file, int rank) { return (rank + 3) * 16 + 4 + file; }

// 0 or 1; two squares have the same colour when these values are equal.
constexpr int square_colour(int sq) { return ((sq >> 4) ^ sq) & 1; }

constexpr int FileIndexA = 4;
constexpr int FileIndexH = 11;

namespace sq {
constexpr int a1 = board_square(0, 1), b1 = board_square(1, 1), c1 = board_square(2, 1), d1 = board_square(3, 1);
constexpr int e1 = board_square(4, 1), f1 = board_square(5, 1), g1 = board_square(6, 1), h1 = board_square(7, 1);
constexpr int a2 = board_square(0, 2), c2 = board_square(2, 2), d2 = board_square(3, 2), e2 = board_square(4, 2);
constexpr int f2 = board_square(5, 2), h2 = board_square(7, 2);
constexpr int a3 = board_square(0, 3), b3 = board_square(1, 3), d3 = board_square(3, 3), e3 = board_square(4, 3);
constexpr int g3 = board_square(6, 3), h3 = board_square(7, 3);
constexpr int b4 = board_square(1, 4), g4 = board_square(6, 4);
constexpr int b5 = board_square(1, 5), g5 = board_square(6, 5);
constexpr int a6 = board_square(0, 6), b6 = board_square(1, 6), d6 = board_square(3, 6), e6 = board_square(4, 6);
constexpr int g6 = board_square(6, 6), h6 = board_square(7, 6);
constexpr int a7 = board_square(0, 7), b7 = board_square(1, 7), c7 = board_square(2, 7), d7 = board_square(3, 7);
constexpr int e7 = board_square(4, 7), f7 = board_square(5, 7), g7 = board_square(6, 7), h7 = board_square(7, 7);
constexpr int a8 = board_square(0, 8), b8 = board_square(1, 8), c8 = board_square(2, 8), d8 = board_square(3, 8);
constexpr int e8 = board_square(4, 8), f8 = board_square(5, 8), g8 = board_square(6, 8), h8 = board_square(7, 8);
}  // namespace sq

}  // namespace veskar
