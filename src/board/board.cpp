#include "board/board.h"

#include <cstdarg>
#include <cstdio>

#include "board/attack.h"
#include "board/keys.h"
#include "board/pst_table.h"
#include "board/set_up.h"
#include "platform/platform.h"

namespace veskar {

using namespace board_detail;

namespace {

// A position no game reaches, with what is wrong with it in the user's words, e.g.
// "illegal position: no white king".
[[noreturn, gnu::format(printf, 1, 2)]] void illegal_position(const char* what, ...) {
    SetUpRejected rejected;
    const int prefix = std::snprintf(rejected.reason, sizeof rejected.reason, "illegal position: ");
    std::va_list args;
    va_start(args, what);
    std::vsnprintf(rejected.reason + prefix, sizeof rejected.reason - static_cast<std::size_t>(prefix), what, args);
    va_end(args);
    throw rejected;
}

const char* colour_adjective(int c) { return c == White ? "white" : "black"; }
const char* colour_name(int c) { return c == White ? "White" : "Black"; }

// A square's name as a FEN or a move names it ("d4"), in a buffer of three.
struct SquareName {
    char text[3];
};
SquareName square_name(int sq) {
    return {{static_cast<char>('a' + file_index(sq) - 4), static_cast<char>('1' + rank_index(sq) - 4), '\0'}};
}

// Every man of the side not to move that gives check to the king of the side to move.
int checker_count(const Board& board) {
    const int c = board.turn;
    const int enemy = c ^ 1;
    const int k = board.piece_list[c][0];
    const int s = k - pawn_push_step[enemy];
    int count = 0;
    if (board.square[s + 1] == pawn_of_colour[enemy]) ++count;
    if (board.square[s - 1] == pawn_of_colour[enemy]) ++count;
    for (const int* p = board.piece_list[enemy] + 1; *p != 0; ++p) {
        if ((reach_mask(k - *p) & board.square[*p]) != 0 && path_is_clear(board, *p, k)) ++count;
    }
    return count;
}

}  // namespace

void board_clear(Board& board) {
    for (int sq = 0; sq < 256; ++sq) board.square[sq] = Edge;
    for (int i = 0; i < 64; ++i) board.square[square_from_64[i]] = Empty;
    board.turn = -1;
    board.castle_flags = 0;
    castle_rules_standard(board);
    board.chess960 = false;
    board.ep_square = 0;
    board.halfmove_clock = 0;
}

namespace {

// The occupancy and pawn sets of colour c.
void list_sets(Board& board, int c) {
    const int bit = colour_bit(c);
    board.occupied[c] = 0;
    board.pawns[c] = 0;
    for (int i = 0; i < 64; ++i) {
        const int piece = board.square[square_from_64[i]];
        if ((piece & bit) != 0) board.occupied[c] |= Bitboard{1} << i;
        if (piece == pawn_of_colour[c]) board.pawns[c] |= Bitboard{1} << i;
    }
}

// The pieces of colour c (pawns aside) in a1..h8 order, then stably sorted highest
// type first, so that the king lands at index 0. Returns their number.
int list_pieces(Board& board, int c) {
    const int bit = colour_bit(c);
    int count = 0;
    for (int i = 0; i < 64; ++i) {
        const int sq = square_from_64[i];
        const int piece = board.square[sq];
        if (piece == Empty) continue;
        if (!piece_code_valid(piece)) illegal_position("an unknown piece code on %s", square_name(sq).text);
        if ((piece & bit) == 0 || (piece & (WhitePawnBit | BlackPawnBit)) != 0) continue;
        if (count >= 16) illegal_position("more than 16 %s men", colour_adjective(c));
        board.list_index[sq] = count;
        board.piece_list[c][count++] = sq;
        ++board.man_count;
        ++board.kind_count[piece_to_index[piece]];
        if ((piece & KingBit) == 0) board.material[c] += piece_value[piece];
    }
    // Slots behind the terminator are zeroed too, so that a record restored by
    // unmake_move compares equal byte for byte.
    for (int i = count; i < 32; ++i) board.piece_list[c][i] = 0;
    board.piece_count[c] = count;
    int* list = board.piece_list[c];
    for (int i = 1; i < count; ++i) {
        const int sq = list[i];
        const int type = piece_to_type[board.square[sq]];
        int j = i;
        while (j > 0 && piece_to_type[board.square[list[j - 1]]] < type) {
            list[j] = list[j - 1];
            board.list_index[list[j]] = j;
            --j;
        }
        list[j] = sq;
        board.list_index[sq] = j;
    }
    return count;
}

// The pawns of colour c in a1..h8 order, with their files. Returns their number.
int list_pawns(Board& board, int c) {
    for (int& bits : board.pawn_file[c]) bits = 0;
    int pawns = 0;
    const int pawn = pawn_of_colour[c];
    for (int i = 0; i < 64; ++i) {
        const int sq = square_from_64[i];
        if (board.square[sq] != pawn) continue;
        if (pawns >= 8) illegal_position("more than 8 %s pawns", colour_adjective(c));
        if (promotion_rank[sq]) {
            illegal_position("a %s pawn on %s (pawns stand on ranks 2 to 7)", colour_adjective(c), square_name(sq).text);
        }
        board.list_index[sq] = pawns;
        board.pawn_list[c][pawns++] = sq;
        ++board.man_count;
        ++board.kind_count[piece_to_index[pawn]];
        board.pawn_file[c][file_index(sq)] |= 1 << (relative_rank_index(sq, c) - 4);
        board.material[c] += piece_value[pawn];
    }
    for (int i = pawns; i < 16; ++i) board.pawn_list[c][i] = 0;
    board.pawn_count[c] = pawns;
    return pawns;
}

void list_square_tables(Board& board) {
    board.pst_sums = 0;
    for (int c = White; c <= Black; ++c) {
        for (int i = 0; i < board.piece_count[c]; ++i) {
            const int sq = board.piece_list[c][i];
            pst_add(board, board.square[sq], sq);
        }
        for (int i = 0; i < board.pawn_count[c]; ++i) {
            const int sq = board.pawn_list[c][i];
            pst_add(board, board.square[sq], sq);
        }
    }
}

}  // namespace

namespace board_detail {

int init_list(Board& board) {
    // 1. Empty lists and counts.
    int odd_passes = 0;
    for (int& i : board.list_index) i = -1;
    board.man_count = 0;
    for (int& n : board.kind_count) n = 0;

    // 2. Each side's sets, pieces and pawns; each side's pass looks at the white bishops.
    for (int c = White; c <= Black; ++c) {
        board.material[c] = 0;
        list_sets(board, c);
        const int count = list_pieces(board, c);
        const int kings = board.kind_count[piece_to_index[KingBit | colour_bit(c)]];
        if (kings == 0) illegal_position("no %s king", colour_adjective(c));
        if (kings > 1) illegal_position("%d %s kings", kings, colour_adjective(c));
        if (board.kind_count[piece_to_index[WhiteBishop]] > 9) ++odd_passes;
        const int pawns = list_pawns(board, c);
        if (count + pawns > 16) illegal_position("more than 16 %s men", colour_adjective(c));
    }

    // 3. Square-table sums.
    list_square_tables(board);

    // 4. The repetition history, as long as the clock (a clock set directly on the record
    // is bounded as a FEN clock is).
    if (board.halfmove_clock > HalfmoveClockLimit) board.halfmove_clock = HalfmoveClockLimit;
    if (board.halfmove_clock < 0) board.halfmove_clock = 0;
    board.history_size = board.halfmove_clock;
    for (int i = 0; i < board.halfmove_clock; ++i) board.history[i] = 0;

    // 5. Keys.
    board.key = compute_key(board);
    board.pawn_key = compute_pawn_key(board);
    board.material_key = compute_material_key(board);

    // 6. Legality. No game reaches a check by three men or more, and the move generators
    // know two checkers at most: with a third one unseen, a king step along its line would
    // pass for legal. Such a set-up is as impossible as a king left en prise.
    if (!board_is_legal(board)) illegal_position("the side not to move (%s) is in check", colour_name(board.turn ^ 1));
    const int checkers = checker_count(board);
    if (checkers > MaxCheckers) {
        illegal_position("the side to move (%s) is in check by %d men, a game gives %d at most", colour_name(board.turn),
                         checkers, MaxCheckers);
    }
    return odd_passes;
}

}  // namespace board_detail

int board_init_list(Board& board) {
    try {
        return init_list(board);
    } catch (const SetUpRejected& rejected) {
        my_fatal("%s\n", rejected.reason);
    }
}

bool board_in_check(const Board& board) {
    return is_attacked(board, board.piece_list[board.turn][0], board.turn ^ 1);
}

bool board_is_legal(const Board& board) {
    return !is_attacked(board, board.piece_list[board.turn ^ 1][0], board.turn);
}

}  // namespace veskar
