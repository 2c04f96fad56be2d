// Check evasions: king moves, captures of a single checker, and interpositions against
// a single sliding checker, in that order. The legal form settles legality on the fly
// (an attack walk for king destinations, the pin test for every other man, a full
// make/test/unmake for the rare en-passant capture), so nothing is made and unmade for
// the common moves; the stop form only answers whether any legal evasion exists.
#include "movegen/movegen.h"

#include "board/make_move.h"
#include "movegen/gen_inline.h"

namespace veskar {

namespace {

using namespace movegen_detail;

// Appends a move, or in the stop form reports that one exists.
#define VESKAR_EVADE(code)                                                   \
    do {                                                                     \
        if (Stop) return true;                                               \
        list.move[list.size++] = static_cast<Move>(code);                    \
    } while (0)

#define VESKAR_EVADE_PAWN(from, to)                                          \
    do {                                                                     \
        if (Stop) return true;                                               \
        if (promotion_rank[to] != 0) {                                       \
            append_promotions(list, from, to);                               \
        } else {                                                             \
            append(list, from, to);                                          \
        }                                                                    \
    } while (0)

// An en-passant capture is worth trying against the check when it takes the checker
// (the pawn that has just advanced two ranks) or when its destination lies on the line
// between the king and a sliding checker. The second case needs a set-up position (in
// a game the double step cannot leave the en-passant square on such a line), but then
// the capture is a real evasion and must not be missed.
inline bool en_passant_may_evade(int ep, int king, int checker, int check_step) {
    if (checker == (ep ^ 16)) return true;
    return check_step != 0 && line_step(ep - king) == check_step && line_step(checker - ep) == check_step;
}

// 1. King moves. A step straight away from a sliding checker stays on its line; with the
// king still on its square the attack walk could not see that, so it is excluded.
template <bool Legal, bool Stop>
bool king_evasions(MoveList& list, const Board& board, const CheckerList& checkers) {
    const int colour = board.turn;
    const int enemy_colour = colour ^ 1;
    const int king = board.piece_list[colour][0];
    const int away0 = -checkers.inc[0];
    const int away1 = -checkers.inc[1];
    if constexpr (WideWords) {
        // The destinations as a set, lowest square first: the order of king_steps. The
        // second checker's step is 0 when there is one, which names the king's own square.
        const int king64 = square_to_64[king];
        Bitboard targets = king_reach[king64] & ~board.occupied[colour] &
                           ~(square_bit[king + away0] | square_bit[king + away1]);
        for (; targets != 0; targets &= targets - 1) {
            const int t64 = lowest_bit(targets);
            if (Legal && is_attacked(board, square_from_64[t64], enemy_colour)) continue;
            VESKAR_EVADE(king64 << MoveFromShift | t64);
        }
    } else {
        const int enemy = colour_bit(enemy_colour);
        for (const int* steps = king_steps; *steps != 0; ++steps) {
            const int step = *steps;
            if (step == away0 || step == away1) continue;
            const int t = king + step;
            const int target = board.square[t];
            if (target != Empty && (target & enemy) == 0) continue;
            if (Legal && is_attacked(board, t, enemy_colour)) continue;
            VESKAR_EVADE(code_from_to(king, t));
        }
    }
    return false;
}

// The pieces (not the king, not the pawns) that reach target, in piece-list order: the
// captures of the checker and the interpositions on one square alike.
template <bool Legal, bool Stop>
bool pieces_onto(MoveList& list, const Board& board, int colour, int target) {
    for (const int* entry = board.piece_list[colour] + 1; *entry != 0; ++entry) {
        const int from = *entry;
        if (man_reaches(board, from, target, board.square[from]) && (!Legal || !is_pinned(board, from, colour))) {
            VESKAR_EVADE(code_from_to(from, target));
        }
    }
    return false;
}

// 2. Against a single checker: the pawns' captures of it, en passant, the pieces'
// captures, then the interpositions square by square from the king outwards, pawns
// before pieces.
template <bool Legal, bool Stop>
bool captures_and_blocks(MoveList& list, Board& board, const CheckerList& checkers) {
    const int colour = board.turn;
    const int king = board.piece_list[colour][0];
    const int push = pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    const int checker = checkers.square[0];
    const int check_step = checkers.inc[0];

    for (const int from : {checker - push + 1, checker - push - 1}) {
        if (board.square[from] == own_pawn && (!Legal || !is_pinned(board, from, colour))) {
            VESKAR_EVADE_PAWN(from, checker);
        }
    }
    const int ep = board.ep_square;
    if (ep != 0 && en_passant_may_evade(ep, king, checker, check_step)) {
        // Two pawns leave their rank at once and a pawn appears off the check line, so
        // only playing the capture shows whether the king is safe afterwards.
        for (const int from : {ep - push + 1, ep - push - 1}) {
            if (board.square[from] != own_pawn) continue;
            const int code = code_from_to(from, ep) | KindEnPassant;
            if (Legal && !move_keeps_king_safe(code, board)) continue;
            VESKAR_EVADE(code);
        }
    }
    if (pieces_onto<Legal, Stop>(list, board, colour, checker)) return true;

    if (check_step == 0) return false;
    for (int b = king + check_step; b != checker; b += check_step) {
        const int behind = b - push;
        if (board.square[behind] == own_pawn) {
            if (!Legal || !is_pinned(board, behind, colour)) VESKAR_EVADE_PAWN(behind, b);
        } else if (board.square[behind] == Empty && relative_rank_index(b, colour) == FourthRank &&
                   board.square[behind - push] == own_pawn && (!Legal || !is_pinned(board, behind - push, colour))) {
            VESKAR_EVADE(code_from_to(behind - push, b));
        }
        if (pieces_onto<Legal, Stop>(list, board, colour, b)) return true;
    }
    return false;
}

// Against a double check only the king can move.
template <bool Legal, bool Stop>
bool evasions(MoveList& list, Board& board, const CheckerList& checkers) {
    if (king_evasions<Legal, Stop>(list, board, checkers)) return true;
    if (checkers.count > 1) return false;
    return captures_and_blocks<Legal, Stop>(list, board, checkers);
}

#undef VESKAR_EVADE
#undef VESKAR_EVADE_PAWN

}  // namespace

bool gen_evasions(MoveList& list, Board& board, const CheckerList& checkers, bool legal, bool stop) {
    list.size = 0;
    if (legal) {
        return stop ? evasions<true, true>(list, board, checkers) : evasions<true, false>(list, board, checkers);
    }
    return stop ? evasions<false, true>(list, board, checkers) : evasions<false, false>(list, board, checkers);
}

bool has_legal_evasion(Board& board, const CheckerList& checkers) {
    MoveList unused;
    unused.size = 0;
    return evasions<true, true>(unused, board, checkers);
}

}  // namespace veskar
