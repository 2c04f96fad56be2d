// The UCI command loop: line input, the command dispatch, the deferred initialisation
// and the single output routine. Commands also arrive from inside a running search
// (through uci_poll), which is why several of them first ask whether the engine is busy.
#include "driver/uci.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>
#include <cerrno>

#include "board/make_move.h"
#include "board/move.h"
#include "driver/go.h"
#include "driver/line_input.h"
#include "driver/option_hooks.h"
#include "driver/report.h"
#include "eval/king_safety.h"
#include "movegen/movegen.h"
#include "platform/platform.h"
#include "search/search.h"
#include "search/history.h"
#include "search/state.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
UciState uci_state;

namespace {

constexpr int SendBufferSize = 4096;

// The command loop's two ways out with status 0: "quit" and the end of input.
[[noreturn]] void leave_program(int status) {
#ifdef VESKAR_FUZZ
    fuzz_exit(status);
#else
    std::exit(status);
#endif
}

// Long enough for a searching worker to reach its next stop check, even in a slow build.
constexpr int QuitWaitMilliseconds = 1000;

// "quit", or an output nobody reads: the workers are told to leave (a searching one
// stops first) and waited for, a moment at most, then the process ends.
[[noreturn]] void end_engine() {
    for (int t = 1; t < thread_count; t++) search_threads[t].control.stop.store(true, std::memory_order_relaxed);
    threads_leave(QuitWaitMilliseconds);
    leave_program(0);
}

bool starts_with(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// The whole line is the one word (a command without arguments).
bool line_is(const char* line, const char* word) { return std::strcmp(line, word) == 0; }

// What separates the words of a command.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A command that changes the position, the options or the game waits while the engine is
// busy, so that none is lost and none changes what the running search sees.
bool deferred_while_busy(const char* line) {
    if (!uci_busy()) return false;
    if (uci_state.deferred.size() < MaxDeferredCommands) {
        uci_state.deferred.emplace_back(line);
    } else {
        send_line("info string too many commands during one search: ignored %s", line);
    }
    return true;
}

void run_deferred_commands() {
    std::vector<std::string> waiting;
    waiting.swap(uci_state.deferred);
    for (std::string& line : waiting) uci_execute(line.data());
}

// The result of a search goes out, then what waited for it.
void finish_search() {
    report_best_move(uci_state.played);
    run_deferred_commands();
}

void command_go(const char* line) {
    if (uci_busy()) return;
    uci_lazy_init();
    // After a rejected set-up there is no position to search until a valid one comes,
    // and so no move: "(none)", as for a finished game.
    if (uci_state.no_position) {
        send_line("bestmove (none)");
        return;
    }
    parse_go(line);
    uci_state.searching = true;
    uci_state.hold_bestmove = search_limits.infinite;
    uci_state.bestmove_pending = false;
    uci_state.played = search_start();
    for (int i = 0; i < thread_count; ++i) update_thread_stats(i);
    uci_state.searching = false;
    uci_state.bestmove_pending = uci_state.hold_bestmove;
    if (!uci_state.hold_bestmove) finish_search();
}

void command_isready() {
    if (!uci_busy()) uci_lazy_init();
    send_line("readyok");
}

// A held result (infinite or ponder search that ended on its own) is released by
// "stop" and "ponderhit" alike.
void release_pending_bestmove() {
    uci_state.bestmove_pending = false;
    finish_search();
}

void command_ponderhit() {
    if (uci_state.searching) {
        search_limits.infinite = false;
        uci_state.hold_bestmove = false;
    } else if (uci_state.bestmove_pending) {
        release_pending_bestmove();
    }
}

// Plays the moves after "moves " on root_board. A move is played only when its code is
// in the legal list of the current position; the first one that is not ends the list,
// so no text a controlling program sends can corrupt the board.
void play_move_list(const char* text) {
    const char* cursor = text;
    while (*cursor == ' ') ++cursor;
    while (*cursor != '\0') {
        char move_text[MoveTextSize] = {};
        int length = 0;
        while (length < 4 && cursor[length] != '\0') {
            move_text[length] = cursor[length];
            ++length;
        }
        if (length == 4 && cursor[4] != ' ' && cursor[4] != '\0') {
            move_text[4] = cursor[4];
            length = 5;
        }
        cursor += length;

        MoveList legal;
        gen_legal_moves(legal, root_board);
        const Move m = move_from_string(move_text, root_board);
        if (m == NoMove || !movelist_contains(legal, m)) return;
        UndoRecord undo;
        make_move(root_board, m, undo);

        while (*cursor == ' ') ++cursor;
    }
}

void command_position(char* line) {
    if (deferred_while_busy(line)) return;
    uci_lazy_init();
    char* fen = std::strstr(line, "fen ");
    char* moves = std::strstr(line, "moves ");
    if (fen != nullptr && moves != nullptr) moves[-1] = '\0';
    const bool chess960 = option_get_bool(OptionId::UCIChess960);
    const FenResult result = board_parse_fen(root_board, fen != nullptr ? fen + 4 : StartFen, chess960);
    uci_state.no_position = !result.accepted;
    if (!result.accepted) {
        // A wrong set-up is the user's to mend, not a reason to end: the interface shows
        // the reason, and the engine waits for a position it can take. The board record
        // holds the start position meanwhile, so that nothing ever reads a half-made one.
        send_line("info string %s", result.reason);
#ifndef VESKAR_FUZZ
        std::fprintf(stderr, "%s\n", result.reason);
#endif
        board_from_fen(root_board, StartFen, chess960);
        return;
    }
    send_setup_warnings(result.odd_passes);
    if (moves != nullptr) play_move_list(moves + 6);
}

[[noreturn]] void command_quit() { end_engine(); }

void command_stop() {
    if (uci_state.searching) {
        for (int i = 0; i < thread_count; ++i) search_threads[i].control.stop.store(true, std::memory_order_relaxed);
        uci_state.hold_bestmove = false;
    } else if (uci_state.bestmove_pending) {
        release_pending_bestmove();
    }
}

void command_uci() {
    send_line("id name Veskar 1.1 QX  ");
    send_line("id author Marlund & Cie");
    options_print_uci();
    send_line("uciok");
}

void command_ucinewgame() {
    if (deferred_while_busy("ucinewgame")) return;
    forget_searches();
}

}  // namespace

void forget_searches() {
    if (!uci_state.initialised) return;   // the table is made empty at the first use
    tt_clear();
    for (int thread = 0; thread < thread_count; ++thread) history_clear(search_threads[thread]);
}

void send_line(const char* format, ...) {
    char buffer[SendBufferSize + 1];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(buffer, SendBufferSize, format, arguments);
    va_end(arguments);
    // A longer line (a message naming a long path) is written whole, from a buffer of
    // its size: cut, it would lose its end, which tells what happened.
    std::vector<char> long_line;
    char* text = buffer;
    if (length > SendBufferSize - 1) {
        long_line.resize(static_cast<std::size_t>(length) + 2);
        std::vsnprintf(long_line.data(), long_line.size() - 1, format, again);
        text = long_line.data();
    }
    va_end(again);
    if (length < 0) length = 0;
    // The newline goes out in the same write, so a reader never sees half a line.
    text[length] = '\n';
    const std::size_t size = static_cast<std::size_t>(length) + 1;
    // Nobody reads a closed output (a launcher that ignores SIGPIPE gets an error here
    // instead of the signal): the engine ends as at the end of its input.
    if (std::fwrite(text, 1, size, stdout) != size) end_engine();
}

void send_setup_warnings(int odd_passes) {
    for (int i = 0; i < odd_passes; ++i) send_line("illegal position!");
}

bool read_command_line(char* buffer, int size) {
    switch (command_line_read(buffer, size)) {
        case LineTake::Line: return true;
        case LineTake::TooLong:
            // Never a piece of it: a cut move list would set up another position.
            send_line("info string command line longer than %d characters ignored", size - 1);
            return false;
        case LineTake::End: break;
    }
    leave_program(0);
}

namespace {

// Where the verbatim value of a setoption line begins: after the first word "value" and
// the one blank or tab that follows it; nullptr for any other line.
const char* setoption_value_start(const char* line) {
    while (is_blank(*line)) ++line;
    if (std::strncmp(line, "setoption", 9) != 0 || !is_blank(line[9])) return nullptr;
    for (const char* word = line + 9; (word = std::strstr(word, "value")) != nullptr; ++word) {
        if (is_blank(word[-1]) && is_blank(word[5])) return word + 6;
    }
    return nullptr;
}

}  // namespace

// Blanks and tabs separate the words of a command, however many: each run of them
// becomes one blank, and those at either end go. The value of a setoption is kept as
// sent, tabs and runs of blanks included (a file name may hold either); only blanks and
// tabs at the end of the line go, as they do from every line.
void normalise_blanks(char* line) {
    const char* kept = setoption_value_start(line);   // the verbatim rest
    const char* end = kept != nullptr ? kept : line + std::strlen(line);
    char* out = line;
    bool after_blank = true;   // no blank at the start
    for (const char* in = line; in < end; ++in) {
        const bool blank = is_blank(*in);
        if (!blank) *out++ = *in;
        else if (!after_blank) *out++ = ' ';
        after_blank = blank;
    }
    if (kept != nullptr) {
        std::memmove(out, kept, std::strlen(kept) + 1);
        out += std::strlen(out);
    } else {
        *out = '\0';
    }
    while (out > line && is_blank(out[-1])) *--out = '\0';
}

void uci_execute(char* line) {
    normalise_blanks(line);
    if (starts_with(line, "debug ")) {
        // accepted and ignored
    } else if (line_is(line, "go") || starts_with(line, "go ")) {
        command_go(line);
    } else if (line_is(line, "isready")) {
        command_isready();
    } else if (line_is(line, "ponderhit")) {
        command_ponderhit();
    } else if (starts_with(line, "position ")) {
        command_position(line);
    } else if (line_is(line, "quit")) {
        command_quit();
    } else if (starts_with(line, "setoption ")) {
        if (!deferred_while_busy(line)) command_setoption(line);
    } else if (line_is(line, "stop")) {
        command_stop();
    } else if (line_is(line, "uci")) {
        command_uci();
    } else if (line_is(line, "ucinewgame")) {
        command_ucinewgame();
    }
}

void uci_command() {
    // Local, not static: a command read from inside a running search (uci_poll) gets a
    // buffer of its own while the go line below it is still in use.
    char line[CommandBufferSize];
    if (read_command_line(line, CommandBufferSize)) uci_execute(line);
}

void uci_loop() {
    uci_state = UciState{};
    search_reset();
    send_setup_warnings(board_from_fen(root_board, StartFen));
    for (;;) uci_command();
}

void uci_lazy_init() {
    if (uci_state.initialised) return;
    uci_state.initialised = true;
    threads_count_init(option_get_int(OptionId::Threads));
    tt_alloc();
    search_caches_alloc();   // per-thread material, pawn and score caches, empty
    attacker_weight_init();
    option_readers_run();
    report_lock_init();
    exit_request.store(false, std::memory_order_relaxed);
    threads_set_body(search_iterate);
    threads_create();
}

bool uci_busy() { return uci_state.searching || uci_state.bestmove_pending; }

}  // namespace veskar
