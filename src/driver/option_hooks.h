// Which consumer hears of which option: the on-change hooks that the option list names
// (settings/option_list.h), registered with the option table at start-up, and the readers
// the deferred initialisation runs once. An option set by "setoption" reaches its
// consumers only through its hook; the options read where they are used (at every go, at
// the start of every search) have none. Beside them, the two option commands.
#pragma once

namespace veskar {

// Registers every option's hook; start-up calls it once.
void option_hooks_register();
// Every option reader once, in one order: the book, then the evaluation's weights and
// piece-square tables. The deferred initialisation runs it; so may a tool.
void option_readers_run();

// "setoption name <name> [value <value>]", its blanks normalised (normalise_blanks): stores
// the value when its form suits the option, else tells why not, then runs the option's
// hook; a button named without a value is pressed. The command loop defers the line while
// a search runs.
void command_setoption(char* line);
// The listed options, one "option name .." line each, with their current values.
void options_print_uci();

}  // namespace veskar
