// Attack detection from the piece lists and four tables indexed by square difference:
// is a square attacked, is a man pinned, who gives check, is a line clear.
#pragma once

#include "board/board.h"

namespace veskar {

// Difference tables, indexed by (target - origin) + 119.
extern int reach_mask_table[239];
extern int reach_step_table[239];
extern int line_step_table[239];
extern int step_kind_mask_table[35];   // indexed by step + 17
inline int reach_mask(int difference) { return reach_mask_table[difference + 119]; }
inline int reach_step(int difference) { return reach_step_table[difference + 119]; }
inline int line_step(int difference) { return line_step_table[difference + 119]; }
inline int step_kind_mask(int step) { return step_kind_mask_table[step + 17]; }

// At most two men can give check in a position reached by play.
constexpr int MaxCheckers = 2;

struct CheckerList {
    int count;
    int square[3];
    int inc[3];
};

bool is_attacked(const Board& board, int square, int colour);
bool path_is_clear(const Board& board, int from, int to);
bool is_pinned(const Board& board, int square, int colour);
void compute_checkers(CheckerList& checkers, const Board& board);
// The list compute_checkers gives a position whose side to move is not in check.
inline void clear_checkers(CheckerList& checkers) {
    checkers.count = 0;
    checkers.square[0] = 0;
    checkers.inc[0] = 0;
}
void attack_tables_init();

}  // namespace veskar
