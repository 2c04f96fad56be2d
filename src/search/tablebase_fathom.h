// The three files of the Fathom layer share this: tablebase_files.cpp checks the table
// files and makes the private folder of links, tablebase_load.cpp hands the checked
// tables to the library, tablebase_probe.cpp answers the search from them. Nothing
// outside them includes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/tablebase.h"

namespace veskar::tablebase_detail {

#ifdef _WIN32
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

constexpr int MaxTableMen = 7;

struct TableFile {
    std::filesystem::path path;
    bool wdl;
    int men;
};

// The folders of a path, without empty names.
std::vector<std::string> split_paths(const std::string& text);

// The table files of the folders, the first of each name only (the one the library would
// open), in `sound` when they pass their checks; bad files and folders are noted in the
// load's problems. True when some file that the library would open failed its check.
bool scan_folders(const std::vector<std::string>& folders, std::vector<TableFile>& sound, TablebaseLoad& load);

// A private folder holding a link to each sound file: what the library is given when the
// user's folders also hold bad files. Empty when links cannot be made here.
std::string make_link_folder(const std::vector<TableFile>& sound);
void remove_link_folder();

// Fathom's per-kind sets, from the board's colour sets and mailbox.
struct PieceSets {
    std::uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned ep = 0;
    bool white_to_move = true;
};

PieceSets piece_sets(const Board& board);

// Men of the largest table the library holds; 0: none. Written by the loader between
// searches.
extern int tables_largest;

}  // namespace veskar::tablebase_detail
