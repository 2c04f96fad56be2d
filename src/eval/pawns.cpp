// Pawn-structure entries, their lookup in a caller's pawn table, and the rank bit-set tables.
#include "eval/pawns.h"

#include "board/bitboard.h"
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

// Index 4 is the first rank, so the scale starts on the fourth (index 7) and is full on the
// seventh (index 10). A candidate on index 8 gets 5 + (50 * 77 + 128) / 256 = 20 in the opening.
const int passer_rank_scale[16] = {0, 0, 0, 0, 0, 0, 0, 26, 77, 154, 256, 0, 0, 0, 0, 0};


namespace {

// One colour's pawn files (a rank bit-set per file) and the opponent's, the opponent's
// mirrored into this colour's ranks.
struct PawnFiles {
    const int* own;
    const int* theirs;
    int opp(int f) const { return rank_mirror[theirs[f]]; }
};

// A pawn with neighbours on the files beside it but none level with it or behind.
// adj, adj_opp: the neighbouring files' own and enemy pawns; file: both sides' pawns on
// its own file.
bool backward_pawn(int adj, int adj_opp, int file, int r) {
    if (adj == 0 || (adj & ranks_up_to[r]) != 0) return false;
    if ((adj & rank_bit[r + 1]) != 0) return (adj_opp & next_two_ranks[r]) != 0 || (file & rank_bit[r + 1]) != 0;
    if (r == SecondRank && (adj & rank_bit[7]) != 0) {
        // A pawn at home whose nearest neighbour stands two ranks ahead can still catch
        // up with a double step, unless that is prevented.
        return (adj_opp & (rank_bit[6] | rank_bit[7] | rank_bit[8])) != 0 || (file & (rank_bit[6] | rank_bit[7])) != 0;
    }
    return true;
}

// An open pawn that is not passed: a candidate when its own pawns beside it, level or
// behind, are as many as the enemy's ahead, and its supporters as many as its attackers.
bool candidate_pawn(const PawnFiles& files, int f, int r) {
    const int helpers = rank_popcount[files.own[f - 1] & ranks_up_to[r]] + rank_popcount[files.own[f + 1] & ranks_up_to[r]];
    const int sentries = rank_popcount[files.opp(f - 1) & ranks_above[r]] + rank_popcount[files.opp(f + 1) & ranks_above[r]];
    if (helpers - sentries < 0) return false;
    const int supporters = rank_popcount[files.own[f - 1] & rank_bit[r - 1]] + rank_popcount[files.own[f + 1] & rank_bit[r - 1]];
    const int attackers = rank_popcount[files.opp(f - 1) & rank_bit[r + 1]] + rank_popcount[files.opp(f + 1) & rank_bit[r + 1]];
    return supporters - attackers >= 0;
}

// Bonus of a candidate passer: grows with its advance like a passed pawn's.
int candidate_bonus(int base, int top, int rank) { return base + (top * passer_rank_scale[rank] + PasserRankScaleUnit / 2) / PasserRankScaleUnit; }

void add_candidate_bonus(int rank, int& op, int& eg) {
    op += candidate_bonus(5, 50, rank);
    eg += candidate_bonus(10, 100, rank);
}

// The structure penalties, opening and endgame; an isolated or backward pawn with no pawn
// ahead on its file pays the larger opening one.
constexpr int DoubledOpening = 10, DoubledEndgame = 20;
constexpr int IsolatedOpening = 10, IsolatedOpenFileOpening = 20, IsolatedEndgame = 20;
constexpr int BackwardOpening = 8, BackwardOpenFileOpening = 16, BackwardEndgame = 10;

// The penalties and the candidate bonus of the pawn on file f, relative rank r, added to
// its colour's sums; a passed pawn's file marked in passed (bit file index - 4).
void pawn_terms(const PawnFiles& files, int f, int r, int& op, int& eg, std::uint8_t& passed) {
    const int adj = files.own[f - 1] | files.own[f + 1];
    const int adj_opp = files.opp(f - 1) | files.opp(f + 1);
    const int file = files.own[f] | files.opp(f);
    const bool open = (file & ranks_above[r]) == 0;   // no pawn ahead on its file
    if ((files.own[f] & ranks_below[r]) != 0) {       // doubled
        op -= DoubledOpening;
        eg -= DoubledEndgame;
    }
    if (adj == 0) {                                   // isolated
        op -= open ? IsolatedOpenFileOpening : IsolatedOpening;
        eg -= IsolatedEndgame;
    }
    if (backward_pawn(adj, adj_opp, file, r)) {
        op -= open ? BackwardOpenFileOpening : BackwardOpening;
        eg -= BackwardEndgame;
    }
    if (!open) return;
    if ((adj_opp & ranks_above[r]) == 0) {
        passed = static_cast<std::uint8_t>(passed | (1 << (f - FileA)));
    } else if (candidate_pawn(files, f, r)) {
        add_candidate_bonus(r, op, eg);
    }
}

// The same facts from the pawns' sets, all pawns of a colour at once: the sets turned so
// that the colour they are seen from moves up the board (White's as they are, Black's
// mirrored rank for rank), and each set below holding the colour's pawns that have the
// property, on their squares.
inline Bitboard upward(Bitboard b, int colour) { return colour == White ? b : __builtin_bswap64(b); }
inline Bitboard beside(Bitboard b) { return ((b & ~FileABits) >> 1) | ((b & ~FileHBits) << 1); }
inline Bitboard fill_up(Bitboard b) {
    b |= b << 8;
    b |= b << 16;
    return b | b << 32;
}
inline Bitboard fill_down(Bitboard b) {
    b |= b >> 8;
    b |= b >> 16;
    return b | b >> 32;
}
constexpr Bitboard SecondRankBits = 0xFFULL << 8;

struct PawnSets {
    Bitboard open;       // no pawn ahead on its file
    Bitboard doubled;    // an own pawn behind it on its file
    Bitboard isolated;   // no own pawn on the files beside it
    Bitboard backward;   // as backward_pawn says
    Bitboard passed;     // open, and no enemy pawn ahead on the files beside it
};

PawnSets pawn_sets(Bitboard own, Bitboard enemy) {
    const Bitboard both = own | enemy;
    PawnSets p;
    p.open = own & ~fill_down(both >> 8);
    p.doubled = own & fill_up(own << 8);
    const Bitboard neighbours = beside(fill_down(fill_up(own)));
    p.isolated = own & ~neighbours;
    // Backward: neighbours, all ahead of it. The nearest one rank ahead: held back when an
    // enemy pawn beside it one or two ranks ahead or a pawn in front stops the step. At
    // home with the nearest two ranks ahead: when an enemy pawn beside it one to three
    // ranks ahead or a pawn on the next two squares stops the double step. Otherwise always.
    const Bitboard ahead_only = own & neighbours & ~beside(fill_up(own));
    const Bitboard one_ahead = ahead_only & beside(own >> 8);
    const Bitboard home_two_ahead = ahead_only & ~one_ahead & SecondRankBits & beside(own >> 16);
    p.backward = (ahead_only & ~one_ahead & ~home_two_ahead) |
                 (one_ahead & (beside((enemy >> 8) | (enemy >> 16)) | (both >> 8))) |
                 (home_two_ahead & (beside((enemy >> 8) | (enemy >> 16) | (enemy >> 24)) | (both >> 8) | (both >> 16)));
    p.passed = p.open & ~beside(fill_down(enemy >> 8));
    return p;
}

// All pawns on one file (files_seen: bit per file holding a pawn) with no enemy pawn
// beside them ahead of the rear one: the square of the front pawn, which the draw rules
// read; otherwise 0.
std::uint8_t single_file_square(const PawnFiles& files, int files_seen) {
    if (files_seen == 0 || (files_seen & (files_seen - 1)) != 0) return 0;
    int f = FileA;
    while ((files_seen & (1 << (f - FileA))) == 0) ++f;
    const int rear = lowest_rank[files.own[f]];
    if (((files.opp(f - 1) | files.opp(f + 1)) & ranks_above[rear]) != 0) return 0;
    return static_cast<std::uint8_t>(highest_rank[files.own[f]] * 16 + f);
}

}  // namespace

