// Endgame tablebases: loading the tables of "SyzygyPath" into the library (see
// tablebase.h).
#include <tbprobe.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "search/tablebase_fathom.h"
#include "search/tt.h"

namespace veskar {

namespace {

using namespace tablebase_detail;

// The library's load, which also releases the tables loaded before: it reports on
// standard error as it releases them (even success), which the engine keeps for its own
// fatal messages.
bool library_load_tables(const char* path) {
    stderr_mute();
    const bool loaded = tb_init(path);
    stderr_unmute();
    return loaded;
}
// Out of line: g++ 12 misreads the copy of a literal inlined into the loader (a false
// -Wstringop-overread).
[[gnu::noinline]] void note_problem(TablebaseLoad& load, const char* text) { load.problems.emplace_back(text); }

// Positions of the table's material, as many with each side to move: the men of each
// side in the order of the name, on squares drawn by a fixed sequence until the set-up
// is one the board takes with either side to move (neither side in check, no pawn on a
// back rank).
std::vector<std::string> sample_positions(const std::string& material, int per_side) {
    std::vector<std::string> found;
    const std::size_t v = material.find('v');
    std::mt19937 squares(12345);   // the same sequence on every platform
    for (int attempt = 0; attempt < 4 * per_side + 1000 && static_cast<int>(found.size()) < 2 * per_side; ++attempt) {
        char square[64];
        std::fill(square, square + 64, '.');
        bool placed = true;
        for (std::size_t i = 0; i < material.size() && placed; ++i) {
            if (i == v) continue;
            const bool white = i < v;
            const char kind = material[i];
            int tries = 0;
            int sq;
            do {
                sq = static_cast<int>(squares() % 64);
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
        const std::string white_fen = fen + " w - - 0 1", black_fen = fen + " b - - 0 1";
        Board board;
        if (!board_parse_fen(board, white_fen.c_str()).accepted || !board_parse_fen(board, black_fen.c_str()).accepted)
            continue;
        found.push_back(white_fen);
        found.push_back(black_fen);
    }
    return found;
}

constexpr int PositionsPerSide = 2;
// A DTZ table is read only where its WDL table gives no draw: it is probed at up to this
// many such positions, out of DtzCandidates drawn for each side to move (in some
// materials, KBvKN, a win is one position in hundreds).
constexpr int DtzPositions = 4;
constexpr int DtzCandidates = 2000;

unsigned probe_wdl(const PieceSets& s) {
    return tb_probe_wdl(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, 0, 0, s.ep,
                        s.white_to_move);
}

}  // namespace

void tablebase_detail::probe_dtz(const PieceSets& s) {
    static TbRootMoves ranked;   // large: kept out of the stack
    tb_probe_root_dtz(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, 0, 0, s.ep,
                      s.white_to_move, false, true, &ranked);
    static unsigned results[TB_MAX_MOVES];
    tb_probe_root(s.white, s.black, s.kings, s.queens, s.rooks, s.bishops, s.knights, s.pawns, 0, 0, s.ep,
                  s.white_to_move, results);
}

namespace {

// Probes the table at a few positions of its material, both sides to move: a WDL table
// as the search probes it, a DTZ table as the root ranking does, where it is read (no
// draw). The library readies a table at its first probe.
// False for a DTZ table none of whose positions was one where it is read.
bool probe_table(const TableFile& file) {
    const int per_side = file.wdl ? PositionsPerSide : DtzCandidates;
    int dtz_probed = 0;
    for (const std::string& fen : sample_positions(material_of(file), per_side)) {
        if (!file.wdl && dtz_probed >= DtzPositions) break;
        Board board;
        if (!board_parse_fen(board, fen.c_str()).accepted) continue;
        const PieceSets s = piece_sets(board);
        const unsigned wdl = probe_wdl(s);
        if (file.wdl || dtz_probed >= DtzPositions || wdl == TB_RESULT_FAILED || wdl == TB_DRAW) continue;
        probe_dtz(s);
        ++dtz_probed;
    }
    return file.wdl || dtz_probed > 0;
}

// The library readies a table at its first probe, and the build of it that the engine
// uses does so without a lock: every WDL table is readied here, on the main thread,
// before any search can probe it from several threads at once.
void ready_wdl_tables(const std::vector<TableFile>& tables) {
    stderr_mute();
    for (const TableFile& file : tables) {
        if (file.wdl) probe_table(file);
    }
    stderr_unmute();
}

// ---- the content check ----
// What only the library can judge (the content of a table) is judged by the library, in
// a child process: it loads the tables as the engine would and probes each in turn,
// sending a mark before each. A table whose probe ends the child (a crash, an assertion,
// no answer) or makes the library write anything is damaged. A child ended at table i
// is followed by a new one without it, from table i on.

constexpr char Mark = '\x1e';
constexpr const char* EndMark = "end";
constexpr const char* UnreadMark = "unread";   // the DTZ table before it: no position read it
constexpr int CheckQuietSeconds = 30;

struct ContentCheck {
    std::string path;                     // what the library is given
    const std::vector<TableFile>* tables;
    std::size_t from;
};

void send_mark(const std::string& what) {
    std::string line;
    line += Mark;
    line += what;
    line += '\n';
    isolated_send(line);
}

void content_check_body(void* context) {
    const ContentCheck& check = *static_cast<const ContentCheck*>(context);
    if (!tb_init(check.path.c_str())) return;
    send_mark("loaded");
    for (std::size_t i = check.from; i < check.tables->size(); ++i) {
        send_mark(std::to_string(i));
        if (!probe_table((*check.tables)[i])) send_mark(UnreadMark);
    }
    send_mark(EndMark);
}

// The library's view of the tables: the user's folders when they hold nothing the
// library must not see, else the private folder of links. Empty, with a problem noted,
// when no folder of links can be made.
std::string library_path(const std::vector<TableFile>& tables, const std::vector<std::string>& folders, bool links,
                         TablebaseLoad& load) {
    if (!links) {
        remove_link_folder();
        return join_paths(folders);
    }
    std::string problem;
    const std::string folder = make_link_folder(tables, problem);
    if (folder.empty())
        load.problems.push_back("SyzygyPath: no private folder for the sound tables could be made (" + problem +
                                "); no table used");
    return folder;
}

// What a check child said: the tables that made the library write, and the table it
// was at when it ended early (none when it got through).
struct CheckReport {
    bool loaded = false;
    std::vector<std::size_t> wrote;
    std::vector<std::size_t> unread;
    std::size_t ended_at = NoTable;
    static constexpr std::size_t NoTable = static_cast<std::size_t>(-1);
};

CheckReport read_check(const IsolatedRun& run) {
    CheckReport report;
    const std::string& said = run.said;
    bool got_through = false;
    std::size_t current = CheckReport::NoTable;
    for (std::size_t at = said.find(Mark); at != std::string::npos;) {
        const std::size_t line_end = std::min(said.find('\n', at), said.size());
        const std::string mark = said.substr(at + 1, line_end - at - 1);
        const std::size_t next = said.find(Mark, line_end);
        const bool wrote = std::min(next, said.size()) > line_end + 1;
        if (mark == "loaded") {
            report.loaded = true;
        } else if (mark == EndMark) {
            got_through = true;
        } else if (mark == UnreadMark) {
            report.unread.push_back(current);
        } else if (!mark.empty() && mark.find_first_not_of("0123456789") == std::string::npos) {
            current = static_cast<std::size_t>(std::stoul(mark));
            if (wrote) report.wrote.push_back(current);
        }
        at = next;
    }
    if (!(got_through && run.completed)) report.ended_at = current;
    return report;
}

// Runs the content check over the tables, dropping each damaged one with a note (and a
// DTZ table left without its WDL table); `links` becomes true when one is dropped. False,
// with a problem noted, when no table can be used. Where no child can be run (Windows)
// the tables stay unchecked.
bool check_contents(std::vector<TableFile>& tables, const std::vector<std::string>& folders, bool& links,
                    TablebaseLoad& load) {
    std::size_t from = 0;
    dtz_unread.clear();
    while (from < tables.size()) {
        ContentCheck check{library_path(tables, folders, links, load), &tables, from};
        if (check.path.empty()) return false;
        const IsolatedRun run = run_isolated(content_check_body, &check, CheckQuietSeconds);
        if (!run.ran) {
            if (run.supported)
                note_problem(load, "SyzygyPath: no child process to judge the tables' content in; used unchecked");
            return true;
        }
        const CheckReport report = read_check(run);
        if (!report.loaded) {
            note_problem(load, "SyzygyPath: the tables could not be loaded");
            return false;
        }
        std::vector<bool> damaged(tables.size(), false);
        for (const std::size_t i : report.wrote) damaged[i] = i < tables.size();
        for (const std::size_t i : report.unread) {
            if (i < tables.size()) dtz_unread.push_back(material_of(tables[i]));
        }
        if (report.ended_at < tables.size()) damaged[report.ended_at] = true;
        std::vector<TableFile> kept;
        std::vector<std::string> passed;   // the tables probed before the child ended
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (!damaged[i]) {
                kept.push_back(tables[i]);
                if (i < report.ended_at) passed.push_back(tables[i].name);
                continue;
            }
            load.problems.push_back("Syzygy table " + tables[i].path.generic_string() +
                                    ": damaged (the prober cannot read it), not used");
            links = true;
        }
        drop_lone_dtz_tables(kept, load);
        tables.swap(kept);
        if (report.ended_at == CheckReport::NoTable) break;
        from = 0;
        while (from < tables.size() && std::find(passed.begin(), passed.end(), tables[from].name) != passed.end()) ++from;
    }
    return true;
}

// What the library was last given, for a load again without a table found damaged later.
struct Loaded {
    std::vector<TableFile> tables;
    std::vector<std::string> folders;
    bool links = false;
};
Loaded loaded;

}  // namespace

std::string tablebase_detail::drop_damaged_dtz(const std::string& material) {
    std::string notice;
    dtz_unread.erase(std::remove(dtz_unread.begin(), dtz_unread.end(), material), dtz_unread.end());
    std::vector<TableFile> kept;
    for (const TableFile& file : loaded.tables) {
        if (file.wdl || material_of(file) != material) {
            kept.push_back(file);
            continue;
        }
        notice = "Syzygy table " + file.path.generic_string() + ": damaged (the prober cannot read it), not used";
    }
    if (notice.empty()) return notice;
    loaded.tables.swap(kept);
    loaded.links = true;
    TablebaseLoad load;
    const std::string path = library_path(loaded.tables, loaded.folders, true, load);
    if (path.empty() || !library_load_tables(path.c_str())) {
        // No library without the table: none at all.
        library_load_tables("");
        remove_link_folder();
        tables_largest = 0;
        tt_tablebase_scores = false;
        return notice + "; no private folder for the other tables could be made, no table used";
    }
    ready_wdl_tables(loaded.tables);
    return notice;
}

TablebaseLoad tablebase_load(const char* paths) {
    TablebaseLoad load;
    // The empty path releases the tables loaded before. (The library's tb_free may not be
    // followed by another load: it is never called.)
    library_load_tables("");
    remove_link_folder();
    tables_largest = 0;
    tt_tablebase_scores = false;
    loaded = Loaded{};
    dtz_unread.clear();
    const std::string text = paths != nullptr ? paths : "";
    if (text.empty() || text == "<empty>") {
        load.dropped = true;
        return load;
    }

    TableScan scan = scan_folders(split_paths(text), load);
    // The checks run the WDL tables first, fewest men first: a table's probe also reads
    // the tables its captures lead to, already checked then.
    std::stable_sort(scan.sound.begin(), scan.sound.end(), [](const TableFile& a, const TableFile& b) {
        return a.wdl != b.wdl ? a.wdl : a.men < b.men;
    });
    bool links = scan.needs_links;
    if (!check_contents(scan.sound, scan.folders, links, load)) {
        remove_link_folder();
        return load;
    }
    if (scan.sound.empty()) {
        remove_link_folder();
        return load;
    }
    const std::string path = library_path(scan.sound, scan.folders, links, load);
    if (path.empty()) return load;
    if (!library_load_tables(path.c_str())) {
        note_problem(load, "SyzygyPath: the tables could not be loaded");
        return load;
    }
    for (const TableFile& file : scan.sound) {
        (file.wdl ? load.wdl_files : load.dtz_files) += 1;
        load.largest = std::max(load.largest, file.men);
    }
    load.largest = std::min(load.largest, static_cast<int>(TB_LARGEST));
    ready_wdl_tables(scan.sound);
    loaded = Loaded{scan.sound, scan.folders, links};
    tables_largest = load.largest;
    tt_tablebase_scores = load.largest > 0;
    return load;
}

}  // namespace veskar
