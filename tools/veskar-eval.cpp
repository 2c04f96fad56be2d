// veskar-eval: the static evaluation of FEN lines, with the terms it is made of, so that
// the effect of each evaluation option can be seen.
//
//   veskar-eval                 read lines on standard input: "setoption name N value V"
//                               sets an option (as the engine does), any other line is a FEN
//   veskar-eval --bench FILE    evaluations per second over the FEN lines (or EPD lines)
//                               of FILE, with warm and with cold material and pawn tables
//                               (every call evaluates: no score is kept between calls)
//   veskar-eval --help
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "eval/breakdown.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pst.h"
#include "platform/platform.h"
#include "settings/options.h"

using namespace veskar;

namespace {

constexpr const char* Usage =
    "usage: veskar-eval                read lines on standard input: \"setoption name N value V\"\n"
    "                                  sets an option, any other line is a FEN, answered by its\n"
    "                                  static evaluation and the terms it is made of\n"
    "       veskar-eval --bench FILE   evaluations per second over the positions of FILE\n"
    "       veskar-eval --help\n";

// The tool's own evaluation caches, as one search thread has them.
EvalCaches caches;

// The evaluation's share of the engine's one-time initialisation, for one thread.
void evaluation_init() {
    pawn_init();
    material_read_options();
    eval_caches_alloc(caches);
    pst_init();
    eval_init();
}

// "setoption name N value V", parsed like the engine's command: the name runs up to the
// blank before "value ", the value to the end of the line.
void set_option(char* line) {
    char* name = std::strstr(line, "name ");
    char* value = std::strstr(line, "value ");
    if (name != nullptr && value != nullptr && name < value) {
        value[-1] = '\0';
        option_set(name + 5, value + 6);
    }
    pawn_read_options();
    material_read_options();
    pst_init();
    eval_read_options();
    // Cached entries would keep the old weights; a tuning tool shows the new ones at once.
    eval_caches_clear(caches);
}

void print_evaluation(const char* fen) {
    static Board board;
    send_setup_warnings(board_from_fen(board, fen));
    EvalBreakdown b;
    const int score = evaluate_detailed(board, INT_MIN, INT_MAX, caches, b, king_zone_reach);
    std::printf("%d material %d %d pst %d %d pawns %d %d tempo %d %d patterns %d %d"
                " king_safety %d %d (shelter %d %d attack %d %d)"
                " passers %d %d / %d %d activity %d %d / %d %d"
                " total %d %d phase %d scale %d %d (material %d %d)%s\n",
                score, b.material.opening, b.material.endgame, b.piece_square.opening, b.piece_square.endgame,
                b.pawns.opening, b.pawns.endgame, b.tempo.opening, b.tempo.endgame, b.patterns.opening,
                b.patterns.endgame, -(b.king[White].shelter + b.king[White].attack),
                -(b.king[Black].shelter + b.king[Black].attack), b.king[White].shelter, b.king[Black].shelter,
                b.king[White].attack, b.king[Black].attack, b.passers[White].opening, b.passers[White].endgame,
                b.passers[Black].opening, b.passers[Black].endgame, b.activity[White].opening,
                b.activity[White].endgame, b.activity[Black].opening, b.activity[Black].endgame, b.opening,
                b.endgame, b.phase, b.scale[White], b.scale[Black], b.material_scale[White],
                b.material_scale[Black], b.exit == ExitDrawn ? " drawn" : "");
}

void strip_line_end(char* line) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

int run_lines() {
    static char line[65536];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        strip_line_end(line);
        if (line[0] == '\0') continue;
        if (std::strncmp(line, "setoption ", 10) == 0) set_option(line);
        else print_evaluation(line);
    }
    return 0;
}

// Positions of a FEN or EPD file: the text before any ';', comment lines skipped.
std::vector<Board> read_positions(const char* path) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        std::fprintf(stdout, "cannot open %s\n", path);
        return {};
    }
    std::vector<Board> boards;
    static char line[65536];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        strip_line_end(line);
        if (char* cut = std::strchr(line, ';')) *cut = '\0';
        if (line[0] == '\0' || line[0] == '#') continue;
        boards.emplace_back();
        send_setup_warnings(board_from_fen(boards.back(), line));
    }
    std::fclose(file);
    return boards;
}

int run_bench(const char* path) {
    std::vector<Board> boards = read_positions(path);
    if (boards.empty()) return 1;
    const int rounds = 2000;
    long long checksum = 0;

    for (int cold = 0; cold <= 1; ++cold) {
        eval_caches_clear(caches);
        const double start = now_real();
        long long evaluations = 0;
        for (int round = 0; round < rounds; ++round) {
            for (Board& board : boards) {
                // Every call evaluates: the kept score of the position is dropped.
                caches.scores.entries[static_cast<std::uint32_t>(board.key) & static_cast<std::uint32_t>(caches.scores.mask)].known = 0;
                if (cold != 0) {
                    // Force every table miss for this position.
                    caches.material.entries[static_cast<std::uint32_t>(board.material_key) &
                                            static_cast<std::uint32_t>(caches.material.mask)].lock = 0;
                    caches.pawns.entries[static_cast<std::uint32_t>(board.pawn_key) &
                                         static_cast<std::uint32_t>(caches.pawns.mask)].lock = 0;
                    for (int colour = White; colour <= Black; ++colour) shelter_slot(board, colour, caches.shelters).tag = 0;
                }
                checksum += evaluate(board, INT_MIN, INT_MAX, caches);
                ++evaluations;
            }
        }
        const double seconds = now_real() - start;
        std::printf("%s tables: %lld evaluations in %.3f s, %.0f evaluations/second\n", cold ? "cold" : "warm",
                    evaluations, seconds, seconds > 0 ? static_cast<double>(evaluations) / seconds : 0.0);
    }
    std::printf("positions: %zu, checksum %lld\n", boards.size(), checksum);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // One line per FEN, delivered as soon as it is written (the reader may be a pipe).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    const bool bench = argc == 3 && std::strcmp(argv[1], "--bench") == 0;
    if (argc != 1 && !bench) {
        std::fputs(Usage, stderr);
        return 2;
    }
    start_up_init();
    evaluation_init();
    if (bench) return run_bench(argv[2]);
    return run_lines();
}