// Must run before the first pawn_compute, which reads these tables for every pawn; pawn_init does
// not call it.
void rank_bit_tables_init() {
    for (int ri = 0; ri < 16; ++ri) {
        rank_bit[ri] = ranks_below[ri] = ranks_up_to[ri] = ranks_above[ri] = ranks_from[ri] = 0;
        next_rank[ri] = next_two_ranks[ri] = next_three_ranks[ri] = 0;
    }
    // All rank bits must be set before the next loop, which reads up to three entries ahead;
    // entries 12 to 14 stay 0, so sets end at the last rank.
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

// Pawn by pawn: where 64-bit words cost twice (a 32-bit processor) this is the cheaper way.
void pawn_compute_by_pawns(PawnEntry& entry, const Board& board) {
    entry.lock = static_cast<std::uint32_t>(board.pawn_key >> 32);
    int op[2] = {0, 0};
    int eg[2] = {0, 0};
    for (int c = White; c <= Black; ++c) {
        const PawnFiles files{board.pawn_file[c], board.pawn_file[c ^ 1]};
        int files_seen = 0;
        std::uint8_t passed = 0;
        entry.second_rank_flag[c] = 0;
        for (int i = 0; i < board.pawn_count[c]; ++i) {
            const int sq = board.pawn_list[c][i];
            const int f = file_index(sq);
            const int r = relative_rank_index(sq, c);
            files_seen |= 1 << (f - FileA);
            if (r == SecondRank) entry.second_rank_flag[c] = 1;
            pawn_terms(files, f, r, op[c], eg[c], passed);
        }
        entry.passed_files[c] = passed;
        entry.single_file_square[c] = single_file_square(files, files_seen);
    }
    entry.opening = static_cast<std::int16_t>(apply_weight(op[White] - op[Black], eval_weights.weight_pawn_structure));
    entry.endgame = static_cast<std::int16_t>(apply_weight(eg[White] - eg[Black], eval_weights.weight_pawn_structure));
}

// By the sets: the penalties counted per set; only the open pawns that are not passed are
// looked at one by one, for the candidate test.
void pawn_compute_by_sets(PawnEntry& entry, const Board& board) {
    entry.lock = static_cast<std::uint32_t>(board.pawn_key >> 32);
    int op[2] = {0, 0};
    int eg[2] = {0, 0};
    for (int c = White; c <= Black; ++c) {
        const Bitboard own = upward(board.pawns[c], c);
        const PawnSets p = pawn_sets(own, upward(board.pawns[c ^ 1], c));
        // pawn_terms' penalties, counted per set.
        const int doubled = bit_count(p.doubled);
        const int isolated = bit_count(p.isolated);
        const int backward = bit_count(p.backward);
        op[c] -= DoubledOpening * doubled + IsolatedOpening * isolated +
                 (IsolatedOpenFileOpening - IsolatedOpening) * bit_count(p.isolated & p.open) +
                 BackwardOpening * backward + (BackwardOpenFileOpening - BackwardOpening) * bit_count(p.backward & p.open);
        eg[c] -= DoubledEndgame * doubled + IsolatedEndgame * isolated + BackwardEndgame * backward;
        const PawnFiles files{board.pawn_file[c], board.pawn_file[c ^ 1]};
        for (Bitboard b = p.open & ~p.passed; b != 0; b &= b - 1) {
            const int sq64 = lowest_bit(b);
            const int f = FileA + (sq64 & 7);
            const int r = FirstRank + (sq64 >> 3);
            if (candidate_pawn(files, f, r)) add_candidate_bonus(r, op[c], eg[c]);
        }
        entry.second_rank_flag[c] = (own & SecondRankBits) != 0 ? 1 : 0;
        entry.passed_files[c] = static_cast<std::uint8_t>(fill_down(p.passed));   // the files, in rank 1
        entry.single_file_square[c] = single_file_square(files, static_cast<int>(fill_down(own) & 0xFF));
    }
    entry.opening = static_cast<std::int16_t>(apply_weight(op[White] - op[Black], eval_weights.weight_pawn_structure));
    entry.endgame = static_cast<std::int16_t>(apply_weight(eg[White] - eg[Black], eval_weights.weight_pawn_structure));
}

void pawn_compute(PawnEntry& entry, const Board& board) {
    if constexpr (WideWords) pawn_compute_by_sets(entry, board);
    else pawn_compute_by_pawns(entry, board);
}

// The low key bits pick the slot and the upper half must match its lock. A miss computes the entry
// and overwrites whatever the slot held; the caller gets a copy either way.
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
