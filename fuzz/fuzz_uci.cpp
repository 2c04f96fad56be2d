// Whole command sequences: the input is what a controlling program writes on the
// engine's standard input, run against a fresh engine until the end of input. Lines that
// arrive while a search runs are read by the search's own input check, as in the real
// program; "quit" and the end of input end the input. A bad FEN or a go keyword without
// its number is answered, not fatal.
#include "fuzz_engine.h"

using namespace veskar;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::engine_fresh();
    // Nothing a controlling program writes ends the engine: any fatal exit is a fault.
    fuzz::feed_stdin(data, size);
    fuzz::run_command_stream();
    return 0;
}
