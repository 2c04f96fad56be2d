// Arbitrary bytes as the opening-book file, then a book probe of several positions.
// The book counts whole 16-byte entries only, and every move it answers is legal in the
// position and is the move of an entry with the position's key and a weight above 0
// (a castling move also from an entry that stores it as the king taking its rook).
// Then the same entries, repeated over several stream buffers, as a book that is cut
// short while it is open: a probe that reads past the cut gives no move and says so,
// and no probe ends the engine (any fatal exit aborts the target).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/book.h"
#include "eval/pst.h"
#include "fuzz_engine.h"
#include "movegen/movegen.h"
#include "settings/options.h"

using namespace veskar;

namespace {

// Positions with book keys of the standard format, castling, en passant and promotions.
const char* const ProbeFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
};
constexpr int ProbeCount = sizeof ProbeFens / sizeof ProbeFens[0];

// Several stream buffers' worth: the cut book's probes read the file, not a kept block.
constexpr std::size_t RepeatedBookBytes = 4 * 4096;

Board probes[ProbeCount];
int book_fd = -1;
std::string book_path;

std::uint64_t big_endian(const std::uint8_t* p, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

bool entry_offers(const std::uint8_t* data, std::size_t entries, std::uint64_t key, unsigned from_to) {
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = data + 16 * i;
        if (big_endian(e, 8) == key && big_endian(e + 8, 2) == from_to && big_endian(e + 10, 2) > 0) return true;
    }
    return false;
}

// A castling move as books store it: the king taking its own rook (e1h1 for e1g1, e1a1
// for e1c1); any other move has no such second form.
unsigned king_takes_rook(Move m) {
    if (move_kind(m) != KindCastle) return 0;
    const unsigned from = (m >> 6) & 63u, to = m & 63u;
    const unsigned rook = to > from ? to + 1 : to - 2;
    return from << 6 | rook;
}

void fail(const char* what, int probe) {
    std::fprintf(stderr, "book probe %d: %s\n", probe, what);
    std::abort();
}

// Probes every position; a probe may fail only when `may_fail`, and then only with the
// read past the end of the file.
void probe_all(const std::uint8_t* data, std::size_t size, bool may_fail) {
    const std::string cut_short = "book file " + book_path + ": read_integer(): fgetc(): EOF reached";
    for (int i = 0; i < ProbeCount; ++i) {
        const BookProbe probe = book_move(probes[i]);
        if (probe.problem != nullptr) {
            if (!may_fail) fail("a whole file failed a probe", i);
            if (probe.problem != cut_short) fail(probe.problem, i);
            if (probe.move != NoMove) fail("a failed probe gave a move", i);
        }
        const Move m = probe.move;
        if (m == NoMove) continue;
        MoveList legal;
        gen_legal_moves(legal, probes[i]);
        if (!movelist_contains(legal, m)) fail("book move is not legal", i);
        if (!entry_offers(data, size / 16, probes[i].key, m & 0xFFFu) &&
            !entry_offers(data, size / 16, probes[i].key, king_takes_rook(m)))
            fail("book move is no entry of the position with a weight", i);
    }
}

void write_book(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(book_fd, 0) != 0 || pwrite(book_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    pst_init();
    for (int i = 0; i < ProbeCount; ++i) board_from_fen(probes[i], ProbeFens[i]);
    book_fd = memfd_create("veskar-book", 0);
    if (book_fd < 0) std::abort();
    book_path = "/proc/self/fd/" + std::to_string(book_fd);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    option_set("OwnBook", "true");
    option_set("BookFile", book_path.c_str());

    write_book(data, size);
    book_reopen();
    if (!book_is_open()) fail("a readable file did not open", -1);
    if (book_entry_count() != static_cast<long>(size / 16)) fail("entry count is not size / 16", -1);
    probe_all(data, size, false);

    // The whole entries again and again, past the stream's buffer (which may hold the
    // block the open's seek to the end read), so that the probes read the file itself;
    // then cut inside an entry when the input's length allows.
    const std::size_t whole = size / 16 * 16;
    if (whole > 0) {
        std::string repeated;
        while (repeated.size() < RepeatedBookBytes) repeated.append(reinterpret_cast<const char*>(data), whole);
        write_book(reinterpret_cast<const std::uint8_t*>(repeated.data()), repeated.size());
        book_reopen();
        if (book_entry_count() != static_cast<long>(repeated.size() / 16)) fail("entry count is not size / 16", -1);
        if (ftruncate(book_fd, static_cast<off_t>(repeated.size() / 2 + size % 16)) != 0) std::abort();
        probe_all(data, whole, true);
    }
    book_close();
    return 0;
}
