// Test utilities for the board: start-up of the tables a board needs, and a recount
// of every derived field of a Board from its squares, to compare with what set-up and
// make_move keep incrementally.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/make_move.h"
#include "board/move.h"
#include "driver/startup.h"
#include "eval/pst.h"

namespace veskar::test {

// Tables of start-up plus the piece-square tables of the default options.
inline void board_test_init() {
    // An inline function has one static for the whole program, so every test file shares this flag
    // and the tables are built once per process. Later calls return at once, which lets a fixture
    // call this before each test.
    static bool done = false;
    if (done) return;
    done = true;
    start_up_init();
    pst_init();
}

// Every derived field of the board recounted from `square`. Lists are compared as
// sets (their order depends on the moves played) and for their structural rules:
// king first, types non-increasing, list_index pointing back, 0 terminators.
inline ::testing::AssertionResult board_matches_recount(const Board& board) {
    // Mismatches are gathered as text instead of stopping at the first, so one failing assertion
    // names all the fields that went wrong together. Text still empty at the end means success.
    std::ostringstream fault;
    int man_count = 0;
    int kind_count[12] = {};
    int material[2] = {0, 0};
    int pawn_file[2][16] = {};
    int opening_sum = 0, endgame_sum = 0;
    HashKey key = 0, pawn_key = 0;
    std::vector<int> pieces[2], pawns[2];
    Bitboard occupied[2] = {0, 0};
    Bitboard pawn_set[2] = {0, 0};

    // The walk covers all 256 mailbox squares, border included. A border square must still hold
    // Edge and a list_index of -1, so a stray write outside the 8x8 area is caught too.
    for (int sq = 0; sq < 256; ++sq) {
        const int p = board.square[sq];
        if (!square_on_board(sq)) {
            if (p != Edge) fault << "square " << sq << " off the board holds " << p << "; ";
            if (board.list_index[sq] != -1) fault << "list_index of border square " << sq << "; ";
            continue;
        }
        if (p == Empty) {
            if (board.list_index[sq] != -1) fault << "list_index of empty square " << sq << "; ";
            continue;
        }
        // A bad code must not go further, because the lookups below use it as an array index. The
        // man is left out of the recount, so the counts further down may report faults as well.
        if (!piece_code_valid(p)) {
            fault << "bad piece code " << p << " on " << sq << "; ";
            continue;
        }
        const int c = (p & WhiteBit) ? White : Black;
        const int index = piece_to_index[p];
        // The shift starts from a 64-bit one because the square number runs to 63. Bitboards and
        // the piece-square table use the 0 to 63 numbering, while the lists and keys use the
        // mailbox square.
        occupied[c] |= Bitboard{1} << square_to_64[sq];
        ++man_count;
        ++kind_count[index];
        const PstValue v = pst[index][square_to_64[sq]];
        opening_sum += v.opening;
        endgame_sum += v.endgame;
        key ^= piece_square_key(p, sq);
        if (p & (WhitePawnBit | BlackPawnBit)) {
            pawns[c].push_back(sq);
            pawn_set[c] |= Bitboard{1} << square_to_64[sq];
            material[c] += piece_value[p];
            pawn_key ^= piece_square_key(p, sq);
            // Each file keeps a set of ranks seen from the pawn's own side. A pawn on its starting
            // rank has relative rank index 5 and sets bit 1, value 2; a second pawn one rank ahead
            // adds 4, so the doubled pair reads 6.
            pawn_file[c][file_index(sq)] |= 1 << (relative_rank_index(sq, c) - 4);
            // The range tests come first so that a corrupt index is reported instead of being used
            // to read the list.
            if (board.list_index[sq] < 0 || board.list_index[sq] >= board.pawn_count[c] ||
                board.pawn_list[c][board.list_index[sq]] != sq) {
                fault << "pawn on " << sq << " not found at its list_index; ";
            }
        } else {
            pieces[c].push_back(sq);
            // The king stays out of the material sum, yet it counts in the piece-square sums, the
            // key and the kind counts above.
            if (!(p & KingBit)) material[c] += piece_value[p];
            if (board.list_index[sq] < 0 || board.list_index[sq] >= board.piece_count[c] ||
                board.piece_list[c][board.list_index[sq]] != sq) {
                fault << "piece on " << sq << " not found at its list_index; ";
            }
        }
    }
    // The full key also covers castling rights, en passant and the side to move; the pawn key
    // takes none of them. The mask keeps the index within the four castling bits.
    key ^= castle_keys[board.castle_flags & 15];
    // Zero means no en-passant square. It is a border square of the mailbox, so it cannot be
    // confused with a real one.
    if (board.ep_square != 0) key ^= en_passant_key(board.ep_square);
    key ^= side_key(board.turn);

    for (int c = White; c <= Black; ++c) {
        // Each man was looked up at its own index above, and two squares cannot share one entry.
        // An equal count therefore leaves no room for a stale or duplicate entry.
        if (board.piece_count[c] != static_cast<int>(pieces[c].size())) fault << "piece_count[" << c << "]; ";
        if (board.pawn_count[c] != static_cast<int>(pawns[c].size())) fault << "pawn_count[" << c << "]; ";
        // A count outside the bound skips the terminator test, so a corrupt count is never used to
        // index past the list.
        if (board.piece_count[c] >= 0 && board.piece_count[c] < 32 && board.piece_list[c][board.piece_count[c]] != 0)
            fault << "piece_list[" << c << "] not terminated; ";
        if (board.pawn_count[c] >= 0 && board.pawn_count[c] < 16 && board.pawn_list[c][board.pawn_count[c]] != 0)
            fault << "pawn_list[" << c << "] not terminated; ";
        if (board.occupied[c] != occupied[c]) fault << "occupied[" << c << "]; ";
        if (board.pawns[c] != pawn_set[c]) fault << "pawns[" << c << "]; ";
        if (board.material[c] != material[c]) fault << "material[" << c << "] " << board.material[c] << " != " << material[c] << "; ";
        for (int f = 0; f < 16; ++f) {
            if (board.pawn_file[c][f] != pawn_file[c][f]) fault << "pawn_file[" << c << "][" << f << "]; ";
        }
        const int n = std::min(board.piece_count[c], 31);
        // The king's code is KingBit with the colour bit, which is c + 1: 1 for White, 2 for
        // Black.
        if (n > 0 && board.square[board.piece_list[c][0]] != (KingBit | (c + 1))) fault << "king not first in list " << c << "; ";
        for (int i = 1; i < n; ++i) {
            if (piece_to_type[board.square[board.piece_list[c][i - 1]]] < piece_to_type[board.square[board.piece_list[c][i]]])
                fault << "piece_list[" << c << "] not ordered by type at " << i << "; ";
        }
    }
    if (board.man_count != man_count) fault << "man_count " << board.man_count << " != " << man_count << "; ";
    for (int i = 0; i < 12; ++i) {
        if (board.kind_count[i] != kind_count[i]) fault << "kind_count[" << i << "]; ";
    }
    if (pst_opening(board) != opening_sum) fault << "pst_opening " << pst_opening(board) << " != " << opening_sum << "; ";
    if (pst_endgame(board) != endgame_sum) fault << "pst_endgame " << pst_endgame(board) << " != " << endgame_sum << "; ";
    if (board.key != key) fault << "key; ";
    // The incremental key is held against two computations from scratch, the sum built here and
    // compute_key, so an error in either of those shows up as well.
    if (board.key != compute_key(board)) fault << "key != compute_key; ";
    if (board.pawn_key != pawn_key) fault << "pawn_key; ";
    if (board.material_key != compute_material_key(board)) fault << "material_key; ";
    if (board.halfmove_clock > board.history_size) fault << "halfmove_clock above history_size; ";
    if (board.history_size < 0 || board.history_size > HistoryCapacity) fault << "history_size out of range; ";

    const std::string text = fault.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << text;
}

// A deliberately plain legal-move lister, independent of the engine's generators:
// walks every increment, adds castling and en passant, and keeps the moves after
// which the mover's king is not attacked. Used to drive make_move through real games.
inline std::vector<int> reference_legal_moves(Board& board) {
    std::vector<int> pseudo;
    const int c = board.turn;
    // Colour bits from colour numbers: White to move gives own 1 and enemy 2, Black the reverse.
    const int own = c + 1, enemy = (c ^ 1) + 1;
    for (int i = 0; i < board.piece_count[c]; ++i) {
        const int from = board.piece_list[c][i];
        const int piece = board.square[from];
        const bool slider = (piece & (BishopBit | RookBit)) != 0;
        for (const int* d = piece_steps[piece]; *d != 0; ++d) {
            // The loop has no condition of its own. It ends at the border, at an own man, after a
            // capture, or after one step for a man that does not slide.
            for (int to = from + *d;; to += *d) {
                const int x = board.square[to];
                if (x == Edge || (x & own)) break;
                pseudo.push_back(move_make(from, to));
                if (x != Empty || !slider) break;
            }
        }
    }
    const int king_home = c == White ? 0x48 : 0xB8;
    // The home squares are e1 (0x48) and e8 (0xB8). Castling out of check is ruled out here
    // because the legality filter at the end looks only at the king's final square.
    if (board.piece_list[c][0] == king_home && !is_attacked(board, king_home, c ^ 1)) {
        const int short_flag = c == White ? 1 : 4, long_flag = c == White ? 2 : 8;
        const int k = king_home;
        if ((board.castle_flags & short_flag) && board.square[k + 1] == Empty && board.square[k + 2] == Empty &&
            !is_attacked(board, k + 1, c ^ 1) && !is_attacked(board, k + 2, c ^ 1)) {
            pseudo.push_back(move_make(k, k + 2) | KindCastle);
        }
        // The square next to the rook, k - 3, must be empty but may be attacked, since the king
        // does not cross it.
        if ((board.castle_flags & long_flag) && board.square[k - 1] == Empty && board.square[k - 2] == Empty &&
            board.square[k - 3] == Empty && !is_attacked(board, k - 1, c ^ 1) && !is_attacked(board, k - 2, c ^ 1)) {
            pseudo.push_back(move_make(k, k - 2) | KindCastle);
        }
    }
    auto add_pawn_move = [&](int from, int to, int kind) {
        // A move to the last rank becomes four moves and the given kind is dropped; en passant
        // never ends there, so nothing is lost.
        if (promotion_rank[to]) {
            for (int promote : {PromoteQueen, PromoteKnight, PromoteRook, PromoteBishop})
                pseudo.push_back(move_make(from, to) | promote);
        } else {
            pseudo.push_back(move_make(from, to) | kind);
        }
    };
    for (int i = 0; i < board.pawn_count[c]; ++i) {
        const int from = board.pawn_list[c][i];
        const int ahead = from + pawn_push_step[c];
        if (board.square[ahead] == Empty) {
            add_pawn_move(from, ahead, KindNormal);
            const int two = ahead + pawn_push_step[c];
            // Index 5 is the pawn's starting rank, and the square ahead is already known to be
            // empty. For White, e2 (0x58) passes e3 (0x68) and lands on e4 (0x78).
            if (relative_rank_index(from, c) == 5 && board.square[two] == Empty) pseudo.push_back(move_make(from, two));
        }
        for (int side : {-1, 1}) {
            const int to = ahead + side;
            // There is no separate border test for a capture from the a or h file, so this relies
            // on Edge sharing no bit with either colour.
            if (board.square[to] & enemy) add_pawn_move(from, to, KindNormal);
            else if (to == board.ep_square && board.ep_square != 0) add_pawn_move(from, to, KindEnPassant);
        }
    }
    std::vector<int> legal;
    // Moves are tried only after all of them are collected, because make_move changes the very
    // lists the loops above index. Each one is taken back, so the caller gets its position back.
    for (int m : pseudo) {
        UndoRecord undo;
        make_move(board, m, undo);
        if (board_is_legal(board)) legal.push_back(m);
        unmake_move(board, m, undo);
    }
    return legal;
}

// Plays a list of coordinate moves ("e2e4 e7e5 ...") from the board's position.
inline void play_moves(Board& board, const std::string& moves) {
    std::istringstream in(moves);
    std::string word;
    while (in >> word) {
        const Move m = move_from_string(word.c_str(), board);
        // ASSERT returns from this function only. After an unreadable move the caller goes on with
        // the board as the earlier moves left it, unless it checks for a fatal failure itself.
        ASSERT_NE(m, NoMove) << word;
        // The undo record is dropped after each move, so a line played here cannot be taken back.
        UndoRecord undo;
        make_move(board, m, undo);
    }
}

}  // namespace veskar::test
