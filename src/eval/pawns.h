// Pawn structure: doubled, isolated, backward and candidate pawns, computed once per
// pawn configuration and cached per search thread under the board's pawn key. The entry
// also hands on facts later terms need: the files of passed pawns, the colours with a
// pawn on their second rank, and the foremost pawn of a side whose pawns share one file.
// The rank bit-set tables here serve every term that reads pawn_file.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"

namespace veskar {

// Rank sets: 8-bit values, bit (ri - 4) for the colour-relative rank index ri (4..11).
extern int rank_bit[16];
extern int ranks_below[16];
extern int ranks_up_to[16];
extern int ranks_above[16];
extern int ranks_from[16];
extern int next_rank[16];
extern int next_two_ranks[16];
extern int next_three_ranks[16];
extern int lowest_rank[256];
extern int highest_rank[256];
extern int rank_popcount[256];
extern int rank_mirror[256];

// By relative rank index: how far a passed or candidate pawn has come (0 .. PasserRankScaleUnit).
constexpr int PasserRankScaleUnit = 256;
extern const int passer_rank_scale[16];

struct PawnEntry {
    std::uint32_t lock;                // upper half of the pawn key; 0 in an empty slot
    // White minus Black, after the pawn-structure weight: eight pawns a side and a weight
    // of at most four times the default stay far inside 16 bits.
    std::int16_t opening;
    std::int16_t endgame;
    std::uint8_t second_rank_flag[2];  // 1: that colour has a pawn on its second rank
    std::uint8_t passed_files[2];      // bit (file index - 4) per file holding a passed pawn
    std::uint8_t single_file_square[2];  // relative rank << 4 | file of the foremost pawn, or 0
};
// Sixteen bytes: a slot never spans two cache lines, and one load brings it whole.
static_assert(sizeof(PawnEntry) == 16);

using PawnTable = CacheTable<PawnEntry>;

constexpr int PawnTableSize = 16384;


void pawn_get(PawnEntry& entry, const Board& board, PawnTable& table);
void pawn_compute(PawnEntry& entry, const Board& board);   // no cache, for tools and tests
// The two ways pawn_compute may take, pawn by pawn or by the pawns' sets (its choice on
// 64-bit processors): the same entry.
void pawn_compute_by_pawns(PawnEntry& entry, const Board& board);
void pawn_compute_by_sets(PawnEntry& entry, const Board& board);
void pawn_read_options();
void pawn_init();
void rank_bit_tables_init();

}  // namespace veskar
