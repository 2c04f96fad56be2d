// veskar-bench: searches a fixed list of positions to a fixed depth with one thread
// and a fixed table size, through the engine's own go path, and prints the total node
// count (the engine's signature: it changes only when search or evaluation behaviour
// changes) and the speed.
//
//   veskar-bench [--syzygy DIR] [depth [hash-megabytes]]     defaults: depth 8, 16 MB; --help
//
// With --syzygy the endgame tables of DIR are probed: the count is then the signature of
// the engine with those tables, the same on every platform.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/go.h"
#include "driver/report.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/state.h"
#include "settings/options.h"

namespace {

// Openings, middlegames, endgames, two mates in one and a position with one legal move.
const char* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkb1r/ppp1pppp/5n2/3p4/2PP4/8/PP2PPPP/RNBQKBNR w KQkq - 1 3",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 8",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2r3k1/pp3ppp/2n1b3/3pP3/3P4/P1r2N2/1P3PPP/R3R1K1 w - - 0 20",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "3r1rk1/p4ppp/1pq1p3/2p5/2P1P3/1P1R1Q2/P4PPP/3R2K1 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "2kr3r/pp1q1ppp/2n1bn2/2b1p3/4P3/2NP1N2/PPPQBPPP/R3K2R w KQ - 0 1",
    "r2q1rk1/ppp2ppp/2n1bn2/2bpp3/4P3/2PP1NP1/PP1N1PBP/R1BQ1RK1 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1",
    "8/8/1k6/8/8/8/2K5/3R4 w - - 0 1",
    "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "7k/8/6KQ/8/8/8/8/8 b - - 0 1",
    "8/8/8/8/8/8/6k1/4K2R w K - 0 1",
    "8/3k4/8/8/3PK3/8/8/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1k6/8/8/8/8/8/8/R3K3 w Q - 0 1",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r1b1k1nr/ppp2ppp/2n5/2bqp3/8/2NP1N2/PPP1BPPP/R1BQK2R b KQkq - 3 7",
};

void execute(const char* command) {
    static char buffer[veskar::CommandBufferSize];
    std::snprintf(buffer, sizeof buffer, "%s", command);
    veskar::uci_execute(buffer);
}

constexpr const char* Usage =
    "usage: veskar-bench [--syzygy DIR] [DEPTH [HASH]]\n"
    "                search the bench positions to DEPTH (1..63, default 8) with a HASH MB\n"
    "                table (4..1024, default 16), one thread, probing the endgame tables of\n"
    "                DIR if given; prints the node count (the signature) and the speed\n"
    "       veskar-bench --help\n";

// A whole decimal number within [low, high].
bool read_number(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < low || number > high) return false;
    value = static_cast<int>(number);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veskar;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const char* tables = nullptr;
    if (argc > 1 && std::strcmp(argv[1], "--syzygy") == 0) {
        if (argc < 3) {
            std::fputs(Usage, stderr);
            return 2;
        }
        tables = argv[2];
        argv += 2;
        argc -= 2;
    }
    int depth = 8;
    int hash = 16;
    if (argc > 3 || (argc > 1 && !read_number(argv[1], 1, MaxDepth, depth)) ||
        (argc > 2 && !read_number(argv[2], 4, 1024, hash))) {
        std::fputs(Usage, stderr);
        return 2;
    }

    start_up_init();
    static char command[CommandBufferSize];
    std::snprintf(command, sizeof command, "setoption name Hash value %d", hash);
    execute(command);
    execute("setoption name Threads value 1");
    if (tables != nullptr) {
        std::snprintf(command, sizeof command, "setoption name SyzygyPath value %s", tables);
        execute(command);
    }
    execute("isready");

    std::int64_t total_nodes = 0;
    double total_time = 0.0;
    char go[64];
    std::snprintf(go, sizeof go, "go depth %d", depth);
    for (const char* fen : bench_positions) {
        execute("ucinewgame");
        std::snprintf(command, sizeof command, "position fen %s", fen);
        execute(command);
        const double start = now_real();
        parse_go(go);
        // The bench reads no commands while it searches: the periodic check never
        // comes due. A depth-limited search ends at its last line, so the node count
        // is the one the engine itself would reach.
        search_threads[0].control.check_countdown = INT_MAX;
        const PlayedLine played = search_start();
        update_thread_stats(0);
        report_best_move(played);
        total_time += now_real() - start;
        total_nodes += search_threads[0].state.stats.nodes;
    }

    std::printf("Nodes searched: %lld\n", static_cast<long long>(total_nodes));
    std::printf("Nodes/second: %.0f\n",
                total_time > 0.0 ? static_cast<double>(total_nodes) / total_time : 0.0);
    return 0;
}
