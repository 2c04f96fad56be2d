// Piece-square tables: an (opening, endgame) value per piece index and 64-square,
// built from component rows and the option weights. The board keeps their sums.
#pragma once

#include <cstdint>

namespace veskar {

struct PstValue {
    std::int16_t opening;
    std::int16_t endgame;
};

extern PstValue pst[12][64];

void pst_read_options();
void pst_init();

}  // namespace veskar
