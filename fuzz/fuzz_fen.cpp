// FEN texts into board_from_fen. A text is either rejected with one of the two set-up
// messages (the reported position lying inside the text or at its end) or gives a board
// whose every derived field agrees with a recount, and on which each legal move can be
// made and unmade back to the same bytes.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/make_move.h"
#include "eval/pst.h"
#include "fuzz_engine.h"
#include "movegen/movegen.h"

using namespace veskar;

namespace {

constexpr std::size_t FenLimit = 4096;

Board board;
Board before;

// Byte for byte, up to the keys of earlier positions that are still on the stack: the
// slot a made move pushed stays behind its end after the unmake, and may.
bool same_board(const Board& a, const Board& b) {
    if (std::memcmp(&a, &b, offsetof(Board, history)) != 0) return false;
    return std::memcmp(a.history, b.history, sizeof(HashKey) * static_cast<std::size_t>(a.history_size)) == 0;
}

void check_reported_position(const std::string& message, std::size_t length) {
    int pos = -1;
    if (std::sscanf(message.c_str(), "board_from_fen(): bad FEN (pos=%d)", &pos) == 1 &&
        (pos < 0 || static_cast<std::size_t>(pos) > length)) {
        std::fprintf(stderr, "bad FEN position %d outside a text of %zu characters\n", pos, length);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engine_start();
    pst_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fen = fuzz::first_line(data, size, FenLimit);
    fuzz::allow_fatal(fuzz::FatalFen);
    try {
        board_from_fen(board, fen.c_str());
    } catch (const fuzz::FatalExit& fatal) {
        check_reported_position(fatal.message, fen.size());
        return 0;
    }
    fuzz::allow_fatal(0);
    fuzz::audit_board(board, "board_from_fen");

    MoveList legal;
    gen_legal_moves(legal, board);
    for (int i = 0; i < legal.size; ++i) {
        std::memcpy(&before, &board, sizeof board);
        UndoRecord undo;
        make_move(board, legal.move[i], undo);
        fuzz::audit_board(board, "make_move");
        unmake_move(board, legal.move[i], undo);
        if (!same_board(before, board)) {
            std::fprintf(stderr, "unmake_move of move %d did not restore the board\n", legal.move[i]);
            std::abort();
        }
    }

    return 0;
}
