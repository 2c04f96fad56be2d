// Move ordering: the staged move pickers of the full-width search (hash move, good
// captures, killers, quiet moves by history, bad captures; all evasions at once when
// in check) and of the quiescence search (captures, quiet checks, evasions), and
// order_moves, which values a ready list (evasions, the root list).
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

namespace veskar {

struct SearchThread;   // search/state.h
struct PruneCounter;   // search/state.h

// Stage codes; each picker chooses its next stage where one ends.
constexpr int StageStart = 0,   // before the first stage
              StageEvasions = 1, StageHashMove = 2, StageGoodCaptures = 3, StageBadCaptures = 4,
              StageKillers = 5, StageQuiets = 6, StageQuiesceEvasions = 7,
              StageQuiesceCaptures = 8, StageQuiesceChecks = 9, StageEnd = 10;

struct MovePicker {
    Board* board;
    const CheckerList* checkers;
    int depth;
    int height;
    Move hash_move;
    Move killer1;
    Move killer2;
    int stage;
    int position;
    // The pruning-history counter of a move from the quiet stage, or one that reads as
    // "always cut off" for every other move; read only when history pruning asks.
    const PruneCounter* history_counter;
    // The pinned men of the side to move, found when the killer stage starts.
    Bitboard pinned;
    MoveList list;
    int bad_count;
    Move bad[MoveListCapacity];
};

// A drop bound below every score: no capture is dropped.
constexpr int QuiesceDropNone = -(1 << 30);

// The caller sets drop_bound before each call: a capture whose delta_value (with
// delta_base) is at most drop_bound and that gives no check is passed over without the
// exchange and legality tests, as the delta test would prune it without effect.
struct QuiescePicker {
    Board* board;
    const CheckerList* checkers;
    int stage;   // 0 before the first list, then the stage code of the list
    bool checks_follow;   // the quiet checks follow the captures
    int position;
    int delta_base;
    int drop_bound;
    MoveList list;
};

// MVV/LVA value of a capture, promotion or en-passant capture (-4 .. 29).
int capture_order_value(int m, const Board& board);

void picker_init(MovePicker& picker, Board& board, const CheckerList& checkers, int depth,
                 int height, int hash_move, SearchThread& thread);
Move picker_next(MovePicker& picker, SearchThread& thread);
void quiesce_picker_init(QuiescePicker& picker, Board& board, const CheckerList& checkers,
                         bool gen_checks);
Move quiesce_picker_next(QuiescePicker& picker);
void order_moves(MoveList& list, Board& board, int height, int hash_move, SearchThread& thread);

}  // namespace veskar
