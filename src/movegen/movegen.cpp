// Pseudo-legal move generation in its fixed order: pieces in list order, each piece's
// steps in increment order, every ray nearest square first with the capture at its end,
// then the pawns (capture towards the a-file, capture towards the h-file, push, double
// push), then en passant, then castling. The search's stable ordering and every
// later tie-break depend on this order, so the staged generators keep it too.
#include "movegen/movegen.h"

#include "movegen/gen_inline.h"

namespace veskar {

namespace {

using namespace movegen_detail;

enum class Stage { All, Captures, Quiets };

template <Stage S>
void gen_piece_moves(MoveList& list, const Board& board, int colour) {
    constexpr bool WantCaptures = S != Stage::Quiets;
    constexpr bool WantQuiets = S != Stage::Captures;
    const int enemy = colour_bit(colour ^ 1);
    for (const int* entry = board.piece_list[colour]; *entry != 0; ++entry) {
        const int from = *entry;
        const int piece = board.square[from];
        const int* steps = piece_steps[piece];
        if ((piece & SliderBits) != 0) {
            for (; *steps != 0; ++steps) {
                const int step = *steps;
                int t = from + step;
                while (board.square[t] == Empty) {
                    if (WantQuiets) append(list, from, t);
                    t += step;
                }
                if (WantCaptures && (board.square[t] & enemy) != 0) append(list, from, t);
            }
        } else {
            for (; *steps != 0; ++steps) {
                const int t = from + *steps;
                const int target = board.square[t];
                if (S == Stage::All) {
                    if (target == Empty || (target & enemy) != 0) append(list, from, t);
                } else if (S == Stage::Captures) {
                    if ((target & enemy) != 0) append(list, from, t);
                } else {
                    if (target == Empty) append(list, from, t);
                }
            }
        }
    }
}

// A pawn capture or push onto t: four promotions on the last rank, else one move.
inline void append_pawn_move(MoveList& list, int from, int t) {
    if (promotion_rank[t] != 0) {
        append_promotions(list, from, t);
    } else {
        append(list, from, t);
    }
}

template <Stage S>
void gen_pawn_moves(MoveList& list, const Board& board, int colour) {
    const int enemy = colour_bit(colour ^ 1);
    const int push = pawn_push_step[colour];
    for (const int* entry = board.pawn_list[colour]; *entry != 0; ++entry) {
        const int from = *entry;
        const int t = from + push;
        if (S != Stage::Quiets) {
            if ((board.square[t - 1] & enemy) != 0) append_pawn_move(list, from, t - 1);
            if ((board.square[t + 1] & enemy) != 0) append_pawn_move(list, from, t + 1);
        }
        if (board.square[t] != Empty) continue;
        const bool promotes = promotion_rank[t] != 0;
        if (S == Stage::Captures) {
            if (promotes) append_promotions(list, from, t);
        } else if (S == Stage::Quiets) {
            if (promotes) continue;
            append(list, from, t);
            if (relative_rank_index(from, colour) == RelativeRank2 && board.square[t + push] == Empty) {
                append(list, from, t + push);
            }
        } else {
            if (promotes) {
                append_promotions(list, from, t);
                continue;
            }
            append(list, from, t);
            if (relative_rank_index(from, colour) == RelativeRank2 && board.square[t + push] == Empty) {
                append(list, from, t + push);
            }
        }
    }
}

// The en-passant square is set only when an own pawn stands beside the pawn that has
// just advanced, so at least one of the two squares holds a capturer.
void gen_en_passant(MoveList& list, const Board& board, int colour) {
    const int ep = board.ep_square;
    if (ep == 0) return;
    const int advanced = ep - pawn_push_step[colour];
    const int own_pawn = pawn_of_colour[colour];
    if (board.square[advanced + 1] == own_pawn) append_kind(list, advanced + 1, ep, KindEnPassant);
    if (board.square[advanced - 1] == own_pawn) append_kind(list, advanced - 1, ep, KindEnPassant);
}

}  // namespace

void gen_moves(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_piece_moves<Stage::All>(list, board, colour);
    gen_pawn_moves<Stage::All>(list, board, colour);
    gen_en_passant(list, board, colour);
    gen_castles(list, board);
}

void gen_captures(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_piece_moves<Stage::Captures>(list, board, colour);
    gen_pawn_moves<Stage::Captures>(list, board, colour);
    gen_en_passant(list, board, colour);
}

void gen_quiets(MoveList& list, const Board& board) {
    list.size = 0;
    const int colour = board.turn;
    gen_piece_moves<Stage::Quiets>(list, board, colour);
    gen_pawn_moves<Stage::Quiets>(list, board, colour);
    gen_castles(list, board);
}

// Only the passing square is tested here: castling is generated only outside check (in
// check the evasion generator runs), and the king's destination is tested with every
// king move by move_keeps_king_safe.
void gen_castles(MoveList& list, const Board& board) {
    const int flags = board.castle_flags;
    const int* square = board.square;
    if (board.turn == White) {
        if ((flags & 1) != 0 && square[SquareF1] == Empty && square[SquareG1] == Empty &&
            !is_attacked(board, SquareF1, Black)) {
            append_kind(list, SquareE1, SquareG1, KindCastle);
        }
        if ((flags & 2) != 0 && square[SquareD1] == Empty && square[SquareC1] == Empty &&
            square[SquareB1] == Empty && !is_attacked(board, SquareD1, Black)) {
            append_kind(list, SquareE1, SquareC1, KindCastle);
        }
    } else {
        if ((flags & 4) != 0 && square[SquareF8] == Empty && square[SquareG8] == Empty &&
            !is_attacked(board, SquareF8, White)) {
            append_kind(list, SquareE8, SquareG8, KindCastle);
        }
        if ((flags & 8) != 0 && square[SquareD8] == Empty && square[SquareC8] == Empty &&
            square[SquareB8] == Empty && !is_attacked(board, SquareD8, White)) {
            append_kind(list, SquareE8, SquareC8, KindCastle);
        }
    }
}

void gen_legal_moves(MoveList& list, Board& board) {
    CheckerList checkers;
    compute_checkers(checkers, board);
    if (checkers.count > 0) {
        gen_evasions(list, board, checkers, true, false);
        return;
    }
    gen_moves(list, board);
    int kept = 0;
    for (int n = 0; n < list.size; ++n) {
        const Move m = list.move[n];
        if (move_keeps_king_safe(m, board)) list.move[kept++] = m;
    }
    list.size = kept;
}

}  // namespace veskar
