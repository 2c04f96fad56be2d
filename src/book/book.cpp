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
#include <string>
#include <system_error>

#include "movegen/movegen.h"
#include "settings/options.h"

namespace veskar {

namespace {

constexpr long EntrySize = 16;
constexpr unsigned FromToMask = MoveFromToMask;

std::FILE* book_file = nullptr;
long entry_count = 0;
std::string book_path;   // the open (or last tried) file, named in the problem texts
std::string failure;     // what the last failed read hit: "routine(): call(): reason"
std::string problem;     // the text a probe or an open hands out: the file, then the failure
std::string open_problem;    // why the book is closed although "OwnBook" wants it, or empty
bool open_problem_told = false;   // a probe has handed open_problem out

const char* failed(const char* routine_and_call, const char* reason) {
    failure = routine_and_call;
    failure += reason;
    return failure.c_str();
}

const char* book_problem(const char* what) {
    problem = "book file " + book_path + ": " + what;
    return problem.c_str();
}

// Opens the file as the book: nullptr, or the problem text of why it is not one.
const char* open_file(const char* path) {
    // "BookFile" is any text a GUI sends. Only a regular file is a book: a directory
    // opens for reading but fails at the first entry, and a pipe or a device cannot seek
    // (or blocks). Such a path leaves the book closed, like a missing file.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) return book_problem(std::strerror(ENOENT));
    if (error) return book_problem(error.message().c_str());
    if (status.type() == std::filesystem::file_type::directory) return book_problem(std::strerror(EISDIR));
    if (status.type() != std::filesystem::file_type::regular) return book_problem("not a regular file");
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return book_problem(std::strerror(errno));
    // The size is the one thing an open reads. A file whose size cannot be taken is no
    // book for this setting, not a reason to end: the book stays closed.
    const char* size_failure = nullptr;
    long size = 0;
    if (std::fseek(file, 0, SEEK_END) != 0) {
        size_failure = failed("book_open(): fseek(): ", std::strerror(errno));
    } else if ((size = std::ftell(file)) < 0) {
        size_failure = failed("book_open(): ftell(): ", std::strerror(errno));
    }
    if (size_failure != nullptr) {
        std::fclose(file);
        return book_problem(size_failure);
    }
    book_file = file;
    entry_count = size / EntrySize;
    return nullptr;
}

}  // namespace

void book_init() {
    book_file = nullptr;
    entry_count = 0;
    open_problem.clear();
    open_problem_told = false;
}

bool book_is_open() { return book_file != nullptr; }

long book_entry_count() { return entry_count; }

const char* book_open(const char* path) {
    book_close();
    book_path = path;
    const char* reason = open_file(path);
    if (reason != nullptr) {
        open_problem = reason;
        return reason;
    }
    open_problem_told = false;   // a later failure is news again
    return nullptr;
}

void book_close() {
    open_problem.clear();
    if (book_file == nullptr) return;
    std::FILE* file = book_file;
    book_file = nullptr;
    // The stream was only read: a failed close loses nothing, and the stream is released
    // either way, so there is nothing to report.
    std::fclose(file);
}

void book_reopen(bool options_set) {
    book_close();
    if (options_set) open_problem_told = false;
    if (option_get_bool(OptionId::OwnBook)) book_open(option_get(OptionId::BookFile));
}

const char* read_integer(std::FILE* stream, int bytes, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int c = std::fgetc(stream);
        if (c == EOF) {
            const int error = errno;
            const bool read_error = std::ferror(stream) != 0;
            std::clearerr(stream);   // the next probe reads afresh
            if (read_error) return failed("read_integer(): fgetc(): ", std::strerror(error));
            return failed("read_integer(): fgetc(): ", "EOF reached");
        }
        value = value << 8 | static_cast<std::uint64_t>(c);
    }
    return nullptr;
}

