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

}  // namespace veskar
