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

// What a probe found: a book move, or none. A book that cannot be read (a file cut short
// or damaged after it was opened) is never fatal: the probe gives no move and says why,
// in a text that names the file, the routine and the failed call, for the user interface
// to show; the search then runs as without a book. A book file that did not open is told
// the same way, by the first probe after the open, once.
struct BookProbe {
    Move move;            // NoMove: no book move for this search
    const char* problem;  // nullptr, or why the book could not answer (valid until the next probe)
};

void book_init();                  // the closed state, at start-up
// Opens the file as the book; nullptr when it is open, otherwise the reason it is not
// (the book then stays closed, and nothing is printed).
const char* book_open(const char* path);
void book_close();
// Close, then open "BookFile" when "OwnBook" is on. The reason a file did not open is
// handed to the first probe and then kept quiet through further reopens of the same
// setting; `options_set` (OwnBook or BookFile has just been set) or a file that opens
// make the next failure told again.
void book_reopen(bool options_set = false);
bool book_is_open();
long book_entry_count();
// Big-endian, 2 or 8 bytes, into value; nullptr when read, otherwise what failed.
const char* read_integer(std::FILE* stream, int bytes, std::uint64_t& value);
// Entry `index` of the open book into entry; nullptr when read, otherwise what failed.
const char* read_entry(long index, BookEntry& entry);
std::int64_t book_random(std::int64_t n);   // uniform in 0 .. n-1 from the standard generator
BookProbe book_move(Board& board);          // a legal book move of the position, or NoMove

}  // namespace veskar
