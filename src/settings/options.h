// The option table: every setting of the engine, held here as text with its name, type,
// default and range. The engine reads an option through its OptionId, typed (text, int,
// bounded spin, bool), when it needs it; names are looked up only where a name arrives as
// text (a "setoption" line). The table knows nothing of the protocol that sets and lists
// them.
//
// Each option is one row of settings/option_list.h, which gives its OptionId, its entry
// here and its on-change hook: the consumer to tell when a value is stored from outside
// (a reader that copies weights into the evaluation, the book that reopens, the table
// that is sized again). The driver registers the hooks the list names at start-up and
// runs the named option's hook after every value it stores from outside
// (option_run_hook), also when the value is the one already held. A refused value or an
// unknown name runs nothing. Options read where they are used (at every go, at the start
// of every search) need no hook. A new option is therefore its row in the list, and its
// hook function in the driver when a consumer must hear of it.
#pragma once

namespace veskar {

// One identifier per entry, in the table's order (the order of the answer to "uci").
enum class OptionId : int {
#define VESKAR_OPTION(id, name, listed, default_text, type_text, minimum, maximum, choices, hook) id,
#include "settings/option_list.h"
#undef VESKAR_OPTION
    Count
};

// What runs when an option is set from outside; nullptr for none.
using OptionHook = void (*)();

// The list's third column, the entry's declared: whether the answer to "uci" shows the option.
constexpr bool Listed = true;
constexpr bool Hidden = false;

struct Option {
    OptionId id;               // its own identifier; OptionId::Count ends the table
    const char* name;          // nullptr ends the table
    bool declared;             // shown in the answer to "uci"
    const char* default_text;
    const char* type_text;     // "spin", "check", "combo", "string" or "button" (no value)
    int minimum;               // a spin's range; 0 for the other types
    int maximum;
    const char* choices;       // a combo's "var A var B ..", "" for the other types
    char* value_text;          // current value, a heap copy owned by the entry
    OptionHook hook;           // what setoption runs after storing a value; nullptr for none
    // What follows the default in the option's "uci" line: "min A max B" for a spin (made
    // from the numbers by options_init), the choices for a combo, "" for the others.
    const char* extra_text;
};

bool string_equal_nocase(const char* a, const char* b);
Option* option_find(const char* name);
const Option& option_entry(OptionId id);

const char* option_get(OptionId id);
// The decimal reading of the text, saturated at the ends of int.
int option_get_int(OptionId id);
// A spin option's value bounded by its advertised minimum and maximum, for consumers
// whose arithmetic holds only for that range (evaluation weights, piece values, pruning
// margins and reductions). A value from outside is already in range (option_set_checked
// stores the nearest end); this also bounds what the engine's own settings stored.
int option_get_spin(OptionId id);
// "true", "yes" or "1" in any case; any other text is false.
bool option_get_bool(OptionId id);

// Stores the text as the option's value, unchecked: the engine's own settings (the
// defaults, tools, tests). False for an unknown name.
bool option_set(const char* name, const char* value);

// The outcome of a value that comes from outside (a GUI's setoption).
enum class OptionStatus {
    Stored,         // the option holds the new value
    OutOfRange,     // a spin integer beyond its range: the option holds the nearest end
    UnknownName,    // no option of that name: nothing changed
    NotAnInteger,   // a spin value that is no integer: the old value stays
    NotAChoice,     // a combo value that is none of its choices: the old value stays
    NotABoolean,    // a check value that is neither true nor false: the old value stays
};
// Stores a value from outside when its form suits the option's type: a spin takes an
// integer of any size (blanks, an optional sign, digits, blanks), and one beyond its
// advertised range is stored as the nearest end of it, so that what the option holds is
// what its consumers use; a combo takes one of its choices in any case, a check "true",
// "false", "yes", "no", "1" or "0" in any case, a string any text, tabs included.
OptionStatus option_set_checked(const char* name, const char* value);
// Blanks, an optional sign, at least one digit, blanks, and nothing else.
bool option_text_is_integer(const char* text);
// One of the combo's choices ("var A var B ..."), compared in any case.
bool option_text_is_choice(const Option& option, const char* text);

// A spin holds an integer of its range.
bool option_is_spin(const Option& option);
// A button holds no value: setting it only runs its hook.
bool option_is_button(const Option& option);

// Makes `hook` the option's one on-change hook (nullptr removes it).
void option_on_change(OptionId id, OptionHook hook);
OptionHook option_hook(OptionId id);
// Runs the option's hook, if it has one. The setting routines never run hooks themselves:
// start-up, tools and tests set values and call the readers they want.
void option_run_hook(OptionId id);

void options_init();
// The table in its listing order, ended by an entry whose name is nullptr.
const Option* options_all();

}  // namespace veskar
