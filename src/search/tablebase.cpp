// Endgame tablebases through the Fathom library: see tablebase.h.
//
// The library trusts its files: a table cut short or with a wrong header can make it
// print on the engine's own output, or read past the end of a mapped file. So every file
// is checked before the library sees it (a table name, a regular file, a size the format
// allows, the magic number of its kind), and when a folder holds a file that fails, the
// library is given instead a private folder of links to the sound files only.
#include "search/tablebase.h"

#include <tbprobe.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "board/bitboard.h"
#include "board/square.h"
#include "eval/score.h"
#include "platform/platform.h"
#include "search/state.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char PathSeparator = ';';
#else
constexpr char PathSeparator = ':';
#endif

constexpr int MaxTableMen = 7;
// Table files are whole 64-byte blocks plus a 16-byte tail.
constexpr std::uintmax_t FileBlock = 64;
constexpr std::uintmax_t FileTail = 16;
// The first four bytes of a table file, little-endian, by kind.
constexpr std::uint32_t WdlMagic = 0x5d23e871;
constexpr std::uint32_t DtzMagic = 0xa50c66d7;

struct ProbeConfig {
    int largest = 0;          // men of the largest table; 0: nothing loaded
    int probe_limit = 0;      // at most this many men in the search
    int probe_depth = 1;      // plies of depth left, at least
    bool rule50 = true;       // cursed wins and blessed losses are draws
    int root_outcome = -1;    // TB_WIN, TB_DRAW or TB_LOSS of the root this search; -1: not in the tables
};

// The one engine-wide set of tables: written by the main thread between searches,
// read by every thread during one.
ProbeConfig tb_config;
fs::path link_folder;   // the private folder of links, when one was needed

// A table's name is its material: "K" and up to six more men of one side, "v", "K" and
// the other side's. Returns the men it covers, 0 for another name.
int table_men(const std::string& stem) {
    const std::size_t v = stem.find('v');
    if (v == std::string::npos || stem.size() < 3 || stem[0] != 'K' || v + 1 >= stem.size() || stem[v + 1] != 'K')
        return 0;
    int men = 0;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (i == v) continue;
        const char c = stem[i];
        const bool king = c == 'K';
        if (king != (i == 0 || i == v + 1)) return 0;   // one king, first, on each side
        if (!king && c != 'Q' && c != 'R' && c != 'B' && c != 'N' && c != 'P') return 0;
        ++men;
    }
    return men <= MaxTableMen ? men : 0;
}

// Empty when the file is sound, else why not.
std::string file_problem(const fs::path& file, std::uint32_t magic) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return "not a regular file";
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return error.message();
    if (size < FileBlock + FileTail || size % FileBlock != FileTail) return "cut short (" + std::to_string(size) + " bytes)";
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) return "cannot be opened";
    unsigned char head[4] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, stream);
    std::fclose(stream);
    if (got != sizeof head) return "cannot be read";
    const std::uint32_t found = static_cast<std::uint32_t>(head[0]) | static_cast<std::uint32_t>(head[1]) << 8 |
                                static_cast<std::uint32_t>(head[2]) << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    if (found != magic) return "not a table of its kind (wrong header)";
    return {};
}

struct TableFile {
    fs::path path;
    bool wdl;
    int men;
};

