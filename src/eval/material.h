// Material: everything the evaluation derives from the numbers of men alone (balance,
// bishop pair, exchange and endgame-type corrections, game phase, recogniser code,
// draw-knowledge flags and per-colour scale factors). Computed once per set of counts
// and cached per search thread under the board's material key.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "eval/cache.h"

namespace veskar {

// Recogniser codes of small endgames (the pawn-side pairs are listed White, Black).
enum RecogniserCode : std::uint8_t {
    RecogNone = 0,
    RecogKK = 1, RecogKBK = 2, RecogKKB = 3, RecogKNK = 4, RecogKKN = 5,
    RecogKPK = 6, RecogKKP = 7, RecogKQKQ = 8, RecogKQKP = 9, RecogKPKQ = 10,
    RecogKRKR = 11, RecogKRKP = 12, RecogKPKR = 13, RecogKBKB = 14, RecogKBKP = 15,
    RecogKPKB = 16, RecogKBPK = 17, RecogKKBP = 18, RecogKNKN = 19, RecogKNKP = 20,
    RecogKPKN = 21, RecogKNPK = 22, RecogKKNP = 23, RecogKRPKR = 24, RecogKRKRP = 25,
    RecogKBPKB = 26, RecogKBKBP = 27,
};

constexpr std::uint8_t MatFlagRecog = 1;
constexpr std::uint8_t MatFlagBishops = 2;

constexpr std::uint8_t ColourFlagPawnsBishops = 1;
constexpr std::uint8_t ColourFlagBlockade = 2;
constexpr std::uint8_t ColourFlagKnightPawn = 4;
constexpr std::uint8_t ColourFlagKingDanger = 8;

constexpr int ScaleFull = 16;

struct MaterialEntry {
    std::uint32_t lock;            // upper half of the material key; 0 in an empty slot
    std::uint8_t recogniser_code;
    std::uint8_t flags;
    std::uint8_t cflags[2];
    std::uint8_t scale[2];         // sixteenths of a positive score kept for that colour
    std::int16_t phase;            // 0 with every piece on the board .. PhaseEndgame with none
    // White minus Black after the material weight. Kept as int, not 16 bits: a large
    // weight or piece value must not wrap a winning balance into a losing one.
    int opening;
    int endgame;
};

using MaterialTable = CacheTable<MaterialEntry>;

constexpr int MaterialTableSize = 256;
// The game phase of a material entry without pieces (pawns and kings alone).
constexpr int PhaseEndgame = 256;

struct PieceValues {
    int pawn_opening, pawn_endgame;
    int knight_opening, knight_endgame;
    int bishop_opening, bishop_endgame;
    int rook_opening, rook_endgame;
    int queen_opening, queen_endgame;
    int bishop_pair_opening, bishop_pair_endgame;
};

// Engine-wide, one copy: filled from the options PO .. BPE once per process, at the first
// material evaluation (piece_values_read); a later setoption of them has no effect.
extern PieceValues piece_values;

void material_get(const Board& board, MaterialTable& table, MaterialEntry& entry);
void material_compute(const Board& board, MaterialEntry& entry);  // no cache, for tools and tests
void material_read_options();
void piece_values_read();
bool piece_values_loaded();

}  // namespace veskar
