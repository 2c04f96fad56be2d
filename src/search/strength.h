// Playing strength for people. With "UCI_LimitStrength" on, a search plays at about the
// rating "UCI_Elo": strength_limit_search gives it, at its start, a budget of nodes that
// grows with the rating and several root lines to choose among; strength_pick chooses
// among the lines of its last finished iteration, a worse line less often the further it
// falls behind the best and the higher the rating. With the option off neither changes
// anything. Nothing else in the engine knows about strength.
#pragma once

#include <cstdint>

#include "search/state.h"

namespace veskar {

constexpr int StrengthEloMin = 1400;   // the range of "UCI_Elo"; its top is full strength
constexpr int StrengthEloMax = 2200;

struct StrengthLimit {
    bool active;
    int lines;                // root lines searched to choose among (1: no choice)
    std::int64_t nodes;       // nodes of one search; 0: no budget
    double temperature;       // centipawns: a line this far behind the best is chosen
                              // 1/e times as often as the best, one three times as far
                              // never
};

// The limit of a rating (clamped to the range), interpolated in the calibration table.
StrengthLimit strength_limit_for(int elo);
// The limit of the options now set; inactive when "UCI_LimitStrength" is off.
StrengthLimit strength_limit_now();

// At the start of a search, after the multi-PV lines are set and before they are bounded
// by the root moves: more lines and a node budget when the limit is on.
void strength_limit_search();

// The rank, in the complete set `lines` (best first), of the line to play: 0 when the
// limit is off. `uniform` in [0, 1) draws the choice; strength_pick draws it itself.
int strength_choose(const StrengthLimit& limit, const RootLine* lines, int count, double uniform);
int strength_pick(const RootLine* lines, int count);

}  // namespace veskar
