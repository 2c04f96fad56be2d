// The move the search plays. A search leaves a line in every thread's record and, under
// multi-PV, a complete set of the main thread's lines after each finished iteration; which
// of them is played is the search's decision, made once at its end (choose_played_line).
// The driver prints the line chosen here and answers with its move.
#pragma once

#include "search/state.h"

namespace veskar {

struct PlayedLine {
    const RootLine* line;   // never null; its move is NoMove when no move was found
    int seldepth;           // the greatest height of the search that produced it
    int line_in_set;        // the root line (line_index) it is in the last complete set,
                            // or -1 when it is a thread's line 0 outside any set
};

// The main thread's lines of its last finished iteration, all of one depth, with distinct
// first moves, sorted by score (ties in line order). Copies: the next iteration rewrites
// the lines in place, and a search cut short within it still answers with this set, which
// the reports show again.
struct CompleteSet {
    RootLine lines[MaxLines];
    int line_index[MaxLines];   // the root line each one is
    int count;                  // lines in the set; 0 while no iteration has finished
    int seldepth;               // the main thread's greatest height when the set was kept
};

// A new search: no iteration has finished.
void choice_clear();
// The main thread finished the last line of an iteration: its lines are a complete set.
void choice_iteration_finished();
// The one copy of the last complete set, which the choice and the reports read.
const CompleteSet& last_complete_set();

// The line played: with several lines searched, the first of the last complete set (or
// the one the strength limit picks among them); otherwise, or before any iteration has
// finished, the deepest line 0 of all threads, then the better score, ties to the lower
// thread number (under multi-PV only the main thread's).
PlayedLine choose_played_line();

}  // namespace veskar
