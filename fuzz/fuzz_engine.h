// The engine inside a fuzzer. One process runs many inputs, so this module gives the
// fuzz targets what the program itself gets from the operating system: a fresh engine
// state per input, standard input fed from a pipe (so that a running search reads the
// rest of a command sequence exactly as it would from a GUI), standard output captured
// for inspection, and fatal exits and the command loop's exits turned into exceptions
// that end the input instead of the process. A fatal exit whose message is not one of
// the answers the target's input may draw aborts, so libFuzzer reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/board.h"

namespace veskar::fuzz {

// The designed fatal answers to bad input, as a set of flags per target.
enum FatalClass : unsigned {
    FatalFen = 1,      // "board_from_fen(): bad FEN (pos=N)" and "illegal position: <what is wrong>"
};

struct FatalExit {         // my_fatal with an expected message
    std::string message;
};
struct ProgramExit {       // "quit" or the end of input
    int status;
};

// Once per process: start-up tables, the standard streams redirected, stdin an empty
// pipe that never reports input (so a search's input check finds nothing).
void engine_start();

// Back to the state of a program that has just started: no search running, no worker
// threads, every option at its default except "Threads" (1, so that an input that sets
// no thread count searches alone), no table allocated, no book open, the start position. The piece values, read once per process, are re-read at the first go of the
// input (see run_command_stream).
void engine_fresh();

void allow_fatal(unsigned classes);

// Replaces standard input with a pipe holding the given bytes (a newline added when the
// last line lacks one), then the end of input.
void feed_stdin(const std::uint8_t* data, std::size_t size);

// Reads lines from standard input and executes them as the command loop does, until the
// end of input, "quit" or a fatal answer. Returns how it ended: 0 end of input or quit,
// 1 a designed fatal exit.
int run_command_stream();

// Everything the engine has written on standard output since the last call.
std::string take_output();

// Checks the structure of a board against a recount from its squares; aborts with a
// description when any derived field disagrees.
void audit_board(const Board& board, const char* where);

// Copies at most `limit` bytes of the input up to its first newline or zero byte into a
// zero-terminated text.
std::string first_line(const std::uint8_t* data, std::size_t size, std::size_t limit);

}  // namespace veskar::fuzz
