// Which consumer hears of which option: the on-change hooks the driver registers with the
// option table at start-up, and the readers the deferred initialisation runs once. An
// option set by "setoption" reaches its consumers only through its hook (see
// settings/options.h); the options read where they are used (at every go, at the start
// of every search) have none.
#pragma once

namespace veskar {

// Registers every option's hook; start-up calls it once.
void option_hooks_register();
// Every option reader once, in one order: the book, then the evaluation's weights and
// piece-square tables. The deferred initialisation runs it; so may a tool.
void option_readers_run();

}  // namespace veskar
