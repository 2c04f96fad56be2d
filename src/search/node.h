// The recursive searches below the root: search_node, the fail-soft principal-
// variation node with table, extensions and pruning; search_quiesce, the quiescence
// search of captures, early quiet checks and evasions; search_dispatch, which picks
// one of them by the remaining depth; next_depth, the extension rule; search_root,
// one root search of one depth and multi-PV line. Each works on its thread's record:
// the position is the record's board (thread.state.board), made and unmade in place,
// and the killers, histories and counters are the record's. An aborted search leaves
// them by the SearchAborted exception of periodic_check, without further table writes.
#pragma once

#include "board/board.h"
#include "board/move.h"
#include "eval/score.h"
#include "movegen/movegen.h"
#include "search/line.h"

namespace veskar {

struct SearchThread;   // search/state.h

// Node types: a PV node has a full window, the others a null window with the
// expected outcome (a cut node is expected to fail high). The values are chosen so that
// negation gives the child's type: -CutNode is AllNode, -AllNode is CutNode and -PvNode
// is PvNode; the node procedures pass -node_type to a child and rely on it.
constexpr int PvNode = 0;
constexpr int CutNode = 1;
constexpr int AllNode = -1;

// A full-width or quiescence node deeper than this returns its static evaluation: no
// search line grows beyond 255 plies.
constexpr int MaxHeight = 254;

struct ChildDepth {
    int depth;
    bool capture_extended;   // this move is a capture that was extended: no second capture
                             // extension below it
    bool no_check;   // the move was found to give no check: the child need not look for checkers
};

// Named values for the switches of next_depth and the node procedures, for the calls
// that pass a constant.
constexpr bool OtherReplies = false;             // single_reply: the side to move has more moves
constexpr bool PvParent = true;                  // is_pv: the move is searched from a PV node
constexpr bool NonPvParent = false;
constexpr bool NoCaptureExtended = false;        // parent_extended_capture: no capture above
                                                 // was extended
constexpr bool KnownOutOfCheck = true;           // no_check: the side to move is not in check

// parent_extended_capture: the move that led here was a capture that was extended
// (ChildDepth::capture_extended of the parent), so a capture here is not extended again.
ChildDepth next_depth(int depth, int m, Board& board, bool single_reply, bool is_pv,
                      bool parent_extended_capture);

// no_check: the caller knows that the side to move is not in check (the move that led
// here gives none), so the node skips finding the checkers; false when not known.
int search_node(SearchThread& thread, int alpha, int beta, int depth, int height, Move* pv_out,
                int node_type, bool parent_extended_capture, bool no_check = false);
int search_dispatch(SearchThread& thread, int alpha, int beta, int depth, int height, Move* pv_out,
                    int node_type, bool parent_extended_capture, bool no_check = false);
int search_quiesce(SearchThread& thread, int alpha, int beta, int qdepth, int height, Move* pv_out,
                   int check_limit, bool no_check = false);
int quiesce_check_limit(int node_type);

int search_root(MoveList& root_list, int depth, bool first_iteration, SearchThread& thread);
void search_prepare(MoveList& root_list, Board& board, SearchThread& thread);

// Node entry bookkeeping shared by every kind of node: count it, raise seldepth and
// run the periodic check when it is due (which may abandon the search).
void node_enter(int height, SearchThread& thread);

// Mate-distance window of a node at this height: nothing below it can beat a mate
// already found nearer the root. Narrows (alpha, beta) and returns true, with the
// node's score in result, when the window closes before any search.
inline bool mate_distance_window(Board& board, int height, int& alpha, int& beta, int& result) {
    int lower = height - (ScoreMate - 2);
    if (alpha < lower && board_is_checkmate(board)) lower = height - ScoreMate;
    if (alpha < lower) {
        if (lower >= beta) {
            result = lower;
            return true;
        }
        alpha = lower;
    }
    const int upper = ScoreMate - 1 - height;
    if (beta > upper) {
        if (upper <= alpha) {
            result = upper;
            return true;
        }
        beta = upper;
    }
    return false;
}

// The bound of a score against the node's entry window: below beta it is an upper
// bound, above alpha a lower one, both inside the window.
inline int bound_flags(int v, int alpha, int beta) {
    return (v < beta ? BoundUpper : BoundNone) | (v > alpha ? BoundLower : BoundNone);
}

// The running result of a move loop: the best score so far, the last move that raised
// alpha, and alpha as raised.
struct LoopScore {
    int best;
    int best_move;
    int alpha;
};

// Takes the score a pruning rule gives the moves it skips: a better one becomes the best
// score, with an empty line (no move of it was searched).
inline void loop_score_floor(LoopScore& s, int v, Move* line) {
    if (v <= s.best) return;
    s.best = v;
    line[0] = NoMove;
}

// Takes a searched move's score: a better one becomes the line (m, then the child's
// line) and the best score, and raises alpha when above it. True when it cuts off.
inline bool loop_score_take(LoopScore& s, int m, int v, int beta, Move* line, const Move* child_line) {
    if (v <= s.best) return false;
    line_join(line, m, child_line);
    s.best = v;
    if (v <= s.alpha) return false;
    s.best_move = m;
    if (v >= beta) return true;
    s.alpha = v;
    return false;
}

}  // namespace veskar
