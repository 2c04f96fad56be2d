/*
 * Joins and copies move lines; each loop ends only after copying the NoMove terminator itself.
 */
#include "search/line.h"

namespace veskar {

void line_join(Move* dest, int m, const Move* src) {
    dest[0] = static_cast<Move>(m);
    int i = 0;
    while ((dest[i + 1] = src[i]) != NoMove) i++;
}

void line_copy(Move* dest, const Move* src) {
    int i = 0;
    while ((dest[i] = src[i]) != NoMove) i++;
}

}  // namespace veskar
