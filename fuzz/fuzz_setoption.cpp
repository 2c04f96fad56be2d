// Setoption lines against a fresh engine, then "isready", a position and a short search,
// so that every option value reaches its consumers: the table sizes and thread count at
// the initialisation, the book, the evaluation weights and piece values, the pruning
// switches and margins, the number of lines. Whatever the values, the engine answers
// "readyok" and the search ends with a "bestmove" line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/uci.h"
#include "eval/material.h"
#include "fuzz_engine.h"
#include "settings/options.h"

using namespace veskar;

namespace {

constexpr std::size_t LineLimit = CommandBufferSize - 1;
constexpr int DepthCeiling = 3;   // keeps one input's search short under the sanitizers

void run(const std::string& text) {
    std::string line = text;
    uci_execute(line.data());
}

void expect_line(const std::string& output, const char* prefix, const char* after) {
    const std::string wanted = prefix;
    if (output.compare(0, wanted.size(), wanted) == 0) return;
    if (output.find("\n" + wanted) != std::string::npos) return;
    std::fprintf(stderr, "no \"%s\" line after %s; output:\n%s\n", prefix, after, output.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::engine_fresh();
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        const std::string value = fuzz::first_line(data + start, end - start, LineLimit - 15);
        run("setoption name " + value);
        start = end + 1;
    }
    // A fixed depth of many plies is a long search by design, not a fault: keep it short.
    if (option_get_int(OptionId::SearchDepth) > DepthCeiling) option_set("Search Depth", "3");

    run("isready");
    expect_line(fuzz::take_output(), "readyok", "isready");
    piece_values_read();
    run("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    run("go depth 2");
    expect_line(fuzz::take_output(), "bestmove ", "go depth 2");
    return 0;
}
