// veskar-perft: counts the legal move sequences of a position to a depth.
//
//   veskar-perft DEPTH FEN...                each root move with its count (in the
//                                            order of the legal list), then the total,
//                                            the time and the speed
//   veskar-perft --suite FILE [--depth D] [--sparse]
//                                            every position of a suite file to each
//                                            listed depth (at most D); exit status 1
//                                            if any count differs; with --sparse a line
//                                            may list only some depths (";D5 n")
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/make_move.h"
#include "board/move.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "movegen/movegen.h"
#include "movegen/perft.h"
#include "platform/platform.h"

namespace {

using namespace veskar;

// Greatest depth parse_depth accepts, and also the cap a suite run uses when no --depth is given.
constexpr int MaxPerftDepth = 32;

constexpr const char* Usage =
    "usage: veskar-perft DEPTH FEN...            every legal move's count, then the total\n"
    "       veskar-perft --suite FILE [--depth D] [--sparse]\n"
    "                                            every position of an EPD suite to its depths\n"
    "                                            (--sparse: a line may list only some depths)\n"
    "       veskar-perft --help\n";

// A wrong command line: the usage on standard error, status 2.
int usage_error() {
    std::fputs(Usage, stderr);
    return 2;
}

bool asks_for_help(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

// Accepts only a whole decimal number from 0 to MaxPerftDepth. The end pointer rejects empty text
// and trailing characters such as "5x", and a number too large for long comes back from strtol
// clamped, so the range test refuses it. On failure depth is left untouched.
bool parse_depth(const char* text, int& depth) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > MaxPerftDepth) return false;
    depth = static_cast<int>(value);
    return true;
}

// Gives 0 when the clock shows no elapsed time, which avoids a division by zero on very short
// runs.
std::uint64_t nodes_per_second(std::uint64_t nodes, double seconds) {
    return seconds > 0.0 ? static_cast<std::uint64_t>(static_cast<double>(nodes) / seconds) : 0;
}

int run_divide(int depth, const std::string& fen) {
    static Board board;
    send_setup_warnings(board_from_fen(board, fen.c_str()));
    const double start = now_real();
    MoveList list;
    gen_legal_moves(list, board);
    std::uint64_t total = 0;
    for (int n = 0; n < list.size; ++n) {
        const int m = list.move[n];
        // At depth 1 each legal move is itself one leaf, so it counts 1 without being played. At
        // depth 3 the move is played and perft counts the remaining 2 plies.
        std::uint64_t count = 1;
        if (depth > 1) {
            UndoRecord undo;
            make_move(board, m, undo);
            count = perft(board, depth - 1);
            // Takes the move back with the same undo record, because the next move in the list was
            // generated for the root position.
            unmake_move(board, m, undo);
        }
        total += count;
        char text[8];
        move_to_string(m, text, sizeof text);
        if (depth > 0) std::printf("%s: %" PRIu64 "\n", text, count);
    }
    // At depth 0 the loop has still added 1 per root move without printing it. The only sequence
    // of length 0 is the empty one, so the sum is replaced by 1.
    if (depth == 0) total = 1;
    const double seconds = now_real() - start;
    std::printf("\nNodes searched: %" PRIu64 "\n", total);
    std::printf("Time: %.0f ms\n", seconds * 1000.0);
    std::printf("Nodes/second: %" PRIu64 "\n", nodes_per_second(total, seconds));
    return 0;
}

// Returns 2 when the file cannot be opened, 1 when a count differs or no position was read, and 0
// otherwise.
int run_suite(const char* path, int depth_cap, bool sparse) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "veskar-perft: cannot open %s\n", path);
        return 2;
    }
    static Board board;
    static char line[4096];
    int positions = 0;
    int failures = 0;
    std::uint64_t all_nodes = 0;
    const double start = now_real();
    while (std::fgets(line, sizeof line, file) != nullptr) {
        PerftSuiteEntry entry;
        // Lines the parser turns down are skipped and do not count as positions.
        if (!perft_parse_suite_line(line, entry, sparse)) continue;
        ++positions;
        // The smaller of the entry's depths and the cap: an entry going to depth 6 under --depth 4
        // stops at 4.
        const int deepest = entry.depth_count < depth_cap ? entry.depth_count : depth_cap;
        const double position_start = now_real();
        bool ok = true;
        std::uint64_t nodes = 0;
        std::string detail;
        for (int depth = 1; depth <= deepest; ++depth) {
            if (!entry.listed[depth]) continue;
            // The board is set up afresh from the FEN for each depth, so no count depends on the
            // search before it.
            send_setup_warnings(board_from_fen(board, entry.fen));
            nodes = perft(board, depth);
            all_nodes += nodes;
            // A mismatch does not end the position: deeper depths still run, and detail gathers
            // one note for each depth that differs.
            if (nodes != entry.expected[depth]) {
                ok = false;
                char buffer[128];
                std::snprintf(buffer, sizeof buffer, " D%d expected %" PRIu64 " got %" PRIu64, depth,
                              entry.expected[depth], nodes);
                detail += buffer;
            }
        }
        if (!ok) ++failures;
        // The node count shown is that of the last depth searched, while the time covers all
        // depths of the position.
        std::printf("%3d %s depth %d nodes %" PRIu64 " %.0f ms  %s%s\n", positions, ok ? "ok  " : "FAIL", deepest,
                    nodes, (now_real() - position_start) * 1000.0, entry.fen, detail.c_str());
    }
    std::fclose(file);
    const double seconds = now_real() - start;
    std::printf("\nPositions: %d, failed: %d\n", positions, failures);
    std::printf("Nodes searched: %" PRIu64 "\n", all_nodes);
    std::printf("Time: %.0f ms\n", seconds * 1000.0);
    std::printf("Nodes/second: %" PRIu64 "\n", nodes_per_second(all_nodes, seconds));
    // Requiring at least one position keeps an empty or wrongly chosen file from passing as a
    // success.
    return failures == 0 && positions > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && asks_for_help(argv[1])) {
        std::fputs(Usage, stdout);
        return 0;
    }
    veskar::start_up_init();
    if (argc >= 3 && std::strcmp(argv[1], "--suite") == 0) {
        int depth_cap = MaxPerftDepth;
        bool sparse = false;
        for (int n = 3; n < argc; ++n) {
            if (std::strcmp(argv[n], "--sparse") == 0) {
                sparse = true;
            } else if (std::strcmp(argv[n], "--depth") == 0 && n + 1 < argc && parse_depth(argv[n + 1], depth_cap)) {
                // Steps over the depth value just read. A missing or invalid value fails the
                // condition above and ends in the usage error.
                ++n;
            } else {
                return usage_error();
            }
        }
        return run_suite(argv[2], depth_cap, sparse);
    }
    int depth = 0;
    if (argc < 3 || !parse_depth(argv[1], depth)) return usage_error();
    // A FEN given without quotes arrives as several arguments, so they are joined again with
    // single blanks. A quoted FEN is already whole in argv[2], and the loop adds nothing.
    std::string fen = argv[2];
    for (int n = 3; n < argc; ++n) {
        fen += ' ';
        fen += argv[n];
    }
    return run_divide(depth, fen);
}