const char* read_entry(long index, BookEntry& entry) {
    if (book_file == nullptr) return failed("read_entry(): ", "no book open");
    if (std::fseek(book_file, index * EntrySize, SEEK_SET) != 0)
        return failed("read_entry(): fseek(): ", std::strerror(errno));
    constexpr int FieldBytes[] = {8, 2, 2, 2, 2};   // key, move, weight, the two unused fields
    std::uint64_t field[5];
    for (int i = 0; i < 5; ++i) {
        if (const char* what = read_integer(book_file, FieldBytes[i], field[i])) return what;
    }
    entry.key = field[0];
    entry.move = static_cast<unsigned>(field[1]);
    entry.weight = static_cast<unsigned>(field[2]);
    entry.learn_a = static_cast<unsigned>(field[3]);
    entry.learn_b = static_cast<unsigned>(field[4]);
    return nullptr;
}

// Books store castling as the king taking its own rook (e1h1, e1a1, e8h8, e8a8: the king's
// and the rook's squares of a castling record); the engine's castling move is the king's
// move to its castling square. An entry of that form, with the
// king and the rook on their squares, is read as the step; whether the castling is legal
// is then the legal list's business. Other entries, the step itself included, stay.
unsigned castle_as_king_move(unsigned entry, const Board& board) {
    if (entry > FromToMask) return entry;   // a promotion
    const int from = move_from(static_cast<int>(entry)), to = move_to(static_cast<int>(entry));
    for (int i = 0; i < CastleRuleCount; ++i) {
        const CastleRule& rule = board.castle_rule[i];
        if (from != rule.king_from || to != rule.rook_from) continue;
        const int colour = i / 2;   // the records of a colour are castle_index(colour, wing)
        const bool in_place = board.square[from] == (colour == White ? WhiteKing : BlackKing) &&
                              board.square[to] == (colour == White ? WhiteRook : BlackRook);
        return in_place ? static_cast<unsigned>(move_make(rule.king_from, rule.king_to)) : entry;
    }
    return entry;
}

std::int64_t book_random(std::int64_t n) {
    const double r = static_cast<double>(std::rand());
    return static_cast<std::int64_t>(std::floor(static_cast<double>(n) * r / (RAND_MAX + 1.0)));
}

BookProbe book_move(Board& board) {
    if (book_file == nullptr) {
        if (open_problem.empty() || open_problem_told) return {NoMove, nullptr};
        open_problem_told = true;
        return {NoMove, open_problem.c_str()};
    }
    if (entry_count == 0) return {NoMove, nullptr};
    const std::uint64_t key = board.key;
    // A read that fails (the file cut short or damaged since it was opened) ends this
    // probe only: no book move this time, and the reason for the user.
    BookEntry entry{};
    const auto unreadable = [](const char* what) { return BookProbe{NoMove, book_problem(what)}; };

    long lo = 0, hi = entry_count - 1;
    while (lo < hi) {
        const long mid = (lo + hi) / 2;
        if (const char* what = read_entry(mid, entry)) return unreadable(what);
        if (key <= entry.key) hi = mid;
        else lo = mid + 1;
    }

    unsigned candidate = 0;
    if (const char* what = read_entry(lo, entry)) return unreadable(what);
    if (entry.key == key) {
        // 64 bits: a file may hold more entries of one key than an int of weights can sum.
        std::int64_t sum = 0;
        for (long index = lo; index < entry_count; ++index) {
            if (const char* what = read_entry(index, entry)) return unreadable(what);
            if (entry.key != key) break;
            sum += entry.weight;
            const std::int64_t draw = book_random(sum);
            if (static_cast<std::int64_t>(entry.weight) > draw) candidate = entry.move;
        }
    }
    if (candidate == 0) return {NoMove, nullptr};
    candidate = castle_as_king_move(candidate, board);

    MoveList legal;
    gen_legal_moves(legal, board);
    for (int i = 0; i < legal.size; ++i)
        if ((legal.move[i] & FromToMask) == candidate) return {legal.move[i], nullptr};
    return {NoMove, nullptr};
}

}  // namespace veskar
