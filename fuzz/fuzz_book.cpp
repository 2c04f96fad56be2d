// Arbitrary bytes as the opening-book file, then a book probe of several positions.
// The book counts whole 16-byte entries only, and every move it answers is legal in the
// position and is the move of an entry with the position's key and a weight above 0
// (a castling move also from an entry that stores it as the king taking its rook).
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
    if (ftruncate(book_fd, 0) != 0 || pwrite(book_fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
    option_set("OwnBook", "true");
    option_set("BookFile", book_path.c_str());
    fuzz::allow_fatal(fuzz::FatalBook);
    try {
        book_reopen();
        if (!book_is_open()) fail("a readable file did not open", -1);
        if (book_entry_count() != static_cast<long>(size / 16)) fail("entry count is not size / 16", -1);
        for (int i = 0; i < ProbeCount; ++i) {
            const Move m = book_move(probes[i]);
            if (m == NoMove) continue;
            MoveList legal;
            gen_legal_moves(legal, probes[i]);
            if (!movelist_contains(legal, m)) fail("book move is not legal", i);
            if (!entry_offers(data, size / 16, probes[i].key, m & 0xFFFu) &&
                !entry_offers(data, size / 16, probes[i].key, king_takes_rook(m)))
                fail("book move is no entry of the position with a weight", i);
        }
    } catch (const fuzz::FatalExit&) {
        fail("a whole-entry file ended inside an entry", -1);
    }
    fuzz::allow_fatal(0);
    book_close();
    return 0;
}
