// Legality and position tests. The search plays moves from the generators, the
// transposition table and the killer slots; these tests settle what each source needs
// (is an arbitrary code a pseudo-legal move here, does a pseudo-legal move leave the
// own king safe, does it give check) from the board geometry, making the move only for
// the rare special kinds. Mate, stalemate and the draw rules live here because they
// need the generators.
#include "movegen/movegen.h"

#include "board/make_move.h"
#include "movegen/gen_inline.h"

namespace veskar {

namespace {

using namespace movegen_detail;

// Normal-kind pawn and piece moves: the geometric part shared by both plausibility
// tests. quiet demands an empty destination.
bool normal_move_fits(int m, const Board& board, bool quiet) {
    const int colour = board.turn;
    const int from = move_from(m);
    const int to = move_to(m);
    const int piece = board.square[from];
    const int target = board.square[to];
    if ((piece & colour_bit(colour)) == 0 || (target & colour_bit(colour)) != 0) return false;
    if (quiet && target != Empty) return false;
    const int difference = to - from;
    if ((piece & PawnBits) != 0) {
        if (promotion_rank[to] != 0) return false;
        const int push = pawn_push_step[colour];
        if (target == Empty) {
            if (difference == push) return true;
            return difference == 2 * push && relative_rank_index(from, colour) == SecondRank &&
                   board.square[from + push] == Empty;
        }
        return difference == push + 1 || difference == push - 1;
    }
    return man_reaches(board, from, to, piece);
}

}  // namespace

bool move_is_generated(int m, const Board& board) {
    MoveList list;
    gen_moves(list, board);
    for (int n = 0; n < list.size; ++n) {
        if (list.move[n] == m) return true;
    }
    return false;
}

// A normal-kind code carries no promotion bits when a generator makes it, so such a
// code (possible only from a damaged hash or killer slot) is refused outright.
bool move_is_plausible(int m, Board& board) {
    if (move_kind(m) == KindCastle) return castle_is_generated(m, board);
    if (move_kind(m) != KindNormal) return move_is_generated(m, board);
    if ((m & PromotionPieceMask) != 0) return false;
    return normal_move_fits(m, board, false);
}

bool quiet_is_plausible(int m, Board& board) {
    const int kind = move_kind(m);
    if (kind == KindCastle) return castle_is_generated(m, board);
    if (kind != KindNormal || (m & PromotionPieceMask) != 0) return false;
    return normal_move_fits(m, board, true);
}

namespace {

// The kinds the geometry does not settle, played on the board: en passant for the own
// king's safety; castling, promotion and en passant for the check. Kept out of line, so
// that the tests of the common moves need no frame of their own.
// Whether, after m, the king of king_colour stands attacked.
[[gnu::noinline]] bool king_attacked_after(int m, Board& board, int king_colour) {
    UndoRecord undo;
    make_move_bare(board, m, undo);
    const bool attacked = is_attacked(board, board.piece_list[king_colour][0], king_colour ^ 1);
    unmake_move_bare(board, m, undo);
    return attacked;
}

bool en_passant_keeps_king_safe(int m, Board& board) { return !king_attacked_after(m, board, board.turn); }
bool special_move_gives_check(int m, Board& board) { return king_attacked_after(m, board, board.turn ^ 1); }

}  // namespace

bool move_keeps_king_safe(int m, Board& board) {
    // Both pawns leave their rank at once: only playing the move shows the king's fate.
    if (move_kind(m) == KindEnPassant) [[unlikely]] return en_passant_keeps_king_safe(m, board);
    return king_safe_without_playing(board, move_from(m), move_to(m), board.turn);
}

Bitboard pinned_men(const Board& board, int colour) {
    const int king = board.piece_list[colour][0];
    const int king64 = square_to_64[king];
    const Bitboard occupied = board.occupied[White] | board.occupied[Black];
    const Bitboard own = board.occupied[colour];
    const PieceKinds enemy = piece_kinds(board, colour ^ 1);
    Bitboard pinned = 0;
    for (const int* slider = enemy.queens; slider != enemy.knights; ++slider) {
        const int sq = *slider;
        const int step = line_step(king - sq);
        if ((board.square[sq] & step_kind_mask(step)) == 0) continue;   // off the king's lines too
        const Bitboard men = between_table[square_to_64[sq]][king64] & occupied;
        if ((men & (men - 1)) == 0) pinned |= men & own;
    }
    return pinned;
}

// A normal move checks directly from its destination (the path from there to the king
// free of men; the mover's own square is never on it, or the king would stand in check
// already), or it uncovers an own slider's line through its origin and leaves that line.
bool move_gives_check(int m, Board& board) {
    if (move_kind(m) != KindNormal) [[unlikely]] return special_move_gives_check(m, board);
    const int colour = board.turn;
    const int from64 = move_from_64(m);
    const int to64 = move_to_64(m);
    const int from = square_from_64[from64];
    const int to = square_from_64[to64];
    const int enemy_king = board.piece_list[colour ^ 1][0];
    const int king64 = square_to_64[enemy_king];
    const Bitboard occupied = board.occupied[White] | board.occupied[Black];

    if ((reach_mask(enemy_king - to) & board.square[from]) != 0 && (between_table[to64][king64] & occupied) == 0) {
        return true;
    }

    const int step = line_step(enemy_king - from);
    if (step == 0) return false;
    if ((between_table[from64][king64] & occupied) != 0) return false;
    const int behind = board.square[first_occupied(board, from, -step)];
    return (behind & colour_bit(colour)) != 0 && (behind & step_kind_mask(step)) != 0 &&
           line_step(enemy_king - to) != step;
}

bool board_is_checkmate(Board& board) {
    CheckerList checkers;
    compute_checkers(checkers, board);
    return checkers.count > 0 && !has_legal_evasion(board, checkers);
}

bool board_is_stalemate(Board& board) {
    const int colour = board.turn;
    if (is_attacked(board, board.piece_list[colour][0], colour ^ 1)) return false;
    MoveList list;
    gen_moves(list, board);
    for (int n = 0; n < list.size; ++n) {
        if (move_keeps_king_safe(list.move[n], board)) return false;
    }
    return true;
}

// Positions before the last capture or pawn move cannot recur, so the walk back stops
// at the halfmove clock; one earlier occurrence with the same side to move is enough.
bool board_is_draw(Board& board) {
    const int clock = board.halfmove_clock;
    if (clock > 100) return true;
    if (clock == 100) return !board_is_checkmate(board);
    if (clock <= 3) return false;
    for (int back = 4; back <= clock; back += 2) {
        if (board.history[board.history_size - back] == board.key) return true;
    }
    return false;
}

}  // namespace veskar
