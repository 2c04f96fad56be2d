// Go lines into parse_go, once with White and once with Black to move. No line ends the
// program; every line gives limits with finite, non-negative times and a depth limit of
// at least one ply.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/go.h"
#include "driver/uci.h"
#include "fuzz_engine.h"

using namespace veskar;

namespace {

constexpr std::size_t LineLimit = CommandBufferSize - 1;
const char* const BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

void fail(const std::string& line, const char* what) {
    std::fprintf(stderr, "parse_go(\"%s\"): %s\n", line.c_str(), what);
    std::abort();
}

void parse_and_check(const std::string& line) {
    // Nothing a go line holds ends the program: a keyword without its number is ignored.
    try {
        parse_go(line.c_str());
    } catch (const fuzz::FatalExit&) {
        fail(line, "a fatal exit");
    }
    const SearchLimits& l = search_limits;
    if (l.time_limited) {
        if (!std::isfinite(l.time_normal) || !std::isfinite(l.time_max) || l.time_normal < 0 || l.time_max < 0)
            fail(line, "time budget not finite and non-negative");
    } else if (l.time_normal != 0 || l.time_max != 0) {
        fail(line, "times set without a time limit");
    }
    if (!l.depth_limited && l.depth_limit != 0) fail(line, "depth set without a depth limit");
    if (l.depth_limited && l.depth_limit < 1) fail(line, "a depth limit below one ply");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line = "go " + fuzz::first_line(data, size, LineLimit - 3);
    board_from_fen(root_board, StartFen);
    parse_and_check(line);
    board_from_fen(root_board, BlackToMove);
    parse_and_check(line);
    return 0;
}
