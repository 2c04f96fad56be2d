// Making and unmaking moves with exact incremental updates of every derived field,
// and the null move of the search's null-move pruning.
#pragma once

#include "board/board.h"
#include "board/move.h"

namespace veskar {

struct UndoRecord {
    bool capture;
    int capture_square;
    int captured;
    int captured_index;
    int pawn_index;
    int turn;
    int castle_flags;
    int ep_square;
    int halfmove_clock;
    std::int32_t pst_sums;
    HashKey key;
    HashKey pawn_key;
    HashKey material_key;
};

void make_move(Board& board, int m, UndoRecord& undo);
void unmake_move(Board& board, int m, const UndoRecord& undo);
// The pair for moves played only to be looked at by the move generators and the
// attack tests (perft's tree, the legality tests' trial moves): only the mailbox, the
// occupancy sets, the lists, the side to move, the castling rights and the en-passant
// square follow the move; the keys, sums, counts, pawn files, clock and history keep
// their values until unmake_move_bare, after which the board is exact again. Between
// the two nothing else may read the board, and moves on it are played with this pair
// only (a full make and unmake would not restore the stale pawn files).
void make_move_bare(Board& board, int m, UndoRecord& undo);
void unmake_move_bare(Board& board, int m, const UndoRecord& undo);
void make_null_move(Board& board, UndoRecord& undo);
void unmake_null_move(Board& board, const UndoRecord& undo);
void move_man(Board& board, int from, int to, int piece, bool update);

}  // namespace veskar
