#include "board/pst_table.h"

namespace veskar {

// Zero until the evaluation fills them (pst_init): an empty table sums to zero.
PstValue pst[12][64];
std::int32_t pst_packed[12][64];

void pst_pack() {
    for (int index = 0; index < 12; ++index) {
        for (int q = 0; q < 64; ++q) pst_packed[index][q] = pst[index][q].opening + 65536 * pst[index][q].endgame;
    }
}

}  // namespace veskar