std::vector<std::string> split_paths(const std::string& text) {
    std::vector<std::string> folders;
    std::string current;
    for (const char c : text) {
        if (c == PathSeparator) {
            if (!current.empty()) folders.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) folders.push_back(current);
    return folders;
}

// The files of a folder, sorted; false, with the problem noted, when it is no folder or
// cannot be read.
bool folder_files(const std::string& folder, std::vector<fs::path>& files, TablebaseLoad& load) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        load.problems.push_back("SyzygyPath: " + folder + ": no such folder");
        return false;
    }
    if (!fs::is_directory(folder, error)) {
        load.problems.push_back("SyzygyPath: " + folder + ": not a folder");
        return false;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        files.push_back(it->path());
    if (error) {
        load.problems.push_back("SyzygyPath: " + folder + ": " + error.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

// The table files of one folder whose names were not seen in an earlier folder, added to
// sound when they pass their check; true when some failed it.
bool scan_folder(const std::string& folder, std::vector<std::string>& seen, std::vector<TableFile>& sound,
                 TablebaseLoad& load) {
    std::vector<fs::path> files;
    if (!folder_files(folder, files, load)) return false;
    bool any_bad = false;
    int tables_here = 0;
    for (const fs::path& file : files) {
        const std::string extension = file.extension().string();
        const bool wdl = extension == ".rtbw";
        if (!wdl && extension != ".rtbz") continue;
        const int men = table_men(file.stem().string());
        if (men == 0) continue;
        const std::string name = file.filename().string();
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        const std::string problem = file_problem(file, wdl ? WdlMagic : DtzMagic);
        if (!problem.empty()) {
            load.problems.push_back("Syzygy table " + file.generic_string() + ": " + problem + ", not used");
            any_bad = true;
            continue;
        }
        sound.push_back({file, wdl, men});
        ++tables_here;
    }
    if (tables_here == 0) load.problems.push_back("SyzygyPath: " + folder + ": no table files");
    return any_bad;
}

// The library reads a DTZ table only beside its WDL table: a DTZ table without one is
// dropped, with a note.
void drop_lone_dtz_tables(std::vector<TableFile>& sound, TablebaseLoad& load) {
    std::vector<TableFile> kept;
    for (const TableFile& file : sound) {
        bool usable = file.wdl;
        for (const TableFile& other : sound) {
            if (other.wdl && other.path.stem() == file.path.stem()) usable = true;
        }
        if (usable) kept.push_back(file);
        else load.problems.push_back("Syzygy table " + file.path.generic_string() + ": no sound WDL table beside it, not used");
    }
    sound.swap(kept);
}

// The table files of the folders, the first of each name only (the one the library would
// open); bad files and folders are noted in the load's problems. True when some file that
// the library would open failed its check.
bool scan_folders(const std::vector<std::string>& folders, std::vector<TableFile>& sound, TablebaseLoad& load) {
    bool any_bad = false;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        if (scan_folder(folder, seen, sound, load)) any_bad = true;
    }
    drop_lone_dtz_tables(sound, load);
    return any_bad;
}

void remove_link_folder() {
    if (link_folder.empty()) return;
    std::error_code error;
    fs::remove_all(link_folder, error);
    link_folder.clear();
}

// A private folder holding a link to each sound file: what the library is given when the
// user's folders also hold bad files. Empty when links cannot be made here.
std::string make_link_folder(const std::vector<TableFile>& sound) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() + attempt;
        const fs::path folder = base / ("veskar-syzygy-" + std::to_string(stamp));
        if (fs::create_directory(folder, error)) {
            link_folder = folder;
            break;
        }
    }
    if (link_folder.empty()) return {};
    // The links go with the process ("quit", the end of input); a killed engine leaves them.
    static const bool removed_at_exit = std::atexit([] { remove_link_folder(); }) == 0;
    (void)removed_at_exit;
    for (const TableFile& file : sound) {
        const fs::path link = link_folder / file.path.filename();
        fs::create_symlink(fs::absolute(file.path, error), link, error);
        if (error) fs::create_hard_link(file.path, link, error);
        if (error) {
            remove_link_folder();
            return {};
        }
    }
    return link_folder.string();
}

// Fathom's per-kind sets, from the board's colour sets and mailbox.
struct PieceSets {
    std::uint64_t white = 0, black = 0, kings = 0, queens = 0, rooks = 0, bishops = 0, knights = 0, pawns = 0;
    unsigned ep = 0;
    bool white_to_move = true;
};

