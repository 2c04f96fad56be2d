// Endgame tablebases: the Syzygy tables, read through the Fathom library. This pair of
// files is the only place that knows the library (a build without it, VESKAR_TABLEBASES
// off, compiles tablebase_none.cpp instead, which never finds a table): it checks the table files it is given,
// hands the library only sound ones, builds the per-kind piece sets the library wants from
// the board, and answers the search at two places: the root (which moves keep the best
// outcome) and the node procedure (a win, draw or loss from the WDL tables). While no
// table is loaded every call returns at its first test and the search is the one without
// tables.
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

// The probing options of one search, read at its start (main thread, before the workers
// are woken).
void tablebase_read_options();

// At the root, after "searchmoves": when the position is in the tables, keeps in the list
// only the moves that keep its best outcome (DTZ tables, WDL where a DTZ table is missing;
// the fifty-move counter counts under "Syzygy50MoveRule"). Main thread only: the ranking
// calls of the library are not thread-safe. True when the list was ranked.
bool tablebase_rank_root(MoveList& root_list, const Board& board, SearchThread& thread);

// The score a root line shows: the tables' outcome of a root they hold (a win, a draw,
// a loss), unless the search found a mate or a tablebase result itself; otherwise the
// searched score unchanged.
int tablebase_root_score(int score);
// A search whose root was not ranked (a book move, no tables) shows its own scores.
void tablebase_root_clear();

// In the node procedure: the WDL value of a position the tables hold, as a score and the
// bound it is (a win is a lower bound, a loss an upper bound, a draw exact). False when
// the node is not probed (too many men, a castling right, a fifty-move counter above
// zero, too little depth left) or the probe fails. Any thread.
bool tablebase_probe(const Board& board, int depth, int height, SearchThread& thread, int& score, int& bound);

}  // namespace veskar
