// Endgame tablebases: loading the tables of "SyzygyPath" into the library (see
// tablebase.h).
#include <tbprobe.h>

#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "search/tablebase_fathom.h"
#include "search/tt.h"

namespace veskar {

namespace {

using namespace tablebase_detail;

// The library's load, which also releases the tables loaded before: it reports on
// standard error as it releases them (even success), which the engine keeps for its own
// fatal messages.
bool library_init(const char* path) {
    stderr_mute();
    const bool loaded = tb_init(path);
    stderr_unmute();
    return loaded;
}
// Out of line: g++ 12 misreads the copy of a literal inlined into the loader (a false
// -Wstringop-overread).
[[gnu::noinline]] void note_problem(TablebaseLoad& load, const char* text) { load.problems.emplace_back(text); }

// A position of the table's material, White to move: the men of each side in the order
// of the name, on squares drawn by a fixed sequence until the set-up is one the board
// takes (the side not to move not in check, no pawn on a back rank). Empty when none came.
std::string table_position(const std::string& stem) {
    const std::size_t v = stem.find('v');
    std::uint32_t seed = 12345;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char square[64];
        std::fill(square, square + 64, '.');
        bool placed = true;
        for (std::size_t i = 0; i < stem.size() && placed; ++i) {
            if (i == v) continue;
            const bool white = i < v;
            const char kind = stem[i];
            int tries = 0;
            int sq;
            do {
                seed = seed * 1103515245u + 12345u;
                sq = static_cast<int>((seed >> 16) % 64);
            } while ((square[sq] != '.' || (kind == 'P' && (sq < 8 || sq >= 56))) && ++tries < 200);
            placed = square[sq] == '.';
            square[sq] = white ? kind : static_cast<char>(kind - 'A' + 'a');
        }
        if (!placed) continue;
        std::string fen;
        for (int rank = 7; rank >= 0; --rank) {
            int empty = 0;
            for (int file = 0; file < 8; ++file) {
                const char c = square[rank * 8 + file];
                if (c == '.') {
                    ++empty;
                    continue;
                }
                if (empty > 0) fen += static_cast<char>('0' + empty);
                empty = 0;
                fen += c;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            if (rank > 0) fen += '/';
        }
        fen += " w - - 0 1";
        Board board;
        if (board_parse_fen(board, fen.c_str()).accepted) return fen;
    }
    return {};
}

// The library readies a table at its first probe, and the build of it that the engine
// uses does so without a lock: every WDL table is readied here, on the main thread,
// before any search can probe it from several threads at once.
void ready_wdl_tables(const std::vector<TableFile>& sound);

void ready_wdl_tables(const std::vector<TableFile>& sound) {
    for (const TableFile& file : sound) {
        if (!file.wdl) continue;
        const std::string fen = table_position(file.path.stem().string());
        Board board;
        if (fen.empty() || !board_parse_fen(board, fen.c_str()).accepted) continue;
        const PieceSets s = piece_sets(board);
        tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, 0, 0, s.ep,
                     s.white_to_move);
    }
}

}  // namespace

TablebaseLoad tablebase_load(const char* paths) {
    TablebaseLoad load;
    // The empty path releases the tables loaded before. (The library's tb_free may not be
    // followed by another load: it is never called.)
    library_init("");
    remove_link_folder();
    tables_largest = 0;
    tt_tablebase_scores = false;
    const std::string text = paths != nullptr ? paths : "";
    if (text.empty() || text == "<empty>") {
        load.dropped = true;
        return load;
    }

    std::vector<TableFile> sound;
    const bool any_bad = scan_folders(split_paths(text), sound, load);
    if (sound.empty()) return load;

    std::string library_path = text;
    if (any_bad) {
        library_path = make_link_folder(sound);
        if (library_path.empty()) {
            note_problem(load, "SyzygyPath: no private folder for the sound tables could be made; no table used");
            return load;
        }
    }
    if (!library_init(library_path.c_str())) {
        note_problem(load, "SyzygyPath: the tables could not be loaded");
        return load;
    }
    for (const TableFile& file : sound) {
        (file.wdl ? load.wdl_files : load.dtz_files) += 1;
        load.largest = std::max(load.largest, file.men);
    }
    load.largest = std::min(load.largest, static_cast<int>(TB_LARGEST));
    ready_wdl_tables(sound);
    tables_largest = load.largest;
    tt_tablebase_scores = load.largest > 0;
    return load;
}

}  // namespace veskar
