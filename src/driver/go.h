// The go command and the clock: parse_go turns a go line into the SearchLimits of search
// control with the time budget drawn from the clock values; uci_poll executes the commands
// that arrive while a search runs.
#pragma once

#include "search/control.h"

namespace veskar {

// Fills search control's limits from a go line: an unknown word is skipped, a keyword whose
// number would come after the end of the line is ignored, and a text that is no number
// reads as 0. Never fatal.
void parse_go(const char* line);
// The budget of a clock: own time and increment in seconds (increment below 0: none),
// moves to go (outside 1..30: 30), the Ponder option and the overhead in seconds.
void time_budget(double own_time, double own_increment, int moves_to_go, bool ponder, double overhead,
                 double& time_normal, double& time_max);
// Kept here on purpose, beside the go command whose search it serves, though it runs
// the command loop's uci_command.
void uci_poll();

}  // namespace veskar
