// Command lines from raw standard input. Bytes are gathered as they arrive, so a line
// that comes in parts (a slow pipe, a person typing) waits in the buffer until its
// newline is there, and a search that asks for input never waits for the rest of it.
// A line ends at LF; a CR before it and any blanks or tabs at its end are not part of
// the line, whatever the platform. A line longer than the reader's line size is never
// handed out, whole or in part: the reader reports it once and drops its bytes up to its
// newline. A last line without its newline still counts at the end of input.
#pragma once

namespace veskar {

constexpr int LineBufferCapacity = 1 << 17;

struct LineBuffer {
    char bytes[LineBufferCapacity];
    int length;
    bool ended;      // the end of input has been read
    bool skipping;   // the rest of an over-long line is still arriving: dropped up to its newline
};

enum class LineTake {
    Line,       // a whole line was handed out
    TooLong,    // a line longer than the line size was dropped (or is being dropped)
    End,        // the end of input, nothing left
};

void line_buffer_clear(LineBuffer& buffer);
// Appends what fits of the bytes; returns how many were taken.
int line_buffer_append(LineBuffer& buffer, const char* bytes, int count);
// True when take has something to hand out: a whole line, an over-long line to report,
// the last line before the end of input, or the end itself. Drops what arrived of an
// over-long line already reported.
bool line_buffer_ready(LineBuffer& buffer, int size);
// The next line (at most size - 1 characters) into line, or the report that the next
// line is too long (line is then empty), or the end of input. Call only when ready.
LineTake line_buffer_take(LineBuffer& buffer, char* line, int size);

// The engine's own reader on standard input.
// Reads what waits without blocking; true when a command line can be taken at once.
bool command_line_waiting(int size);
// The next command line, waiting for it if need be (or the report of an over-long one).
LineTake command_line_read(char* line, int size);
// Forgets buffered input and the end of input (a test or fuzz harness that gives the
// engine a new standard input).
void command_input_reset();

}  // namespace veskar
