// King safety: an opening-only penalty for a king whose opponent keeps a queen and
// another piece. Two parts: the pawn shelter in front of the king (and of the squares it
// may still castle to) with the storm of enemy pawns against it, and the enemy pieces
// that can reach the squares around the king.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/board.h"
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

// The term of one colour (0 unless its material entry has ColourFlagKingDanger); the
// penalty is -(shelter + attack).
KingSafetyTerm king_safety(const Board& board, const MaterialEntry& material, int colour,
                           const KingZoneReach& reach);

// The attack penalty alone, against the king of colour.
int king_attack(const Board& board, int colour, const KingZoneReach& reach);

}  // namespace veskar