PieceSets piece_sets(const Board& board) {
    PieceSets sets;
    sets.white = board.occupied[White];
    sets.black = board.occupied[Black];
    sets.pawns = board.pawns[White] | board.pawns[Black];
    for (int colour = White; colour <= Black; ++colour) {
        for (int i = 0; i < board.piece_count[colour]; ++i) {
            const int sq = board.piece_list[colour][i];
            const std::uint64_t bit = square_bit[sq];
            switch (piece_to_type[board.square[sq]]) {
                case KingType: sets.kings |= bit; break;
                case QueenType: sets.queens |= bit; break;
                case RookType: sets.rooks |= bit; break;
                case BishopType: sets.bishops |= bit; break;
                case KnightType: sets.knights |= bit; break;
                default: break;
            }
        }
    }
    sets.ep = board.ep_square != 0 ? static_cast<unsigned>(square_to_64[board.ep_square]) : 0;
    sets.white_to_move = board.turn == White;
    return sets;
}

// The library's move in the engine's code: the same from and to squares, the same
// promotion piece.
bool same_move(Move m, TbMove tb) {
    if (move_from_to(m) != move_from_to(tb)) return false;
    int promotes = TB_PROMOTES_NONE;
    if (move_kind(m) == KindPromotion) {
        switch (move_promotion_code(m)) {
            case PromoteQueen: promotes = TB_PROMOTES_QUEEN; break;
            case PromoteRook: promotes = TB_PROMOTES_ROOK; break;
            case PromoteBishop: promotes = TB_PROMOTES_BISHOP; break;
            default: promotes = TB_PROMOTES_KNIGHT; break;
        }
    }
    return static_cast<int>(TB_MOVE_PROMOTES(tb)) == promotes;
}

constexpr int NoRank = std::numeric_limits<int>::min();

// The library's load, which also releases the tables loaded before: it reports on
// standard error as it releases them (even success), which the engine keeps for its own
// fatal messages.
bool library_init(const char* path) {
    stderr_mute();
    const bool loaded = tb_init(path);
    stderr_unmute();
    return loaded;
}
// The library's ranks of root moves: a win kept within the fifty-move rule ranks 1000, one
// the rule may spoil lower, down to the draws at 0 (losses mirror it).
constexpr int RankWinWithinRule = 900;
constexpr int RankAnyWin = 1;
constexpr int RootNotInTables = -1;

// A lost root: among the moves of the best rank, those that put the zeroing move (and so
// the loss) furthest away get the best rank alone. The DTZ tables give each move's
// distance; without them the ranks stay as they are.
void longest_defence(const MoveList& root_list, int* rank, int& best, const PieceSets& s, unsigned rule50) {
    static unsigned results[TB_MAX_MOVES];   // main thread only
    if (tb_probe_root(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0, s.ep,
                      s.white_to_move, results) == TB_RESULT_FAILED)
        return;
    int longest = -1;
    int distance[MoveListCapacity];
    for (int i = 0; i < root_list.size; ++i) {
        distance[i] = -1;
        if (rank[i] != best) continue;
        for (unsigned j = 0; j < TB_MAX_MOVES && results[j] != TB_RESULT_FAILED; ++j) {
            const TbMove tb = static_cast<TbMove>(TB_GET_FROM(results[j]) << 6 | TB_GET_TO(results[j]) |
                                                  TB_GET_PROMOTES(results[j]) << 12);
            if (same_move(root_list.move[i], tb)) {
                distance[i] = static_cast<int>(TB_GET_DTZ(results[j]));
                break;
            }
        }
        longest = std::max(longest, distance[i]);
    }
    if (longest < 0) return;
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] == best && distance[i] == longest) rank[i] = best + 1;
    }
    best += 1;
}

// The library's ranks of the root moves: from the DTZ tables, else from the WDL tables.
// False when neither answers.
bool probe_root_ranks(const PieceSets& s, unsigned rule50, TbRootMoves& ranked) {
    if (tb_probe_root_dtz(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0, s.ep,
                          s.white_to_move, false, tb_config.rule50, &ranked))
        return true;
    return tb_probe_root_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, rule50, 0,
                             s.ep, s.white_to_move, tb_config.rule50, &ranked) != 0;
}

// The rank of each move of the list (NoRank for one the library did not rank); returns
// the best of them.
int root_move_ranks(const MoveList& root_list, const TbRootMoves& ranked, int* rank) {
    int best = NoRank;
    for (int i = 0; i < root_list.size; ++i) {
        rank[i] = NoRank;
        for (unsigned j = 0; j < ranked.size; ++j) {
            if (same_move(root_list.move[i], ranked.moves[j].move)) {
                rank[i] = ranked.moves[j].tbRank;
                break;
            }
        }
        best = std::max(best, rank[i]);
    }
    return best;
}

