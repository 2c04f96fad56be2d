#include "board/pst_table.h"

namespace veskar {

// Zero until the evaluation fills it (pst_init): an empty table sums to zero.
PstValue pst[12][64];

}  // namespace veskar
