// Piece-square tables: pst_init fills the board's table (board/pst_table.h), an
// (opening, endgame) value per piece index and 64-square, from component rows and the
// option weights. The board keeps their sums.
#pragma once

#include "board/pst_table.h"

namespace veskar {

void pst_read_options();
void pst_init();

}  // namespace veskar
