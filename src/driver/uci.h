// The UCI command loop: reads one line at a time from standard input and executes it.
// It sets up the position to search (search control's root_board), owns the driver flags
// and the deferred initialisation, and send_line, the one routine through which protocol
// lines leave.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "board/board.h"
#include "search/choice.h"
#include "search/control.h"

namespace veskar {

struct UciState {
    bool initialised = false;
    bool searching = false;
    bool hold_bestmove = false;
    bool bestmove_pending = false;
    bool no_position = false;   // the last position command was rejected: go answers "bestmove 0000"
    // "position", "setoption" and "ucinewgame" sent while a search runs or its result is
    // held: run in order once its bestmove is out.
    std::vector<std::string> deferred;
    PlayedLine played{};        // the line the last search chose: what its bestmove answers
};

// A flood of commands during one search is not kept without end.
constexpr std::size_t MaxDeferredCommands = 256;

constexpr int CommandBufferSize = 65536;
extern const char* const StartFen;
// The one command loop's state; the commands uci_poll runs during a search read it too.
extern UciState uci_state;

void send_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// What board_from_fen found odd in a set-up it accepted: one "illegal position!" line per
// set-up pass that saw it.
void send_setup_warnings(int odd_passes);
// The next command line (see line_input.h); the end of input ends the program, status 0.
// False for a line too long to take, which is reported with an info string and dropped.
bool read_command_line(char* buffer, int size);
// Each run of blanks and tabs as one blank, none at either end (a setoption's value kept
// as sent, tabs included, but for those at the line's end): every command reads its
// words the same way whatever separates them.
void normalise_blanks(char* line);
void uci_execute(char* line);   // dispatch one command line (modifiable: parsing cuts it)
void uci_command();             // read one line and execute it
[[noreturn]] void uci_loop();
void uci_lazy_init();
// What a new game and the Clear Hash button do: the transposition table and every
// thread's histories are emptied, so that the next search starts as a fresh engine's.
void forget_searches();
bool uci_busy();

}  // namespace veskar
