#include "board/attack.h"

#include "board/bitboard.h"

namespace veskar {

int reach_mask_table[239];
int reach_step_table[239];
int line_step_table[239];
int step_kind_mask_table[35];

void attack_tables_init() {
    for (int i = 0; i < 239; ++i) {
        reach_mask_table[i] = 0;
        reach_step_table[i] = 0;
        line_step_table[i] = 0;
    }
    for (int& m : step_kind_mask_table) m = 0;

    reach_mask_table[-17 + 119] |= BlackPawnBit;
    reach_mask_table[-15 + 119] |= BlackPawnBit;
    reach_mask_table[15 + 119] |= WhitePawnBit;
    reach_mask_table[17 + 119] |= WhitePawnBit;

    for (int i = 0; knight_steps[i] != 0; ++i) {
        const int d = knight_steps[i];
        reach_mask_table[d + 119] |= KnightBit;
        // A knight's step is its whole jump, so a walk with it arrives at once. line_step_table
        // stays 0 for these differences, meaning no shared line.
        reach_step_table[d + 119] = d;
    }
    for (int i = 0; bishop_steps[i] != 0; ++i) {
        const int d = bishop_steps[i];
        step_kind_mask_table[d + 17] = BishopBit;
        for (int k = 1; k <= 7; ++k) {
            reach_mask_table[k * d + 119] |= BishopBit;
            reach_step_table[k * d + 119] = d;
            line_step_table[k * d + 119] = d;
        }
    }
    for (int i = 0; rook_steps[i] != 0; ++i) {
        const int d = rook_steps[i];
        step_kind_mask_table[d + 17] = RookBit;
        for (int k = 1; k <= 7; ++k) {
            reach_mask_table[k * d + 119] |= RookBit;
            reach_step_table[k * d + 119] = d;
            line_step_table[k * d + 119] = d;
        }
    }
    // Only the mask is needed here: the k = 1 passes above have already stored the king's steps.
    for (int i = 0; king_steps[i] != 0; ++i) reach_mask_table[king_steps[i] + 119] |= KingBit;
}

bool is_attacked(const Board& board, int sq, int colour) {
    const int s = sq - pawn_push_step[colour];
    const int pawn = pawn_of_colour[colour];
    if (board.square[s + 1] == pawn || board.square[s - 1] == pawn) return true;

    if constexpr (WideWords) {
        // Only the men on the square's lines and knight squares (the king's squares among
        // them) can reach it; a slider's path is read from the occupancy.
        const int sq64 = square_to_64[sq];
        const Bitboard occupied = board.occupied[White] | board.occupied[Black];
        Bitboard candidates = board.occupied[colour] & ~board.pawns[colour] & man_reach_lines[sq64];
        for (; candidates != 0; candidates &= candidates - 1) {
            const int from64 = lowest_bit(candidates);
            const int from = square_from_64[from64];
            const int code = board.square[from];
            if ((reach_mask(sq - from) & code) == 0) continue;
            if ((code & (BishopBit | RookBit)) == 0 || (between_table[sq64][from64] & occupied) == 0) return true;
        }
        return false;
    }
    for (const int* p = board.piece_list[colour]; *p != 0; ++p) {
        const int from = *p;
        if ((reach_mask(sq - from) & board.square[from]) == 0) continue;
        const int step = reach_step(sq - from);
        int t = from + step;
        while (t != sq && board.square[t] == Empty) t += step;
        if (t == sq) return true;
    }
    return false;
}

bool path_is_clear(const Board& board, int from, int to) {
    // The two squares must share a line or lie a knight's jump apart; otherwise step is 0 and t
    // never advances.
    const int step = reach_step(to - from);
    for (int t = from + step; t != to; t += step) {
        if (board.square[t] != Empty) return false;
    }
    return true;
}

bool is_pinned(const Board& board, int sq, int colour) {
    const int king = board.piece_list[colour][0];
    // The step leads from sq towards the king. With the king at sq - 32 it is -16, and the second
    // walk goes by +16 to find a slider behind the man.
    const int step = line_step(king - sq);
    if (step == 0) return false;

    int t = sq + step;
    while (board.square[t] == Empty) t += step;
    if (t != king) return false;

    t = sq - step;
    while (board.square[t] == Empty) t -= step;
    const int x = board.square[t];
    return (x & colour_bit(colour ^ 1)) != 0 && (x & step_kind_mask(step)) != 0;
}

namespace {

// The men of the enemy list that give check, in list order (entry 0, the enemy king,
// cannot), recorded after the pawns; the walk along the mailbox.
template <typename Record>
inline void piece_checkers_by_list(const Board& board, int k, int enemy, Record record) {
    for (const int* p = board.piece_list[enemy] + 1; *p != 0; ++p) {
        const int from = *p;
        const int code = board.square[from];
        if ((reach_mask(k - from) & code) == 0) continue;
        if ((code & (BishopBit | RookBit)) == 0) {
            record(from, 0);
            continue;
        }
        const int step = line_step(k - from);
        int t = from + step;
        while (board.square[t] == Empty) t += step;
        if (t == k) record(from, -step);
    }
}

}  // namespace

void compute_checkers(CheckerList& checkers, const Board& board) {
    const int c = board.turn;
    const int enemy = c ^ 1;
    const int k = board.piece_list[c][0];
    int n = 0;

    // A set-up position may put the side to move in check three or four times over;
    // the list keeps two checkers, which already means that only the king can move.
    auto record = [&](int sq, int inc) {
        if (n >= MaxCheckers) return;
        checkers.square[n] = sq;
        checkers.inc[n] = inc;
        ++n;
    };

    const int s = k - pawn_push_step[enemy];
    const int enemy_pawn = pawn_of_colour[enemy];
    if (board.square[s + 1] == enemy_pawn) record(s + 1, 0);
    if (board.square[s - 1] == enemy_pawn) record(s - 1, 0);

    if constexpr (WideWords) {
        // Only a man on a knight square or a line of the king can give check: the few such
        // men are tested, a free path read from the occupancy. Two pieces giving check at
        // once (rare) are recorded by the list walk, which keeps their list order.
        const int k64 = square_to_64[k];
        const Bitboard occupied = board.occupied[White] | board.occupied[Black];
        Bitboard candidates = board.occupied[enemy] & ~board.pawns[enemy] &
                              ~square_bit[board.piece_list[enemy][0]] &
                              man_reach_lines[k64];
        int found_square = 0;
        int found_inc = 0;
        int found = 0;
        for (; candidates != 0; candidates &= candidates - 1) {
            const int from64 = lowest_bit(candidates);
            const int from = square_from_64[from64];
            const int code = board.square[from];
            if ((reach_mask(k - from) & code) == 0) continue;
            int inc = 0;
            if ((code & (BishopBit | RookBit)) != 0) {
                if ((between_table[k64][from64] & occupied) != 0) continue;
                inc = -line_step(k - from);
            }
            found_square = from;
            found_inc = inc;
            ++found;
        }
        if (found == 1) record(found_square, found_inc);
        else if (found > 1) piece_checkers_by_list(board, k, enemy, record);
    } else {
        piece_checkers_by_list(board, k, enemy, record);
    }
    checkers.count = n;
    checkers.square[n] = 0;
    checkers.inc[n] = 0;
}

}  // namespace veskar
