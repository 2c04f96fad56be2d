// Pawn-structure entries, their lookup in a caller's pawn table, and the rank bit-set tables.
#include "eval/pawns.h"


#include "eval/weights.h"
#include "platform/platform.h"
#include "settings/options.h"

namespace veskar {

int rank_bit[16];
int ranks_below[16];
int ranks_up_to[16];
int ranks_above[16];
int ranks_from[16];
int next_rank[16];
int next_two_ranks[16];
int next_three_ranks[16];
int lowest_rank[256];
int highest_rank[256];
int rank_popcount[256];
int rank_mirror[256];

const int passer_rank_scale[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};


namespace {

// Bonus of a candidate passer: grows with its advance like a passed pawn's.
int candidate_bonus(int base, int top, int rank) { return base + (top * passer_rank_scale[rank] + PasserRankScaleUnit / 2) / PasserRankScaleUnit; }

}  // namespace

void rank_bit_tables_init() {
    for (int ri = 0; ri < 16; ++ri) {
        rank_bit[ri] = ranks_below[ri] = ranks_up_to[ri] = ranks_above[ri] = ranks_from[ri] = 0;
        next_rank[ri] = next_two_ranks[ri] = next_three_ranks[ri] = 0;
    }
    for (int ri = 4; ri <= 11; ++ri) rank_bit[ri] = 1 << (ri - 4);
    for (int ri = 4; ri <= 11; ++ri) {
        ranks_below[ri] = rank_bit[ri] - 1;
        ranks_up_to[ri] = ranks_below[ri] | rank_bit[ri];
        ranks_above[ri] = ~ranks_up_to[ri] & 0xFF;
        ranks_from[ri] = rank_bit[ri] | ranks_above[ri];
        next_rank[ri] = rank_bit[ri + 1];
        next_two_ranks[ri] = rank_bit[ri + 1] | rank_bit[ri + 2];
        next_three_ranks[ri] = next_two_ranks[ri] | rank_bit[ri + 3];
    }
    for (int s = 0; s < 256; ++s) {
        int low = 11, high = 4, count = 0, mirror = 0;
        bool found = false;
        for (int bit = 0; bit < 8; ++bit) {
            if ((s & (1 << bit)) == 0) continue;
            if (!found) low = bit + 4;
            found = true;
            high = bit + 4;
            ++count;
            mirror |= 1 << (7 - bit);
        }
        lowest_rank[s] = low;
        highest_rank[s] = high;
        rank_popcount[s] = count;
        rank_mirror[s] = mirror;
    }
}

void pawn_compute(PawnEntry& entry, const Board& board) {
    int op[2] = {0, 0};
    int eg[2] = {0, 0};
    entry.lock = static_cast<std::uint32_t>(board.pawn_key >> 32);
    entry.second_rank_flag[White] = entry.second_rank_flag[Black] = 0;
    entry.passed_files[White] = entry.passed_files[Black] = 0;
    entry.single_file_square[White] = entry.single_file_square[Black] = 0;

    for (int c = White; c <= Black; ++c) {
        const int o = c ^ 1;
        const int* own_file = board.pawn_file[c];
        const int* opp_raw = board.pawn_file[o];
        auto opp = [opp_raw](int x) { return rank_mirror[opp_raw[x]]; };
        int files_seen = 0;

        for (int i = 0; i < board.pawn_count[c]; ++i) {
            const int sq = board.pawn_list[c][i];
            const int f = file_index(sq);
            const int r = relative_rank_index(sq, c);
            const int adj = own_file[f - 1] | own_file[f + 1];
            const int adj_opp = opp(f - 1) | opp(f + 1);
            const int file = own_file[f] | opp(f);

            files_seen |= 1 << (f - FileA);
            if (r == SecondRank) entry.second_rank_flag[c] = 1;

            const bool doubled = (own_file[f] & ranks_below[r]) != 0;
            const bool isolated = adj == 0;
            bool backward = false;
            if (adj != 0 && (adj & ranks_up_to[r]) == 0) {
                if ((adj & rank_bit[r + 1]) != 0) {
                    backward = (adj_opp & next_two_ranks[r]) != 0 || (file & rank_bit[r + 1]) != 0;
                } else if (r == SecondRank && (adj & rank_bit[7]) != 0) {
                    // A pawn at home whose nearest neighbour stands two ranks ahead can
                    // still catch up with a double step, unless that is prevented.
                    backward = (adj_opp & (rank_bit[6] | rank_bit[7] | rank_bit[8])) != 0 ||
                               (file & (rank_bit[6] | rank_bit[7])) != 0;
                } else {
                    backward = true;
                }
            }
            const bool open = (file & ranks_above[r]) == 0;
            bool candidate = false;
            if (open) {
                if ((adj_opp & ranks_above[r]) == 0) {
                    entry.passed_files[c] = static_cast<std::uint8_t>(entry.passed_files[c] | (1 << (f - FileA)));
                } else {
                    const int helpers = rank_popcount[own_file[f - 1] & ranks_up_to[r]] +
                                        rank_popcount[own_file[f + 1] & ranks_up_to[r]];
                    const int sentries = rank_popcount[opp(f - 1) & ranks_above[r]] +
                                         rank_popcount[opp(f + 1) & ranks_above[r]];
                    if (helpers - sentries >= 0) {
                        const int supporters = rank_popcount[own_file[f - 1] & rank_bit[r - 1]] +
                                               rank_popcount[own_file[f + 1] & rank_bit[r - 1]];
                        const int attackers = rank_popcount[opp(f - 1) & rank_bit[r + 1]] +
                                              rank_popcount[opp(f + 1) & rank_bit[r + 1]];
                        candidate = supporters - attackers >= 0;
                    }
                }
            }

            if (doubled) {
                op[c] -= 10;
                eg[c] -= 20;
            }
            if (isolated) {
                op[c] -= open ? 20 : 10;
                eg[c] -= 20;
            }
            if (backward) {
                op[c] -= open ? 16 : 8;
                eg[c] -= 10;
            }
            if (candidate) {
                op[c] += candidate_bonus(5, 50, r);
                eg[c] += candidate_bonus(10, 100, r);
            }
        }

        // All pawns on one file: the draw rules want to know where the front pawn is.
        if (files_seen != 0 && (files_seen & (files_seen - 1)) == 0) {
            int f = FileA;
            while ((files_seen & (1 << (f - FileA))) == 0) ++f;
            const int rear = lowest_rank[own_file[f]];
            if (((opp(f - 1) | opp(f + 1)) & ranks_above[rear]) == 0)
                entry.single_file_square[c] = static_cast<std::uint8_t>(highest_rank[own_file[f]] * 16 + f);
        }
    }

    entry.opening = static_cast<std::int16_t>(apply_weight(op[White] - op[Black], eval_weights.weight_pawn_structure));
    entry.endgame = static_cast<std::int16_t>(apply_weight(eg[White] - eg[Black], eval_weights.weight_pawn_structure));
}

void pawn_get(PawnEntry& entry, const Board& board, PawnTable& table) {
    PawnEntry& slot = table.entries[static_cast<std::uint32_t>(board.pawn_key) & static_cast<std::uint32_t>(table.mask)];
    if (slot.lock == static_cast<std::uint32_t>(board.pawn_key >> 32)) {
        entry = slot;
        return;
    }
    pawn_compute(entry, board);
    slot = entry;
}


void pawn_read_options() { eval_weights.weight_pawn_structure = weight_from_percent(option_get_spin(OptionId::PawnStructure)); }

void pawn_init() {
    pawn_read_options();
}

}  // namespace veskar
