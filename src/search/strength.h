// Playing strength for people. With "UCI_LimitStrength" on, a search plays at about the
// rating "UCI_Elo": strength_limit_search gives it, at its start, a budget of nodes that
// grows with the rating (and ends a ponder or infinite search too), a pace (the time a
// person would take, which strength_wait lets pass before the answer) and several root
// lines to choose among; strength_pick chooses among the lines of its last finished
// iteration, a worse line less often the further it falls behind the best and the higher
// the rating. Below 1400 the player also overlooks moves: strength_overlooks tells the
// node procedures which ones (a capture, a threat, a mate among them), and the root
// leaves them out of its list. With the option off none of this changes anything.
// Nothing else in the engine knows about strength.
#pragma once

#include <cstdint>

#include "search/control.h"
#include "search/state.h"

namespace veskar {

constexpr int StrengthEloMin = 800;    // the range of "UCI_Elo"; its top is full strength
constexpr int StrengthEloMax = 2200;

struct StrengthLimit {
    bool active;
    int lines;                // root lines searched to choose among (1: no choice)
    std::int64_t nodes;       // nodes of one search; 0: no budget
    double temperature;       // centipawns: a line this far behind the best is chosen
                              // 1/e times as often as the best, one three times as far
                              // never
    double overlook = 0.0;    // share of the moves of every position, either side's, that
                              // the player does not see (0: sees them all)
};

// The limit of a rating (clamped to the range), interpolated in the calibration table.
StrengthLimit strength_limit_for(int elo);
// The limit of the options now set; inactive when "UCI_LimitStrength" is off.
StrengthLimit strength_limit_now();

// At the start of a search, after the multi-PV lines are set and before they are bounded
// by the root moves: more lines and a node budget when the limit is on.
void strength_limit_search();

// After the search, before its answer: waits while the limit is on until the search's pace
// is reached, and while it is a ponder or infinite search until "ponderhit" (then the pace)
// or "stop" come; looks at the input meanwhile. Returns at once while the limit is off.
void strength_wait();

// The generator of the choices and the blind spots starts again from `seed`, or from the
// clock when it is 0 ("Vesk Strength Seed").
void strength_seed(std::uint64_t seed);

// Whether the player overlooks move m in the position of key `key` during this search:
// false for every move while the limit is off or sees everything. The same position and
// move give the same answer throughout one search, so that its iterations agree; the next
// search draws other blind spots. strength_overlooking: whether this search overlooks any
// move (read once a node, so that the move loop of a search that sees everything tests a
// local flag only).
inline bool strength_overlooking() { return search_limits.overlook_threshold != 0; }
inline bool strength_overlooks(std::uint64_t key, int m) {
    if (!strength_overlooking()) return false;
    std::uint64_t h = (key ^ search_limits.overlook_seed) + static_cast<std::uint64_t>(m) * 0x9E3779B97F4A7C15ULL;
    h ^= h >> 31;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h < search_limits.overlook_threshold;
}

// The rank, in the complete set `lines` (best first), of the line to play: 0 when the
// limit is off. `uniform` in [0, 1) draws the choice; strength_pick draws it itself.
int strength_choose(const StrengthLimit& limit, const RootLine* lines, int count, double uniform);
int strength_pick(const RootLine* lines, int count);

}  // namespace veskar
