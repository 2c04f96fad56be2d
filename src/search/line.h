// Principal-variation lines: zero-terminated arrays of LineCapacity moves that every
// node fills with its best move followed by its child's line.
#pragma once

#include "board/move.h"

namespace veskar {

void line_join(Move* dest, int m, const Move* src);   // dest = m, then src with its end
void line_copy(Move* dest, const Move* src);          // src with its terminator

}  // namespace veskar
