// Endgame tablebases: the Syzygy tables, read through the Fathom library. This header is
// the layer's one door; behind it three files are the only place that knows the library
// (tablebase_files.cpp checks the table files, tablebase_load.cpp hands the checked ones
// to the library, tablebase_probe.cpp answers the search); a build without it,
// VESKAR_TABLEBASES off, compiles tablebase_none.cpp instead, which never finds a table.
// The search asks at two places, both reading the one value that tablebase_search_start
// returned at its start: the root (which moves keep the best outcome, the score shown)
// and the node procedure (a win, draw or loss from the WDL tables). While no table is
// loaded that value probes nothing and the search is the one without tables.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"
#include "board/move.h"

namespace veskar {

struct SearchThread;

// What loading a path gave, for the driver to tell the user: the tables found (files
// that passed the checks), the largest number of men they cover, and one text for each
// folder or file that was passed over and why.
struct TablebaseLoad {
    bool dropped = false;       // the path was empty: no tables now
    bool unsupported = false;   // a build without tablebase support: the one problem says so
    int wdl_files = 0;
    int dtz_files = 0;
    int largest = 0;            // men of the largest table, 0 when none was found
    std::vector<std::string> problems;
};

// Loads the tables of the folders in `paths` (separated by ':', on Windows by ';'),
// replacing the tables loaded before; "" or "<empty>" drops them. Main thread, never
// during a search.
TablebaseLoad tablebase_load(const char* paths);

// Men of the largest table loaded; 0 when none is.
int tablebase_largest();

// The root's outcome in the tables.
enum class TablebaseOutcome { NotInTables, Win, Draw, Loss };

// What the tables give one search, decided once at its start: the probing limits (read
// from the options) and the outcome of its root. The node probe and the root score read
// this one value; the default is a search without tables.
struct TablebaseSearch {
    bool active = false;        // tables are loaded: the search may probe, the reports show tbhits
    int probe_limit = 0;        // at most this many men in a probed position; 0: none probed
    int probe_depth = 1;        // plies of depth left, at least
    bool rule50 = true;         // cursed wins and blessed losses are draws
    TablebaseOutcome root = TablebaseOutcome::NotInTables;
};

// At the start of a search, after "searchmoves" (main thread, before the workers are
// woken): reads the probing options and, when the root is in the tables, keeps in the
// list only the moves that keep its best outcome (DTZ tables, WDL where a DTZ table is
// missing; the fifty-move counter counts under "Syzygy50MoveRule"). The ranking calls of
// the library are not thread-safe: this is their only caller.
TablebaseSearch tablebase_search_start(MoveList& root_list, const Board& board, SearchThread& thread);

// The score a root line shows: the tables' outcome of a root they hold (a win, a draw,
// a loss), unless the search found a mate or a tablebase result itself; otherwise the
// searched score unchanged.
int tablebase_root_score(const TablebaseSearch& search, int score);

// In the node procedure: the WDL value of a position the tables hold, as a score and the
// bound it is (a win is a lower bound, a loss an upper bound, a draw exact). False when
// the node is not probed (too many men, a castling right, a fifty-move counter above
// zero, the reply to a null move, too little depth left) or the probe fails. Any thread.
bool tablebase_probe(const TablebaseSearch& search, const Board& board, int depth, int height, SearchThread& thread,
                     int& score, int& bound);

}  // namespace veskar
