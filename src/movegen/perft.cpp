// Perft with bulk counting at the last ply, and the reader of perft suite lines. The
// tree is walked with the bare make and unmake: its moves need no keys or sums.
#include "movegen/perft.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "movegen/movegen.h"

namespace veskar {

// Counts move sequences by recursion, and separately reads a suite line into a FEN and its
// expected counts. Each perft call plays and takes back one listed move at a time, so the caller
// gets its board back as it was. The parser copies the text before the first semicolon, then reads
// depth and count pairs; when it returns false, the entry may be partly filled.
std::uint64_t perft(Board& board, int depth) {
    if (depth <= 0) return 1;
    if (depth == 1) return static_cast<std::uint64_t>(count_legal_moves(board));
    MoveList list;
    gen_legal_moves(list, board);
    std::uint64_t nodes = 0;
    for (int n = 0; n < list.size; ++n) {
        const int m = list.move[n];
        UndoRecord undo;
        make_move_bare(board, m, undo);
        nodes += perft(board, depth - 1);
        unmake_move_bare(board, m, undo);
    }
    return nodes;
}

bool perft_parse_suite_line(const char* line, PerftSuiteEntry& entry, bool sparse) {
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == '\0' || *line == '\n' || *line == '\r' || *line == '#') return false;
    const char* semicolon = std::strchr(line, ';');
    if (semicolon == nullptr) return false;
    const char* fen_end = semicolon;
    while (fen_end > line && (fen_end[-1] == ' ' || fen_end[-1] == '\t')) --fen_end;
    const auto fen_length = static_cast<std::size_t>(fen_end - line);
    // At most 255 characters fit, leaving a byte for the terminator.
    if (fen_length == 0 || fen_length >= sizeof entry.fen) return false;
    std::memcpy(entry.fen, line, fen_length);
    entry.fen[fen_length] = '\0';

    entry.depth_count = 0;
    // Only these flags are cleared, so expected[d] is meaningful only where listed[d] is true.
    for (bool& listed : entry.listed) listed = false;
    const char* cursor = semicolon;
    while (*cursor == ';') {
        ++cursor;
        while (*cursor == ' ') ++cursor;
        if (*cursor != 'D') return false;
        char* end = nullptr;
        const long depth = std::strtol(cursor + 1, &end, 10);
        // depth_count holds the last depth read: after D2, strict order takes only D3, while
        // sparse also takes D5. Starting from 0, it refuses zero and negative depths.
        const bool in_order = sparse ? depth > entry.depth_count : depth == entry.depth_count + 1;
        if (end == cursor + 1 || !in_order || depth > PerftSuiteMaxDepth) return false;
        cursor = end;
        while (*cursor == ' ') ++cursor;
        // strtoull would accept a sign and wrap "-1" to a huge count, so a digit must come first.
        if (std::isdigit(static_cast<unsigned char>(*cursor)) == 0) return false;
        const unsigned long long count = std::strtoull(cursor, &end, 10);
        cursor = end;
        entry.depth_count = static_cast<int>(depth);
        entry.expected[depth] = count;
        entry.listed[depth] = true;
        while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r' || *cursor == '\n') ++cursor;
    }
    return *cursor == '\0' && entry.depth_count > 0;
}

}  // namespace veskar
