// The options as the driver sees them: their on-change hooks, named by the option list
// (settings/option_list.h), and the two option commands, "setoption" and the listing in
// the answer to "uci". The evaluation readers and the book work at any time; what needs the
// engine made by the deferred initialisation (the transposition table, the threads, the
// evaluation's caches) waits for it: before it, a hook of theirs does nothing, and the
// initialisation itself sizes them from the values stored meanwhile.
#include "driver/option_hooks.h"

#include <cstring>
#include <string>

#include "board/castle.h"
#include "book/book.h"
#include "driver/uci.h"
#include "eval/evaluate.h"
#include "eval/pst.h"
#include "platform/platform.h"
#include "search/control.h"
#include "search/state.h"
#include "search/strength.h"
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

void on_strength_seed() { strength_seed(static_cast<std::uint64_t>(option_get_int(OptionId::StrengthSeed))); }

// The hook of every option, by OptionId: the last column of settings/option_list.h.
constexpr OptionHook hook_table[] = {
#define VESKAR_OPTION(id, name, listed, default_text, type_text, minimum, maximum, choices, hook) hook,
#include "settings/option_list.h"
#undef VESKAR_OPTION
};
static_assert(sizeof hook_table / sizeof hook_table[0] == static_cast<int>(OptionId::Count), "one hook per OptionId");

// A value whose form does not suit the option is not stored; the user is told what
// was sent and which value stays, e.g.
// 'setoption: "abc" is not an integer value for PE; kept 100'.
void send_value_refused(const Option& option, const char* value, OptionStatus status) {
    const char* wanted = status == OptionStatus::NotAnInteger ? "an integer value"
                         : status == OptionStatus::NotAChoice ? "one of the choices"
                                                              : "true or false";
    const char* kept = option_get(option.id);
    while (*kept == ' ') ++kept;   // " 83" is shown as 83
    send_line("info string setoption: \"%s\" is not %s for %s; kept %s", value, wanted, option.name, kept);
}

// A number beyond the option's range is stored as the nearest end of it, and the user is
// told which value is used, e.g.
// 'setoption: "1000" is out of range for UCI_Elo (min 1400 max 2200); using 1400'.
void send_value_bounded(const Option& option, const char* value) {
    send_line("info string setoption: \"%s\" is out of range for %s (min %d max %d); using %s", value, option.name,
              option.minimum, option.maximum, option_get(option.id));
}

// A name the table does not know changes nothing; the user is told, since a misspelt
// name would otherwise look as if it had been taken.
void send_unknown_name(const char* name) {
    if (*name == '\0') send_line("info string setoption: no option name given");
    else send_line("info string setoption: no option named \"%s\"", name);
}

}  // namespace

void option_hooks_register() {
    for (int id = 0; id < static_cast<int>(OptionId::Count); ++id)
        option_on_change(static_cast<OptionId>(id), hook_table[id]);
}

void option_readers_run() {
    book_reopen();
    pawn_read_options();
    material_read_options();
    pst_init();
    eval_read_options();
}

// The value is stored when its form suits the option, and the option's hook then tells
// its consumers. A refused value, an unknown name or a line without both keywords changes
// nothing, so nothing runs. The keywords are whole words (the line's blanks are single
// blanks here, see normalise_blanks); the value is the rest of the line after the blanks
// or tabs that separate it, tabs inside it included.
void command_setoption(char* line) {
    char* name = std::strstr(line, " name ");
    char* value = std::strstr(line, " value ");
    if (name == nullptr || (value != nullptr && name > value)) return;
    // A button has no value: "setoption name Clear Hash" presses it (a value is ignored).
    // Any other option named without a value keeps its own; so does one whose line ends
    // with the word "value" (its blanks after it are gone with the line's end).
    if (value == nullptr) {
        char* button_name = name + 6;
        const std::size_t length = std::strlen(button_name);
        if (length == 5 && std::strcmp(button_name, "value") == 0) button_name[0] = '\0';
        if (length > 5 && std::strcmp(button_name + length - 6, " value") == 0) button_name[length - 6] = '\0';
        const Option* button = option_find(button_name);
        if (button == nullptr) send_unknown_name(button_name);
        else if (option_is_button(*button)) option_run_hook(button->id);
        return;
    }
    *value = '\0';
    // "name value x" shares one blank between the keywords: the name is empty.
    const char* option_name = name + 6 <= value ? name + 6 : value;
    const Option* option = option_find(option_name);
    if (option == nullptr) {
        send_unknown_name(option_name);
        return;
    }
    // Blanks or tabs before the value separate it.
    const char* value_text = value + 7 + std::strspn(value + 7, " \t");
    const OptionStatus status = option_set_checked(option_name, value_text);
    if (status == OptionStatus::OutOfRange) {
        send_value_bounded(*option, value_text);
    } else if (status != OptionStatus::Stored) {
        send_value_refused(*option, value_text, status);
        return;
    }
    option_run_hook(option->id);
}

// One line per declared option, in the table's order: a spin with its range, a combo with
// its choices, the others ending after their default (a button has none).
void options_print_uci() {
    for (const Option* option = options_all(); option->name != nullptr; ++option) {
        if (!option->declared) continue;
        if (option_is_button(*option)) {
            send_line("option name %s type button", option->name);
        } else if (option->extra_text[0] != '\0') {
            send_line("option name %s type %s default %s %s", option->name, option->type_text,
                      option->value_text, option->extra_text);
        } else {
            send_line("option name %s type %s default %s", option->name, option->type_text,
                      option->value_text);
        }
    }
}

}  // namespace veskar
