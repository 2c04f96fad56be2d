// The opening book: a file of 16-byte big-endian records sorted by position key, read
// entry by entry with seeks (never loaded into memory), and a weighted random choice
// among the legal moves stored for a position. Only the main thread uses it, between
// searches or at the start of one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "board/move.h"

namespace veskar {

struct BookEntry {
    std::uint64_t key;     // position key of the entry
    unsigned move;         // bits 0-5 to-square, 6-11 from-square, 12-15 zero when playable
    unsigned weight;       // relative weight of the move
    unsigned learn_a;      // two further fields, read and not used
    unsigned learn_b;
};

void book_init();                  // the closed state, at start-up
void book_open(const char* path);  // a file that does not open leaves the book closed, silently
void book_close();
void book_reopen();                // close, then open "BookFile" when "OwnBook" is on
bool book_is_open();
long book_entry_count();
std::uint64_t read_integer(std::FILE* stream, int bytes);   // big-endian, 2 or 8 bytes
BookEntry read_entry(long index);
std::int64_t book_random(std::int64_t n);   // uniform in 0 .. n-1 from the standard generator
Move book_move(Board& board);      // a legal book move of the position, or NoMove

}  // namespace veskar
