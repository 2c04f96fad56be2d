// Helpers shared by the move-generation tests: boards from FEN held off the stack,
// move lists as text, multiset comparison of lists, the positions of the perft suite,
// and a walk over every position of a perft tree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move.h"
#include "driver/startup.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"

namespace veskar::movegen_test {

// Depth factor for the sanitizer build, where everything runs many times slower.
constexpr bool Sanitized = VESKAR_SANITIZED != 0;

class MovegenTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_up_init(); }
};

// A Board is large (its key history); tests keep them on the heap.
inline std::unique_ptr<Board> board_of(const char* fen) {
    auto board = std::make_unique<Board>();
    board_from_fen(*board, fen);
    return board;
}

// Byte-for-byte equality of two records, the key history up to its size included
// (make_move writes one key beyond the size that unmake_move leaves behind).
inline bool same_board(const Board& a, const Board& b) {
    if (a.history_size != b.history_size) return false;
    const std::size_t used = offsetof(Board, history) + sizeof(HashKey) * static_cast<std::size_t>(a.history_size);
    return std::memcmp(&a, &b, used) == 0;
}

inline std::string move_text(int m) {
    char text[8];
    move_to_string(m, text, sizeof text);
    return text;
}

// The moves of a list in order, separated by single blanks.
inline std::string list_text(const MoveList& list) {
    std::string text;
    for (int n = 0; n < list.size; ++n) {
        if (n > 0) text += ' ';
        text += move_text(list.move[n]);
    }
    return text;
}

inline std::vector<int> sorted_codes(const MoveList& list) {
    std::vector<int> codes(list.move, list.move + list.size);
    std::sort(codes.begin(), codes.end());
    return codes;
}

inline std::vector<PerftSuiteEntry> suite_entries(const char* path = VESKAR_DATA_DIR "/suite.epd",
                                                   bool sparse = false) {
    std::vector<PerftSuiteEntry> entries;
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) return entries;
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        PerftSuiteEntry entry;
        if (perft_parse_suite_line(line, entry, sparse)) entries.push_back(entry);
    }
    std::fclose(file);
    return entries;
}

// The Chess960 collection: one listed depth per line (4 or 5), its castling in file letters.
inline std::vector<PerftSuiteEntry> chess960_entries() {
    return suite_entries(VESKAR_DATA_DIR "/chess960.epd", true);
}

// Calls visit on every position of the legal move tree to the given depth (the root
// included), with the number of plies the tree still goes below it; moves are played
// with make_move/unmake_move.
inline void walk_tree(Board& board, int depth, const std::function<void(Board&, int)>& visit) {
    visit(board, depth);
    if (depth == 0) return;
    MoveList list;
    gen_legal_moves(list, board);
    for (int n = 0; n < list.size; ++n) {
        UndoRecord undo;
        make_move(board, list.move[n], undo);
        walk_tree(board, depth - 1, visit);
        unmake_move(board, list.move[n], undo);
    }
}

}  // namespace veskar::movegen_test
