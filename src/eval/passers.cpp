// Passed pawns: rank bonus, the race against the enemy king, and the free path ahead.
#include "eval/passers.h"

#include <bit>

#include "board/move.h"
#include "movegen/movegen.h"

namespace veskar {

namespace {

constexpr int UnstoppableBase = 920;
constexpr int BlockedBase = 120;
constexpr int FreeBase = 180;

// True when a man of colour c (king included) stands on the pawn's file ahead of it.
bool own_piece_ahead(const Board& board, int c, int pawn) {
    const int f = file_index(pawn);
    const int r = relative_rank_index(pawn, c);
    for (int i = 0; i < board.piece_count[c]; ++i) {
        const int s = board.piece_list[c][i];
        if (file_index(s) == f && relative_rank_index(s, c) > r) return true;
    }
    return false;
}

int passer_base(const Board& board, int c, int q, int front, int promo) {
    const int o = c ^ 1;
    const int own_king = board.piece_list[c][0];
    const int enemy_king = board.piece_list[o][0];
    if (board.piece_count[o] <= 1) {
        if (!own_piece_ahead(board, c, q)) {
            // A pawn at home races from the square in front: it may step twice.
            const int p = relative_rank_index(q, c) == SecondRank ? front : q;
            if (distance(enemy_king, promo) > distance(p, promo) + (board.turn == o ? 1 : 0)) return UnstoppableBase;
        }
        const int f = file_index(q);
        const bool rook_pawn_blocked = file_index(own_king) == f && (f == FileA || f == FileH);
        if (distance(promo, own_king) <= 1 && distance(q, own_king) <= 1 && !rook_pawn_blocked) return UnstoppableBase;
    }
    if (board.square[front] != Empty) return BlockedBase;
    if (exchange_loses(move_make(q, front), board)) return BlockedBase;
    return FreeBase;
}

}  // namespace

void passed_pawns(const Board& board, const PawnEntry& pawns, TermPair passers[2]) {
    for (int c = White; c <= Black; ++c) {
        TermPair out{0, 0};
        const int o = c ^ 1;
        for (unsigned files = pawns.passed_files[c]; files != 0; files &= files - 1) {
            const int f = FileA + std::countr_zero(files);
            const int r = highest_rank[board.pawn_file[c][f]];
            const int q = (r ^ relative_rank_xor[c]) * 16 + f;
            const int front = q + pawn_push_step[c];
            const int promo = (11 ^ relative_rank_xor[c]) * 16 + f;

            out.opening += rank_blend(10, 70, r);
            out.endgame += 20;
            const int base = passer_base(board, c, q, front, promo);
            const int extra = base - 5 * distance(front, board.piece_list[c][0]) +
                              20 * distance(front, board.piece_list[o][0]);
            if (extra > 0) out.endgame += rank_blend(0, extra, r);
        }
        passers[c] = out;
    }
}

}  // namespace veskar
