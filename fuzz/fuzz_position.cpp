// Position command lines with arbitrary move lists, through the command loop's own
// dispatch: whatever follows "position ", the engine goes on (a bad FEN is reported as an
// info string) with a root board whose derived fields all agree with a recount.
#include "board/make_move.h"
#include "driver/uci.h"
#include "fuzz_engine.h"
#include "settings/options.h"

using namespace veskar;

namespace {

constexpr std::size_t LineLimit = CommandBufferSize - 1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    // One engine for the whole run: the position command replaces the root board as a
    // whole, so nothing of an earlier input reaches the next. Threads are kept at one so
    // that no worker idles through millions of inputs.
    option_set("Threads", "1");
    uci_lazy_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line = "position " + fuzz::first_line(data, size, LineLimit - 9);
    // No line ends the engine: a rejected set-up is reported and leaves the start
    // position in the record, an accepted one the position with its moves.
    uci_execute(line.data());
    fuzz::audit_board(root_board, "position");
    fuzz::take_output();
    return 0;
}
