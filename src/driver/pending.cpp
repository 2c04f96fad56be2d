// TEMPORARY stand-ins for functions and globals of modules that have not landed yet, so
// that the programs link. Whoever lands the real implementation of an item deletes its
// stand-in here in the same commit. Never add a stand-in for something that exists.
#include <cstring>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move.h"
#include "book/book.h"
#include "driver/go.h"
#include "driver/report.h"
#include "eval/evaluate.h"
#include "eval/pst.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tt.h"

namespace veskar {

// ---- board (src/board) ----
void board_from_fen(Board& board, const char*) { std::memset(&board, 0, sizeof board); }
Move move_from_string(const char*, const Board&) { return NoMove; }
void make_move(Board&, int, UndoRecord&) {}
bool move_to_string(int m, char* text, int size) {
    if (size < 6) return false;
    text[0] = static_cast<char>('a' + ((m >> 6) & 7));
    text[1] = static_cast<char>('1' + ((m >> 9) & 7));
    text[2] = static_cast<char>('a' + (m & 7));
    text[3] = static_cast<char>('1' + ((m >> 3) & 7));
    text[4] = '\0';
    return true;
}
bool movelist_contains(const MoveList& list, int m) {
    for (int i = 0; i < list.size; ++i) {
        if (list.move[i] == m) return true;
    }
    return false;
}

// ---- movegen (src/movegen) ----
void gen_legal_moves(MoveList& list, Board&) { list.size = 0; }

// ---- eval (src/eval) ----
void pawn_read_options() {}
void pawn_init() {}
void pawn_table_alloc() {}
void material_read_options() {}
void material_table_alloc() {}
void pst_init() {}
void eval_init() {}
void eval_read_options() {}

// ---- transposition table (src/search/tt.cpp) ----
void tt_alloc() {}
void tt_free() {}
void tt_clear() {}
double tt_used_count() { return 0.0; }
double tt_capacity() { return 0.0; }

// ---- search (src/search) ----
void search_start() {}
void search_iterate(int) {}
SearchState search_state[MaxThreads];
RootInfo root_info[MaxThreads];
RootLine root_lines[MaxThreads][MaxLines];
MoveList root_move_list;

}  // namespace veskar
