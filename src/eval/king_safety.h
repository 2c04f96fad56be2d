// King safety: an opening-only penalty for a king whose opponent keeps a queen and
// another piece. Two parts: the pawn shelter in front of the king (and of the squares it
// may still castle to) with the storm of enemy pawns against it, and the enemy pieces
// that can reach the squares around the king.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"
#include "eval/cache.h"
#include "eval/material.h"

namespace veskar {

// Routes into the king zone: for each kind (knight, bishop, rook, queen) and square
// difference king - man, the first offsets by which such a man reaches a square next to
// the king, ended by 0. The engine's table keeps two routes per entry.
constexpr int KingZoneRoutesKept = 2;
constexpr int KingZoneRouteCapacity = 8;

struct KingZoneReach {
    std::int8_t route[4][239][KingZoneRouteCapacity + 1];
    // What king_attack reads, derived from the routes by king_zone_build: for a bishop,
    // rook and queen (index kind - 1) and a square difference, the line directions of its
    // routes, one bit each; for each king square (64-square number), the squares a
    // knight attacks the zone from (one of its routes stays on the board).
    std::uint8_t slider_directions[3][239];
    Bitboard knight_attackers[64];
};

// A constant table, built once at start-up (king_zone_init) and read by every thread.
extern KingZoneReach king_zone_reach;
extern int attacker_weight[256];

void king_zone_init();                                       // start-up, after the attack tables
void king_zone_build(KingZoneReach& reach, int max_routes);  // max_routes <= KingZoneRouteCapacity
void attacker_weight_init();

int king_shelter(const Board& board, int king_square, int colour);

struct KingSafetyTerm {
    int shelter;   // shelter and storm, as a positive penalty
    int attack;    // attack on the king zone, as a positive penalty
};

// The shelter part of a colour's term (shelter and storm, the squares it may still
// castle to included): a function of the pawns, the colour's king square and its castling
// rights alone, so each search thread keeps the values it found under the pawn key and a
// tag of the rest (never 0: a king square is not).
struct ShelterEntry {
    HashKey pawn_key;
    std::uint16_t tag;       // king square | colour << 8 | the colour's castling rights << 9
    std::int16_t sheltering;
};
using ShelterTable = CacheTable<ShelterEntry>;
constexpr int ShelterTableSize = 4096;

inline std::uint16_t shelter_tag(const Board& board, int colour) {
    return static_cast<std::uint16_t>(board.piece_list[colour][0] | colour << 8 |
                                      (board.castle_flags & castle_rights_of(colour)) << 9);
}

// The slot a colour's shelter value of this position is kept in.
inline ShelterEntry& shelter_slot(const Board& board, int colour, ShelterTable& shelters) {
    const std::uint32_t index = static_cast<std::uint32_t>(board.pawn_key) ^ shelter_tag(board, colour);
    return shelters.entries[index & static_cast<std::uint32_t>(shelters.mask)];
}

int king_sheltering(const Board& board, int colour);

// The attack penalty alone, against the king of colour.
int king_attack(const Board& board, int colour, const KingZoneReach& reach);

// The term of one colour (0 unless its material entry has ColourFlagKingDanger); the
// penalty is -(shelter + attack). The shelter part is read from or written to shelters.
// Inline: the evaluation's two calls cost more than the test that ends most of them.
inline KingSafetyTerm king_safety(const Board& board, const MaterialEntry& material, int colour,
                                  const KingZoneReach& reach, ShelterTable& shelters) {
    if ((material.cflags[colour] & ColourFlagKingDanger) == 0) return {0, 0};
    const std::uint16_t tag = shelter_tag(board, colour);
    ShelterEntry& slot = shelter_slot(board, colour, shelters);
    if (slot.pawn_key != board.pawn_key || slot.tag != tag) {
        slot.pawn_key = board.pawn_key;
        slot.tag = tag;
        slot.sheltering = static_cast<std::int16_t>(king_sheltering(board, colour));
    }
    return {slot.sheltering, king_attack(board, colour, reach)};
}

}  // namespace veskar
