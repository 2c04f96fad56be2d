// The opening book: a file of 16-byte big-endian records sorted by position key,
// read entry by entry with seeks; a weighted random legal move of the position.
#pragma once

#include "board/board.h"
#include "board/move.h"

namespace veskar {

void book_init();
void book_reopen();
Move book_move(Board& board);

}  // namespace veskar
