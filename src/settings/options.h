// The option table: every setting of the engine, held here as text with its name, type,
// default and range. Consumers read options by name when they need them and convert the
// text themselves. The table knows nothing of the protocol that sets and lists them.
#pragma once

namespace veskar {

struct Option {
    const char* name;          // nullptr ends the table
    bool declared;             // listed in the answer to "uci"
    const char* default_text;
    const char* type_text;     // "spin", "check", "combo" or "string"
    const char* extra_text;    // "min .. max ..", "var .." or ""
    char* value_text;          // current value, a heap copy owned by the entry
};

bool string_equal_nocase(const char* a, const char* b);
Option* option_find(const char* name);
const char* option_get(const char* name);   // fatal on an unknown name
int option_get_int(const char* name);
// A spin option's value bounded by its advertised minimum and maximum, for consumers
// whose arithmetic holds only for that range (evaluation weights, piece values, pruning
// margins and reductions): a GUI may send any number, and ten digits in a weight would
// overflow every term it scales. The stored text stays as it was sent.
int option_get_spin(const char* name);
bool option_get_bool(const char* name);
bool option_set(const char* name, const char* value);
void options_init();
// The table in its listing order, ended by an entry whose name is nullptr.
const Option* options_all();

}  // namespace veskar
