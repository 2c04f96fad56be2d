// The castling generator: the moves of the rights the side to move holds, from the
// board's castling records (board/castle.h), and the plausibility test of a castling code.
#include "movegen/movegen.h"

#include "movegen/gen_inline.h"

namespace veskar {

using namespace movegen_detail;

// Only the squares the record names are tested here: castling is generated only outside
// check (in check the evasion generator runs), and the king's destination is tested with
// every king move by move_keeps_king_safe. Short before long.
void gen_castles(MoveList& list, const Board& board) {
    const int colour = board.turn;
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if (castle_is_open(board, rule, colour ^ 1)) append_kind(list, rule.king_from, rule.king_to, KindCastle);
    });
}

bool castle_is_generated(int m, const Board& board) {
    const int colour = board.turn;
    bool generated = false;
    castle_for_each_right(board, colour, [&](const CastleRule& rule, int) {
        if (m == (code_from_to(rule.king_from, rule.king_to) | KindCastle)) generated = castle_is_open(board, rule, colour ^ 1);
    });
    return generated;
}

}  // namespace veskar
