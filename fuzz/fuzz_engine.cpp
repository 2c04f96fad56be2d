// See fuzz_engine.h. The engine is built with VESKAR_FUZZ, which routes my_fatal and the
// command loop's exits to fuzz_fatal and fuzz_exit below.
#include "fuzz_engine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/keys.h"
#include "book/book.h"
#include "driver/go.h"
#include "driver/line_input.h"
#include "driver/startup.h"
#include "driver/uci.h"
#include "eval/material.h"
#include "platform/platform.h"
#include "search/state.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

namespace {

bool matches_fen_error(const char* message) {
    static const char prefix[] = "board_from_fen(): bad FEN (pos=";
    if (std::strncmp(message, prefix, sizeof prefix - 1) != 0) return false;
    const char* p = message + sizeof prefix - 1;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    return std::strcmp(p, ")\n") == 0;
}

bool expected_fatal(const char* message, unsigned classes) {
    if (classes & fuzz::FatalFen) {
        if (matches_fen_error(message)) return true;
        static const char illegal[] = "illegal position: ";
        if (std::strncmp(message, illegal, sizeof illegal - 1) == 0) return true;
    }
    return false;
}

unsigned allowed_fatals = 0;

}  // namespace

void fuzz_fatal(const char* message) {
    if (!expected_fatal(message, allowed_fatals)) {
        std::fprintf(stderr, "unexpected fatal exit: %s", message);
        std::abort();
    }
    throw fuzz::FatalExit{message};
}

void fuzz_exit(int status) { throw fuzz::ProgramExit{status}; }

}  // namespace veskar

namespace veskar::fuzz {

namespace {

constexpr int PipeCapacity = 1 << 20;

int stdin_writer = -1;       // write end of the idle pipe on descriptor 0
bool read_piece_values_at_go = false;

void fail(const char* where, const char* what) {
    std::fprintf(stderr, "%s: %s\n", where, what);
    std::abort();
}

// A fresh pipe on descriptor 0. The write end stays open (and empty) unless the caller
// fills and closes it, so the input test of a search sees no input.
int stdin_pipe() {
    int ends[2];
    if (pipe(ends) != 0) fail("stdin_pipe", "pipe");
    fcntl(ends[1], F_SETPIPE_SZ, PipeCapacity);
    if (dup2(ends[0], 0) < 0) fail("stdin_pipe", "dup2");
    close(ends[0]);
    std::clearerr(stdin);
    command_input_reset();   // nothing of the previous input stays buffered
    return ends[1];
}

}  // namespace

void engine_start() {
    static bool started = false;
    if (started) return;
    started = true;

    // The program's own start-up makes both streams unbuffered; so does this one, before
    // either is used.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    stdin_writer = stdin_pipe();
    const int out = memfd_create("veskar-stdout", 0);
    if (out < 0 || dup2(out, 1) < 0) fail("engine_start", "stdout capture");
    close(out);
    std::srand(1);

    start_up_init();
    engine_fresh();
}

void engine_fresh() {
    // A search unwound by an exit may have left workers searching: stop them and let
    // every worker leave, as a new process has none.
    for (int i = 0; i < MaxThreads; ++i) search_threads[i].control.stop.store(true, std::memory_order_relaxed);
    threads_exit();
    exit_request.store(false, std::memory_order_relaxed);

    tt_free();
    tt_init();
    book_close();
    book_init();
    options_init();
    // One search thread unless the input asks for more: fifteen workers started, woken
    // and stopped for every input would spend the fuzzer's time on thread hand-offs.
    option_set("Threads", "1");
    thread_count = 1;
    uci_state = UciState{};
    search_reset();
    allowed_fatals = FatalFen;
    board_from_fen(root_board, StartFen);
    allowed_fatals = 0;
    read_piece_values_at_go = true;
    if (stdin_writer < 0) stdin_writer = stdin_pipe();
    take_output();
}

void allow_fatal(unsigned classes) { allowed_fatals = classes; }

void feed_stdin(const std::uint8_t* data, std::size_t size) {
    if (stdin_writer >= 0) close(stdin_writer);
    const int writer = stdin_pipe();
    size = std::min<std::size_t>(size, PipeCapacity - 1);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(writer, data + done, size - done);
        if (n <= 0) fail("feed_stdin", "write");
        done += static_cast<std::size_t>(n);
    }
    if (size > 0 && data[size - 1] != '\n') {
        if (write(writer, "\n", 1) != 1) fail("feed_stdin", "write");
    }
    close(writer);
    stdin_writer = -1;
}

