// Perft: the number of legal move sequences of a given length from a position, the
// truth test of the move generator. The last ply is counted in bulk (count_legal_moves:
// the size the legal list would have); every other ply is played with the bare make and
// unmake and taken back. Also reads the lines of a perft suite file ("FEN ;D1 n ;D2 n ...").
#pragma once

#include <cstdint>

#include "board/board.h"

namespace veskar {

std::uint64_t perft(Board& board, int depth);

constexpr int PerftSuiteMaxDepth = 16;
constexpr int PerftSuiteFenSize = 256;

struct PerftSuiteEntry {
    char fen[PerftSuiteFenSize];
    int depth_count;                                  // the deepest depth listed
    std::uint64_t expected[PerftSuiteMaxDepth + 1];   // expected[d] for the depths listed
    bool listed[PerftSuiteMaxDepth + 1];              // listed[d]: depth d has a count
};

// Reads one suite line. False for blank and comment lines and for lines that are not
// of the form "FEN ;D1 n ;D2 n ..." with the depths listed from 1 upwards; with sparse,
// the depths need only rise ("FEN ;D5 n" as in the Chess960 collections).
bool perft_parse_suite_line(const char* line, PerftSuiteEntry& entry, bool sparse = false);

}  // namespace veskar
