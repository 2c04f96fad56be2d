// Command lines from raw standard input: see line_input.h.
#include "driver/line_input.h"

#include <cstring>

#include "platform/platform.h"

namespace veskar {

namespace {

LineBuffer standard_input = {{}, 0, false};

bool is_line_end_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Reads one chunk into the buffer (waiting if none is there); notes the end of input.
void read_chunk(LineBuffer& buffer) {
    const int space = LineBufferCapacity - buffer.length;
    if (space <= 0) return;   // a full buffer always holds a piece to hand out
    const int n = input_read(buffer.bytes + buffer.length, space);
    if (n == 0) buffer.ended = true;
    else buffer.length += n;
}

}  // namespace

void line_buffer_clear(LineBuffer& buffer) {
    buffer.length = 0;
    buffer.ended = false;
}

int line_buffer_append(LineBuffer& buffer, const char* bytes, int count) {
    const int space = LineBufferCapacity - buffer.length;
    const int taken = count < space ? count : space;
    if (taken > 0) std::memcpy(buffer.bytes + buffer.length, bytes, static_cast<std::size_t>(taken));
    buffer.length += taken;
    return taken;
}

bool line_buffer_ready(const LineBuffer& buffer, int size) {
    if (buffer.ended || buffer.length >= size - 1) return true;
    if (buffer.length <= 0) return false;
    return std::memchr(buffer.bytes, '\n', static_cast<std::size_t>(buffer.length)) != nullptr;
}

bool line_buffer_take(LineBuffer& buffer, char* line, int size) {
    if (buffer.length <= 0) return false;   // only the end of input is left
    const int piece_limit = size - 1;
    const void* newline = std::memchr(buffer.bytes, '\n', static_cast<std::size_t>(buffer.length));
    int text_length;   // characters of the line itself
    int consumed;      // characters removed from the buffer, the newline included
    if (newline != nullptr && static_cast<const char*>(newline) - buffer.bytes <= piece_limit) {
        text_length = static_cast<int>(static_cast<const char*>(newline) - buffer.bytes);
        consumed = text_length + 1;
    } else {
        text_length = buffer.length < piece_limit ? buffer.length : piece_limit;
        consumed = text_length;
    }
    std::memcpy(line, buffer.bytes, static_cast<std::size_t>(text_length));
    while (text_length > 0 && is_line_end_blank(line[text_length - 1])) --text_length;
    line[text_length] = '\0';
    buffer.length -= consumed;
    std::memmove(buffer.bytes, buffer.bytes + consumed, static_cast<std::size_t>(buffer.length));
    return true;
}

bool command_line_waiting(int size) {
    while (!line_buffer_ready(standard_input, size) && input_available()) read_chunk(standard_input);
    return line_buffer_ready(standard_input, size);
}

bool command_line_read(char* line, int size) {
    while (!line_buffer_ready(standard_input, size)) read_chunk(standard_input);
    return line_buffer_take(standard_input, line, size);
}

void command_input_reset() { line_buffer_clear(standard_input); }

}  // namespace veskar