int run_command_stream() {
    try {
        for (;;) {
            char line[CommandBufferSize];
            if (!read_command_line(line, CommandBufferSize)) continue;
            // The piece values are read once per process, at the first evaluation. A
            // fresh engine's first evaluation comes with its first go (nothing can be
            // busy before it), so that is where they are read for this input.
            if (read_piece_values_at_go && (std::strncmp(line, "go ", 3) == 0 || std::strcmp(line, "go") == 0)) {
                piece_values_read();
                read_piece_values_at_go = false;
            }
            uci_execute(line);
        }
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const FatalExit&) {
        return 1;
    }
}

std::string take_output() {
    std::fflush(stdout);
    std::string text;
    char buffer[65536];
    if (lseek(1, 0, SEEK_SET) < 0) fail("take_output", "lseek");
    for (;;) {
        const ssize_t n = read(1, buffer, sizeof buffer);
        if (n < 0) fail("take_output", "read");
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (ftruncate(1, 0) != 0 || lseek(1, 0, SEEK_SET) < 0) fail("take_output", "truncate");
    return text;
}

void audit_board(const Board& board, const char* where) {
    int man_count = 0;
    int kind_count[12] = {};
    int material[2] = {0, 0};
    int pawn_file[2][16] = {};
    int kings[2] = {0, 0};
    for (int sq = 0; sq < 256; ++sq) {
        const int p = board.square[sq];
        if (!square_on_board(sq)) {
            if (p != Edge || board.list_index[sq] != -1) fail(where, "border square changed");
            continue;
        }
        if (p == Empty) {
            if (board.list_index[sq] != -1) fail(where, "list_index of an empty square");
            continue;
        }
        if (!piece_code_valid(p)) fail(where, "bad piece code on the board");
        const int c = (p & WhiteBit) ? White : Black;
        ++man_count;
        ++kind_count[piece_to_index[p]];
        const int index = board.list_index[sq];
        if (p & (WhitePawnBit | BlackPawnBit)) {
            if (promotion_rank[sq]) fail(where, "pawn on rank 1 or 8");
            material[c] += piece_value[p];
            pawn_file[c][file_index(sq)] |= 1 << (relative_rank_index(sq, c) - 4);
            if (index < 0 || index >= board.pawn_count[c] || board.pawn_list[c][index] != sq)
                fail(where, "pawn list does not point back");
        } else {
            if (p & KingBit) ++kings[c];
            else material[c] += piece_value[p];
            if (index < 0 || index >= board.piece_count[c] || board.piece_list[c][index] != sq)
                fail(where, "piece list does not point back");
        }
    }
    for (int c = White; c <= Black; ++c) {
        if (kings[c] != 1) fail(where, "not exactly one king");
        if (board.pawn_count[c] < 0 || board.pawn_count[c] > 8) fail(where, "pawn count");
        if (board.piece_count[c] < 1 || board.piece_count[c] + board.pawn_count[c] > 16) fail(where, "piece count");
        if (board.piece_list[c][board.piece_count[c]] != 0 || board.pawn_list[c][board.pawn_count[c]] != 0)
            fail(where, "list not terminated");
        if (!(board.square[board.piece_list[c][0]] & KingBit)) fail(where, "king not first");
        if (board.material[c] != material[c]) fail(where, "material");
        for (int f = 0; f < 16; ++f)
            if (board.pawn_file[c][f] != pawn_file[c][f]) fail(where, "pawn_file");
    }
    if (board.man_count != man_count) fail(where, "man_count");
    for (int i = 0; i < 12; ++i)
        if (board.kind_count[i] != kind_count[i]) fail(where, "kind_count");
    if (board.turn != White && board.turn != Black) fail(where, "turn");
    if (board.castle_flags < 0 || board.castle_flags > 15) fail(where, "castle_flags");
    if (board.ep_square != 0 && (!square_on_board(board.ep_square) || board.square[board.ep_square] != Empty))
        fail(where, "ep_square");
    if (board.key != compute_key(board)) fail(where, "key");
    if (board.pawn_key != compute_pawn_key(board)) fail(where, "pawn_key");
    if (board.material_key != compute_material_key(board)) fail(where, "material_key");
    if (board.history_size < 0 || board.history_size > HistoryCapacity) fail(where, "history_size");
    if (board.halfmove_clock < 0 || board.halfmove_clock > board.history_size) fail(where, "halfmove_clock");
    if (!board_is_legal(board)) fail(where, "the side not to move is in check");
}

std::string first_line(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    std::string text;
    for (std::size_t i = 0; i < size && i < limit; ++i) {
        if (data[i] == '\n' || data[i] == '\0') break;
        text.push_back(static_cast<char>(data[i]));
    }
    return text;
}

}  // namespace veskar::fuzz
