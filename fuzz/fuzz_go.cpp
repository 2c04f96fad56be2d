// Go lines into parse_go, once with White and once with Black to move. A line either
// ends with the missing-argument message, exactly when a keyword that takes a number
// has no token left to take, or gives limits with finite, non-negative times.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "driver/go.h"
#include "driver/uci.h"
#include "fuzz_engine.h"

using namespace veskar;

namespace {

constexpr std::size_t LineLimit = CommandBufferSize - 1;
const char* const BlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

// The keywords that consume the following token, whatever it is.
bool takes_argument(const std::string& word) {
    static const char* const keywords[] = {"binc", "btime", "depth", "mate", "movestogo",
                                           "movetime", "nodes", "winc", "wtime"};
    for (const char* k : keywords)
        if (word == k) return true;
    return false;
}

// Whether the line runs out of tokens under a keyword, read independently of parse_go:
// tokens are separated by runs of blanks only (a tab is part of a token).
bool argument_missing(const std::string& line) {
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ' ') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token.push_back(c);
        }
    }
    if (!token.empty()) tokens.push_back(token);
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (!takes_argument(tokens[i])) continue;
        if (i + 1 >= tokens.size()) return true;
        ++i;
    }
    return false;
}

void fail(const std::string& line, const char* what) {
    std::fprintf(stderr, "parse_go(\"%s\"): %s\n", line.c_str(), what);
    std::abort();
}

void parse_and_check(const std::string& line) {
    const bool missing = argument_missing(line);
    fuzz::allow_fatal(fuzz::FatalGo);
    try {
        parse_go(line.c_str());
    } catch (const fuzz::FatalExit&) {
        if (!missing) fail(line, "missing argument reported, but every keyword has one");
        return;
    }
    fuzz::allow_fatal(0);
    if (missing) fail(line, "a keyword ends the line, but no fatal exit");
    const SearchLimits& l = search_limits;
    if (l.time_limited) {
        if (!std::isfinite(l.time_normal) || !std::isfinite(l.time_max) || l.time_normal < 0 || l.time_max < 0)
            fail(line, "time budget not finite and non-negative");
    } else if (l.time_normal != 0 || l.time_max != 0) {
        fail(line, "times set without a time limit");
    }
    if (!l.depth_limited && l.depth_limit != 0) fail(line, "depth set without a depth limit");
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
