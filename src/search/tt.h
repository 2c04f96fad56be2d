// The transposition table, shared by every search thread without locks.
#pragma once

#include "board/board.h"
#include "board/move.h"

namespace veskar {

void tt_init();
void tt_alloc();
void tt_free();
void tt_clear();
void tt_new_search();

// For the "hashfull" report: entries that received the current date since the current
// search began, and the number of entries in the table.
double tt_used_count();
double tt_capacity();

}  // namespace veskar
