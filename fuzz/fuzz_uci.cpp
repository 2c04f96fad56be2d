// Whole command sequences: the input is what a controlling program writes on the
// engine's standard input, run against a fresh engine until the end of input. Lines that
// arrive while a search runs are read by the search's own input check, as in the real
// program; "quit" and the end of input end the input, and so do the designed fatal
// answers (a bad FEN, a go keyword without its number).
#include "fuzz_engine.h"

using namespace veskar;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::engine_fresh();
    fuzz::allow_fatal(fuzz::FatalFen | fuzz::FatalGo);
    fuzz::feed_stdin(data, size);
    fuzz::run_command_stream();
    fuzz::allow_fatal(0);
    return 0;
}
