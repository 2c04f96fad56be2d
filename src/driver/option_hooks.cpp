// The option hooks. The evaluation readers and the book work at any time; what needs the
// engine made by the deferred initialisation (the transposition table, the threads, the
// evaluation's caches) waits for it: before it, a hook of theirs does nothing, and the
// initialisation itself sizes them from the values stored meanwhile.
#include "driver/option_hooks.h"

#include <string>

#include "board/castle.h"
#include "book/book.h"
#include "driver/uci.h"
#include "eval/evaluate.h"
#include "eval/pst.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/state.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

namespace {

// Material and pawn entries and the kept scores hold terms computed under the weights of
// their day: a weight set anew empties them, so that it counts from the next search. A
// value equal to the old one empties them too, which costs only the work of refilling.
void evaluation_changed() {
    if (uci_state.initialised) search_caches_clear();
}

void on_material_weight() {
    material_read_options();
    evaluation_changed();
}

void on_evaluation_weight() {
    eval_read_options();
    evaluation_changed();
}

void on_piece_square_weight() {
    pst_init();   // rebuilds the tables under the new weight
    evaluation_changed();
}

// "King Safety" scales both the king-safety term and the king's piece-square table.
void on_king_safety_weight() {
    eval_read_options();
    pst_init();
    evaluation_changed();
}

// "Pawn Structure" scales both the pawn term and the pawns' piece-square table.
void on_pawn_structure_weight() {
    pawn_read_options();
    pst_init();
    evaluation_changed();
}

// A new OwnBook or BookFile, even the same value: reopen, and a file that fails is told anew.
void on_book() { book_reopen(true); }

// A size from setoption is in range (4 .. 1024: one beyond it is stored as the nearest
// end). One below the minimum that the engine's own settings stored keeps the table.
void on_hash() {
    if (uci_state.initialised && tt_size_accepted(option_get_int(OptionId::Hash))) {
        tt_free();
        tt_alloc();
    }
}

// A new thread count takes effect for the next search, up or down: the workers and the
// per-thread tables are made again for it.
void on_threads() {
    if (!uci_state.initialised || threads_count_wanted(option_get_int(OptionId::Threads)) == thread_count) return;
    threads_exit();
    threads_count_init(option_get_int(OptionId::Threads));
    search_caches_alloc();
    search_reset();
    threads_create();
}

// A new SyzygyPath loads its tables at once (so that a following isready finds them
// ready), replacing those loaded before; "<empty>" drops them. The user is told what was
// found and what was passed over. A build without tablebase support says so in one line
// (and nothing for "<empty>", which a GUI may send at every start).
void on_syzygy_path() {
    const TablebaseLoad load = tablebase_load(option_get(OptionId::SyzygyPath));
    for (const std::string& problem : load.problems) send_line("info string %s", problem.c_str());
    if (load.dropped || load.unsupported) return;
    if (load.largest == 0) {
        send_line("info string Syzygy tables: none found");
    } else {
        send_line("info string Syzygy tables: %d found (%d WDL, %d DTZ files), up to %d men",
                  load.wdl_files + load.dtz_files, load.wdl_files, load.dtz_files, load.largest);
    }
}

void on_clear_hash() { forget_searches(); }

// A GUI sets UCI_Chess960 before it sends the position; a go without one searches the
// board as it stands, written in the mode now set where its castling rights allow.
void on_chess960() { castle_mode_set(root_board, option_get_bool(OptionId::UCIChess960)); }

struct HookEntry {
    OptionId option;
    OptionHook hook;
};

// One line per option with a consumer to tell. The piece values (PO .. BPE) have none:
// the material evaluation reads them once per process, at its first use
// (piece_values_read), and a later value is stored and listed but never read.
constexpr HookEntry hook_table[] = {
    {OptionId::Hash, on_hash},
    {OptionId::Threads, on_threads},
    {OptionId::OwnBook, on_book},
    {OptionId::BookFile, on_book},
    {OptionId::Material, on_material_weight},
    {OptionId::ExchangeBonus, on_material_weight},
    {OptionId::KingPawnEndgameBonus, on_material_weight},
    {OptionId::RookPawnEndgamePenalty, on_material_weight},
    {OptionId::PawnStructure, on_pawn_structure_weight},
    {OptionId::PieceSquareActivity, on_piece_square_weight},
    {OptionId::KingSafety, on_king_safety_weight},
    {OptionId::PieceActivity, on_evaluation_weight},
    {OptionId::PassedPawns, on_evaluation_weight},
    {OptionId::LazyEval, on_evaluation_weight},
    {OptionId::LazyEvalMargin, on_evaluation_weight},
    {OptionId::LazyEvalMobilityMargin, on_evaluation_weight},
    {OptionId::SyzygyPath, on_syzygy_path},
    {OptionId::UCIChess960, on_chess960},
    {OptionId::ClearHash, on_clear_hash},
};

}  // namespace

void option_hooks_register() {
    for (const HookEntry& entry : hook_table) option_on_change(entry.option, entry.hook);
}

void option_readers_run() {
    book_reopen();
    pawn_read_options();
    material_read_options();
    pst_init();
    eval_read_options();
}

}  // namespace veskar
