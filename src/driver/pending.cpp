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

// ---- search (src/search) ----
void search_start() {}
void search_iterate(int) {}

}  // namespace veskar
