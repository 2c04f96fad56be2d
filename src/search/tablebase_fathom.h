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
    std::filesystem::path path;   // as found in the user's folder
    std::string name;             // the name the library opens, e.g. "KQvK.rtbw"
    bool wdl;
    int men;
};

// The folders of a path, without empty names.
std::vector<std::string> split_paths(const std::string& text);
// The folders as one path for the library.
std::string join_paths(const std::vector<std::string>& folders);

// What the folders of a path hold: the sound table files, the first of each name only
// (the one the library would open), and the folders they are in.
struct TableScan {
    std::vector<TableFile> sound;
    std::vector<std::string> folders;
    bool needs_links = false;   // the folders also hold files the library would open unchecked
};

// Scans the folders; bad files and folders are noted in the load's problems.
TableScan scan_folders(const std::vector<std::string>& folders, TablebaseLoad& load);

// The material of a table file ("KQvK").
std::string material_of(const TableFile& file);
// The name under which the library reads a material given by a name of any order
// ("KvKQ": "KQvK"), and its men; "" and 0 for a name that is no material.
std::string library_name(const std::string& stem, int& men);

// The library reads a DTZ table only beside its WDL table: a DTZ table without one is
// dropped, with a note.
void drop_lone_dtz_tables(std::vector<TableFile>& sound, TablebaseLoad& load);

// A private folder (mode 0700, an unpredictable name) holding a link to each sound file,
// under the name the library opens: what the library is given when the user's folders
// hold files it must not see. It goes when the engine ends (also by SIGTERM, SIGINT or
// SIGHUP) or the next one is made. Empty when none can be made, with why in `problem`.
std::string make_link_folder(const std::vector<TableFile>& sound, std::string& problem);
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

// The materials whose DTZ table the load's check could not read (a DTZ table is read
// only where the position is no draw, and every position it drew was one: KBvKN): they
// are judged at their first use at the root instead. Main thread.
extern std::vector<std::string> dtz_unread;

// A DTZ table found damaged after the load: the library is given the tables again
// without it. The notice for the user.
std::string drop_damaged_dtz(const std::string& material);

// The root ranking's probes of the DTZ tables at a position (both of the library's
// forms), whose results the caller does not need.
void probe_dtz(const PieceSets& s);

}  // namespace veskar::tablebase_detail
