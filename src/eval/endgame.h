// Endgame knowledge: recognised draws that the search scores 0 without searching, the
// per-colour draw rules that lower a side's working scale, and the recognisers of small
// endgames that mark a position drawish. Recognisers see the position normalised: the
// side with the pawn plays up the board with its pawn on files a to d.
#pragma once

#include "board/board.h"
#include "eval/material.h"
#include "eval/pawns.h"

namespace veskar {

// Squares of the side with the pawn (pieces, king first, then pawns), then of the other
// side likewise, mirrored into the normalised frame; ended by 0.
struct RecognizerList {
    int square[17];
};

void recognizer_list_build(RecognizerList& list, const Board& board, int colour);

bool kpk_is_draw(int pawn, int king, int defender, bool pawn_to_move);
bool recognise_kqkp(const RecognizerList& list, bool pawn_to_move);
bool recognise_krkp(const RecognizerList& list, bool pawn_to_move);
bool recognise_kbkp(const RecognizerList& list);
bool recognise_knkp(const RecognizerList& list);
bool recognise_krpkr(const RecognizerList& list);
bool recognise_kbpkb(const RecognizerList& list);

// Lowers the working scales scale[White], scale[Black] by the draw rules and recognisers.
void endgame_scales(const Board& board, const MaterialEntry& material, const PawnEntry& pawns, int scale[2]);

}  // namespace veskar