// Only the moves of the best rank stay in the list, in their order.
void keep_best_ranked(MoveList& root_list, const int* rank, int best) {
    int kept = 0;
    for (int i = 0; i < root_list.size; ++i) {
        if (rank[i] != best) continue;
        root_list.move[kept] = root_list.move[i];
        root_list.value[kept] = root_list.value[i];
        ++kept;
    }
    root_list.size = kept;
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
    tb_config.largest = 0;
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
    tb_config.largest = load.largest;
    tt_tablebase_scores = load.largest > 0;
    return load;
}

int tablebase_largest() { return tb_config.largest; }

void tablebase_read_options() {
    tb_config.probe_limit = std::min(option_get_spin(OptionId::SyzygyProbeLimit), tb_config.largest);
    tb_config.probe_depth = option_get_spin(OptionId::SyzygyProbeDepth);
    tb_config.rule50 = option_get_bool(OptionId::Syzygy50MoveRule);
}

bool tablebase_rank_root(MoveList& root_list, const Board& board, SearchThread& thread) {
    tb_config.root_outcome = RootNotInTables;
    if (tb_config.largest == 0 || board.man_count > tb_config.largest || board.castle_flags != 0) return false;
    const PieceSets s = piece_sets(board);
    static TbRootMoves ranked;   // large: kept out of the stack; main thread only
    const unsigned rule50 = static_cast<unsigned>(board.halfmove_clock);
    if (!probe_root_ranks(s, rule50, ranked)) return false;
    thread.state.stats.tb_hits++;

    // The best rank among the list's moves decides what is kept.
    int rank[MoveListCapacity];
    int best = root_move_ranks(root_list, ranked, rank);
    if (best == NoRank) return false;
    // The border between a win and a draw: a win the fifty-move rule would spoil ranks
    // below it when the rule counts.
    const int win_rank = tb_config.rule50 ? RankWinWithinRule : RankAnyWin;
    tb_config.root_outcome = best >= win_rank ? TB_WIN : best <= -win_rank ? TB_LOSS : TB_DRAW;
    if (tb_config.root_outcome == TB_LOSS) longest_defence(root_list, rank, best, s, rule50);
    keep_best_ranked(root_list, rank, best);
    return true;
}

int tablebase_root_score(int score) {
    if (tb_config.root_outcome == RootNotInTables || score_is_mate(score) || score_is_tablebase(score)) return score;
    if (tb_config.root_outcome == TB_WIN) return ScoreTablebaseWin - 1;
    if (tb_config.root_outcome == TB_LOSS) return -(ScoreTablebaseWin - 1);
    return ScoreDraw;
}

void tablebase_root_clear() { tb_config.root_outcome = RootNotInTables; }

bool tablebase_probe(const Board& board, int depth, int height, SearchThread& thread, int& score, int& bound) {
    if (board.man_count > tb_config.probe_limit || board.halfmove_clock != 0 || board.castle_flags != 0 ||
        depth < tb_config.probe_depth)
        return false;
    const PieceSets s = piece_sets(board);
    const unsigned result = tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns,
                                         0, 0, s.ep, s.white_to_move);
    if (result == TB_RESULT_FAILED) return false;
    thread.state.stats.tb_hits++;
    const unsigned wdl = result;   // tb_probe_wdl returns the bare value
    if (wdl == TB_WIN || (wdl == TB_CURSED_WIN && !tb_config.rule50)) {
        score = ScoreTablebaseWin - height;
        bound = BoundLower;
    } else if (wdl == TB_LOSS || (wdl == TB_BLESSED_LOSS && !tb_config.rule50)) {
        score = -ScoreTablebaseWin + height;
        bound = BoundUpper;
    } else {
        score = ScoreDraw;
        bound = BoundExact;
    }
    return true;
}

}  // namespace veskar
