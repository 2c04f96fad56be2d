// Move generation: pseudo-legal generators in their fixed order (all moves, captures
// and promotions, quiet moves, castling), check evasions, quiet checking moves, the
// full legal list and its count, and the legality and position tests built on them.
#pragma once

#include "board/attack.h"
#include "board/board.h"
#include "board/move.h"

namespace veskar {

void gen_moves(MoveList& list, const Board& board);
void gen_captures(MoveList& list, const Board& board);
// The moves of gen_captures in the order the pickers play them: by victim, dearest
// first (en passant as a pawn taking a pawn), then by attacker, cheapest first, then
// in gen_captures' order; the promotions without a capture last, queen, rook, bishop,
// knight. The order of a stable sort of gen_captures' list by capture_order_value.
void gen_captures_ordered(MoveList& list, const Board& board);
void gen_quiets(MoveList& list, const Board& board);
void gen_castles(MoveList& list, const Board& board);
// Whether m is one of the moves gen_castles gives for the board.
bool castle_is_generated(int m, const Board& board);
void gen_legal_moves(MoveList& list, Board& board);
// The size of the list gen_legal_moves gives, mostly counted without listing the moves
// (perft's last ply).
int count_legal_moves(Board& board);

// Evasions; legal: test each move; stop: return true at the first one instead of listing.
bool gen_evasions(MoveList& list, Board& board, const CheckerList& checkers, bool legal, bool stop);
// gen_evasions' two switches by name.
constexpr bool EvasionsLegal = true;          // legal: each evasion tested
constexpr bool EvasionsPseudoLegal = false;   // legal: the evasions untested
constexpr bool EvasionsFirstOnly = true;      // stop: true at the first legal one (is there any)
constexpr bool EvasionsAll = false;           // stop: the whole list
bool has_legal_evasion(Board& board, const CheckerList& checkers);

void gen_checking_quiets(MoveList& list, Board& board);

bool move_is_plausible(int m, Board& board);
bool quiet_is_plausible(int m, Board& board);
bool move_keeps_king_safe(int m, Board& board);
// The men of the colour (to move, out of check) that stand alone between their king and
// an enemy slider on its line: the pinned men.
Bitboard pinned_men(const Board& board, int colour);
// move_keeps_king_safe for a move of the side to move out of check that is neither en
// passant nor a king's, given pinned_men of that side: a man not pinned keeps the king
// safe, a pinned one only along its pin line.
inline bool unpinned_or_along_pin(int m, const Board& board, Bitboard pinned) {
    const int from64 = move_from_64(m);
    if ((pinned & Bitboard{1} << from64) == 0) return true;
    const int king = board.piece_list[board.turn][0];
    return line_step(king - move_to(m)) == line_step(king - square_from_64[from64]);
}
bool move_gives_check(int m, Board& board);
bool move_is_generated(int m, const Board& board);
bool board_is_checkmate(Board& board);
bool board_is_stalemate(Board& board);   // kept on purpose, though nothing calls it
bool board_is_draw(Board& board);

int exchange_value(int m, const Board& board);
// exchange_value(m, board) < 0, answered at once when an enemy pawn guards the
// destination of a man worth more than a pawn above what it takes.
bool exchange_loses(int m, const Board& board);

}  // namespace veskar
