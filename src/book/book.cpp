// The opening book. Lookups seek into the open file: a binary search for the first
// entry of the position, then a walk over its entries that keeps one candidate, each
// entry replacing it with probability weight / (sum of the weights so far), so that
// every entry ends up chosen in proportion to its weight in a single pass.
#include "book/book.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "movegen/movegen.h"
#include "platform/platform.h"
#include "settings/options.h"

namespace veskar {

namespace {

constexpr long EntrySize = 16;
constexpr unsigned FromToMask = 0xFFF;

std::FILE* book_file = nullptr;
long entry_count = 0;

}  // namespace

void book_init() {
    book_file = nullptr;
    entry_count = 0;
}

bool book_is_open() { return book_file != nullptr; }

long book_entry_count() { return entry_count; }

void book_open(const char* path) {
    if (book_file != nullptr) book_close();
    // "BookFile" is any text a GUI sends. Only a regular file is a book: a directory
    // opens for reading but fails at the first entry, and a pipe or a device cannot seek
    // (or blocks), which would end the engine for a mistyped option. Such a path leaves
    // the book closed, like a missing file.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return;
    if (std::fseek(file, 0, SEEK_END) != 0) my_fatal("book_open(): fseek(): %s\n", std::strerror(errno));
    const long size = std::ftell(file);
    if (size < 0) my_fatal("book_open(): ftell(): %s\n", std::strerror(errno));
    book_file = file;
    entry_count = size / EntrySize;
}

void book_close() {
    if (book_file == nullptr) return;
    std::FILE* file = book_file;
    book_file = nullptr;
    if (std::fclose(file) != 0) my_fatal("book_close(): fclose(): %s\n", std::strerror(errno));
}

void book_reopen() {
    book_close();
    if (option_get_bool(OptionId::OwnBook)) book_open(option_get(OptionId::BookFile));
}

std::uint64_t read_integer(std::FILE* stream, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int c = std::fgetc(stream);
        if (c == EOF) {
            if (std::ferror(stream)) my_fatal("read_integer(): fgetc(): %s\n", std::strerror(errno));
            my_fatal("read_integer(): fgetc(): EOF reached\n");
        }
        value = value << 8 | static_cast<std::uint64_t>(c);
    }
    return value;
}

BookEntry read_entry(long index) {
    if (std::fseek(book_file, index * EntrySize, SEEK_SET) != 0)
        my_fatal("read_entry(): fseek(): %s\n", std::strerror(errno));
    BookEntry entry;
    entry.key = read_integer(book_file, 8);
    entry.move = static_cast<unsigned>(read_integer(book_file, 2));
    entry.weight = static_cast<unsigned>(read_integer(book_file, 2));
    entry.learn_a = static_cast<unsigned>(read_integer(book_file, 2));
    entry.learn_b = static_cast<unsigned>(read_integer(book_file, 2));
    return entry;
}

// Books store castling as the king taking its own rook (e1h1, e1a1, e8h8, e8a8); the
// engine's castling move is the king's two-square step. An entry of that form, with the
// king and the rook on their squares, is read as the step; whether the castling is legal
// is then the legal list's business. Other entries, the step itself included, stay.
unsigned castle_as_king_move(unsigned entry, const Board& board) {
    struct Castle {
        unsigned king, rook, king_to;   // 64-square numbers, a1 = 0
        int king_piece, rook_piece;
    };
    static constexpr Castle castles[] = {
        {4, 7, 6, WhiteKing, WhiteRook},       // e1h1 is e1g1
        {4, 0, 2, WhiteKing, WhiteRook},       // e1a1 is e1c1
        {60, 63, 62, BlackKing, BlackRook},    // e8h8 is e8g8
        {60, 56, 58, BlackKing, BlackRook},    // e8a8 is e8c8
    };
    if (entry > FromToMask) return entry;   // a promotion
    const unsigned from = entry >> 6, to = entry & 63;
    for (const Castle& c : castles) {
        if (from != c.king || to != c.rook) continue;
        const bool in_place = board.square[square_from_64[c.king]] == c.king_piece &&
                              board.square[square_from_64[c.rook]] == c.rook_piece;
        return in_place ? (c.king << 6 | c.king_to) : entry;
    }
    return entry;
}

std::int64_t book_random(std::int64_t n) {
    const double r = static_cast<double>(std::rand());
    return static_cast<std::int64_t>(std::floor(static_cast<double>(n) * r / (RAND_MAX + 1.0)));
}

Move book_move(Board& board) {
    if (book_file == nullptr || entry_count == 0) return NoMove;
    const std::uint64_t key = board.key;

    long lo = 0, hi = entry_count - 1;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (key <= read_entry(mid).key) hi = mid;
        else lo = mid + 1;
    }

    unsigned candidate = 0;
    if (read_entry(lo).key == key) {
        // 64 bits: a file may hold more entries of one key than an int of weights can sum.
        std::int64_t sum = 0;
        for (long index = lo; index < entry_count; ++index) {
            const BookEntry entry = read_entry(index);
            if (entry.key != key) break;
            sum += entry.weight;
            const std::int64_t draw = book_random(sum);
            if (static_cast<std::int64_t>(entry.weight) > draw) candidate = entry.move;
        }
    }
    if (candidate == 0) return NoMove;
    candidate = castle_as_king_move(candidate, board);

    MoveList legal;
    gen_legal_moves(legal, board);
    for (int i = 0; i < legal.size; ++i)
        if ((legal.move[i] & FromToMask) == candidate) return legal.move[i];
    return NoMove;
}

}  // namespace veskar
