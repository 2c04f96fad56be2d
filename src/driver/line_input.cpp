// Command lines from raw standard input: see line_input.h.
#include "driver/line_input.h"

#include <cstring>

#include "platform/platform.h"

namespace veskar {

namespace {

// The buffer of the process's one standard input, which only the main thread reads.
LineBuffer standard_input = {{}, 0, false, false};

// A stream that never sends a newline must not hold a search in its input test: one
// test reads at most this many chunks of a line that is being dropped.
constexpr int ChunksPerTest = 16;

bool is_line_end_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

enum class Shape { Incomplete, Fits, TooLong };

// What the buffer holds of its first line. A line fits when it has at most size - 1
// characters, not counting a CR before its newline; its newline's place, or -1, goes
// to newline.
Shape first_line(const LineBuffer& buffer, int size, int& newline) {
    const int limit = size - 1;
    const int scan = buffer.length < limit + 2 ? buffer.length : limit + 2;   // text, CR, LF
    const void* found = std::memchr(buffer.bytes, '\n', static_cast<std::size_t>(scan));
    const int end = found != nullptr ? static_cast<int>(static_cast<const char*>(found) - buffer.bytes) : scan;
    newline = found != nullptr ? end : -1;
    if (end > limit + 1 || (end == limit + 1 && buffer.bytes[limit] != '\r')) return Shape::TooLong;
    if (found != nullptr || buffer.ended) return Shape::Fits;
    return buffer.length >= LineBufferCapacity ? Shape::TooLong : Shape::Incomplete;
}

void consume(LineBuffer& buffer, int count) {
    buffer.length -= count;
    std::memmove(buffer.bytes, buffer.bytes + count, static_cast<std::size_t>(buffer.length));
}

// Drops what has arrived of an over-long line that was already reported.
void drop_skipped(LineBuffer& buffer) {
    if (!buffer.skipping) return;
    const void* found = std::memchr(buffer.bytes, '\n', static_cast<std::size_t>(buffer.length));
    if (found != nullptr) {
        consume(buffer, static_cast<int>(static_cast<const char*>(found) - buffer.bytes) + 1);
        buffer.skipping = false;
    } else {
        buffer.length = 0;
        if (buffer.ended) buffer.skipping = false;
    }
}

// Reads one chunk into the buffer (waiting if none is there); notes the end of input.
void read_chunk(LineBuffer& buffer) {
    const int space = LineBufferCapacity - buffer.length;
    if (space <= 0) return;   // a full buffer always holds a line to report
    const int n = input_read(buffer.bytes + buffer.length, space);
    if (n == 0) buffer.ended = true;
    else buffer.length += n;
}

}  // namespace

void line_buffer_clear(LineBuffer& buffer) {
    buffer.length = 0;
    buffer.ended = false;
    buffer.skipping = false;
}

int line_buffer_append(LineBuffer& buffer, const char* bytes, int count) {
    const int space = LineBufferCapacity - buffer.length;
    const int taken = count < space ? count : space;
    if (taken > 0) std::memcpy(buffer.bytes + buffer.length, bytes, static_cast<std::size_t>(taken));
    buffer.length += taken;
    return taken;
}

bool line_buffer_ready(LineBuffer& buffer, int size) {
    drop_skipped(buffer);
    if (buffer.ended) return true;
    if (buffer.length <= 0 || buffer.skipping) return false;
    int newline;
    return first_line(buffer, size, newline) != Shape::Incomplete;
}

LineTake line_buffer_take(LineBuffer& buffer, char* line, int size) {
    drop_skipped(buffer);
    line[0] = '\0';
    if (buffer.length <= 0) return LineTake::End;   // only the end of input is left
    int newline;
    if (first_line(buffer, size, newline) == Shape::TooLong) {
        // Reported once, now; the rest of it is dropped as it arrives.
        if (newline >= 0) {
            consume(buffer, newline + 1);
        } else {
            buffer.skipping = true;
            drop_skipped(buffer);
        }
        return LineTake::TooLong;
    }
    int text_length = newline >= 0 ? newline : buffer.length;   // characters of the line itself
    const int consumed = newline >= 0 ? newline + 1 : buffer.length;
    if (text_length > size - 1) text_length = size - 1;          // only the CR is cut here
    std::memcpy(line, buffer.bytes, static_cast<std::size_t>(text_length));
    while (text_length > 0 && is_line_end_blank(line[text_length - 1])) --text_length;
    line[text_length] = '\0';
    consume(buffer, consumed);
    return LineTake::Line;
}

bool command_line_waiting(int size) {
    for (int chunks = 0; !line_buffer_ready(standard_input, size) && chunks < ChunksPerTest && input_available();
         ++chunks)
        read_chunk(standard_input);
    return line_buffer_ready(standard_input, size);
}

LineTake command_line_read(char* line, int size) {
    while (!line_buffer_ready(standard_input, size)) read_chunk(standard_input);
    return line_buffer_take(standard_input, line, size);
}

void command_input_reset() { line_buffer_clear(standard_input); }

}  // namespace veskar
