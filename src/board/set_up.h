// What the FEN reader (fen.cpp) and the list builder (board.cpp) share. A set-up that
// cannot be taken leaves the parser at once, from any depth of it, as a SetUpRejected
// with its reason; board_parse_fen hands the reason to its caller, the other entries
// end the program with it. Private to src/board.
#pragma once

#include "board/board.h"

namespace veskar::board_detail {

struct SetUpRejected {
    char reason[FenReasonSize];
};

// Builds the lists, sets, counts, keys and history of a board whose squares, side to
// move, rights, en-passant square and clock are set; throws SetUpRejected for a
// position no game reaches. Returns the passes that found the set-up odd (see
// FenResult::odd_passes).
int init_list(Board& board);

}  // namespace veskar::board_detail
