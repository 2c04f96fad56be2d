// Recognised draws, draw rules and recognisers of small endgames.
#include "eval/endgame.h"

#include <cstdlib>
#include <initializer_list>

#include "board/attack.h"
#include "eval/eval_squares.h"
#include "eval/evaluate.h"

namespace veskar {

namespace {

// Squares sit on a 16-wide board whose files and ranks both run from 4 to 11, so an xor with 15
// swaps file a (4) with file h (11), and one with 240 does the same for the first and eighth
// ranks. The two can be combined in a single flip.
constexpr int FileMirror = 15;
constexpr int RankMirror = 240;

inline int file_of(int s) { return s & 15; }
inline int rank_of(int s) { return s >> 4; }

// The scan starts at 1 because entry 0 of a piece list is the king. Masking with both bits passes
// over a piece that carries the rook bit as well as the bishop bit.
bool any_bishop_on_colour(const Board& board, int c, int colour) {
    for (int i = 1; i < board.piece_count[c]; ++i) {
        const int s = board.piece_list[c][i];
        if ((board.square[s] & (BishopBit | RookBit)) == BishopBit && square_colour(s) == colour) return true;
    }
    return false;
}

// The bishop stops the pawn when it stands on, or sees, a square of the pawn's path
// before the own king blocks its diagonal.
bool bishop_covers_path(int pawn, int king, int bishop) {
    // The path is walked in steps of +16, so the squares must already be turned to make the pawn
    // run up the board.
    const int promo = (EighthRank << 4) | file_of(pawn);
    for (int t = pawn + 16; t <= promo; t += 16) {
        if (bishop == t) return true;
        const int step = line_step(t - bishop);
        if (step != 15 && step != 17 && step != -15 && step != -17) continue;
        // The step leads from the bishop straight to t, so the walk must end there if the king
        // does not stop it first. A king standing on t itself still counts as covered.
        int x = bishop + step;
        while (x != t && x != king) x += step;
        if (x == t) return true;
    }
    return false;
}

bool is_knight_jump(int from, int to) {
    for (int i = 0; knight_steps[i] != 0; ++i) {
        if (from + knight_steps[i] == to) return true;
    }
    return false;
}

// Turns the position so that the pawn runs up the board on files a to d, which is the form
// kpk_is_draw reads. A Black pawn on h5 (0x8B) gets the flip 240 ^ 15 = 255 and becomes 0x74, a4;
// both kings take the same flip, so the geometry is kept.
void kpk_squares(const Board& board, int pawn_colour, int& pawn, int& king, int& defender) {
    int flip = pawn_colour == Black ? RankMirror : 0;
    pawn = board.pawn_list[pawn_colour][0];
    if (file_of(pawn) > FileD) flip ^= FileMirror;
    pawn ^= flip;
    king = board.piece_list[pawn_colour][0] ^ flip;
    defender = board.piece_list[pawn_colour ^ 1][0] ^ flip;
}

// Needs a side with king, one bishop and one pawn: entry 1 of its piece list is taken to be the
// bishop. With a White pawn on the a-file the corner is a8, a light square, so a dark-squared
// bishop cannot drive out a king on or beside it.
bool bishop_pawn_corner_draw(const Board& board, int c) {
    const int pawn = board.pawn_list[c][0];
    const int f = file_of(pawn);
    if (f != FileA && f != FileH) return false;
    const int corner = (c == White ? 11 : 4) * 16 + f;
    if (distance(board.piece_list[c ^ 1][0], corner) > 1) return false;
    const int bishop = board.piece_list[c][1];
    return square_colour(bishop) != square_colour(corner);
}

}  // namespace

// The order is fixed, and the recognisers index by it: the king, pieces and pawns of `colour`,
// then those of the other side. With `colour` the pawn's side, king and pawn against king and
// queen gives king 0, pawn 1, defending king 2, queen 3; a piece beside the pawn moves the pawn to
// 2 and the defender to 3.
void recognizer_list_build(RecognizerList& list, const Board& board, int colour) {
    int n = 0;
    for (int side : {colour, colour ^ 1}) {
        for (int i = 0; i < board.piece_count[side]; ++i) list.square[n++] = board.piece_list[side][i];
        for (int i = 0; i < board.pawn_count[side]; ++i) list.square[n++] = board.pawn_list[side][i];
    }
    // The terminator lies outside the flipping loop below, which stops at n, so it stays 0.
    list.square[n] = 0;
    int flip = 0;
    if (board.pawn_count[colour] > 0 && file_of(board.pawn_list[colour][0]) > FileD) flip ^= FileMirror;
    if (colour == Black) flip ^= RankMirror;
    for (int i = 0; i < n; ++i) list.square[i] ^= flip;
}

// Expects squares from kpk_squares; pawn_to_move means that the pawn's side is to move. True is a
// recognised draw, while false only says that none of these rules applied. Ranks count from 4, so
// 9 is the sixth rank and 10 the seventh.
bool kpk_is_draw(int pawn, int king, int defender, bool pawn_to_move) {
    const int rank = rank_of(pawn);
    const bool king_behind_diagonal = king == pawn - 15 || king == pawn - 17;
    if (defender == pawn + 16) {
        if (rank <= 9) return true;
        // Here the pawn is on the seventh with the defender right before it. With pawn e7, king d6
        // and defender e8, the pawn's side to move can only give stalemate or lose the pawn; with
        // the defender to move, he must step to f7 and Kd7 wins.
        if (pawn_to_move ? king_behind_diagonal : !king_behind_diagonal) return true;
    } else if (defender == pawn + 32) {
        if (rank <= 8) return true;
        // With pawn e6, king d6 and defender e8, the pawn's side to move plays e7 and wins, so
        // that case is left out. With the defender to move it is a draw.
        if (rank == 9 && (!pawn_to_move || (king != pawn - 1 && king != pawn + 1))) return true;
    } else if (king == pawn - 1 || king == pawn + 1 ||
               ((king == pawn + 15 || king == pawn + 16 || king == pawn + 17) && rank <= 7)) {
        // The defender has the opposition: he stands two ranks straight ahead of the king and the
        // pawn's side must give way, as with pawn e4, king e5 and defender e7.
        if (defender == king + 32 && pawn_to_move) return true;
    }
    // A rook pawn is drawn when the defender reaches the corner or shuts the king in.
    if (file_of(pawn) == FileA) {
        if (distance(defender, sq::a8) <= 1) return true;
        if (file_of(king) == FileA) {
            // A pawn on its second rank is measured as if on the third: against a pawn on a2 a
            // defender on c3 is not far enough up, one on c4 is.
            const int t = rank == 5 ? 6 : rank;
            if (file_of(defender) == FileC && rank_of(defender) > t) return true;
        }
    }
    return false;
}

// Tests whether the queen's king is too far from the promotion square to help against a pawn on
// the seventh. Only a7 and c7 are handled, which through the flips also covers the h- and f-pawns
// and Black's pawns. Each case picks d, the greatest distance at which the queen's side is still
// not held to a draw.
bool recognise_kqkp(const RecognizerList& list, bool pawn_to_move) {
    const int king = list.square[0], pawn = list.square[1], defender = list.square[2], queen = list.square[3];
    const bool queen_to_move = !pawn_to_move;
    int corner = 0;
    int d = 0;
    if (pawn == sq::a7) {
        corner = sq::a8;
        if (king == sq::b7 || king == sq::b8) {
            d = pawn_to_move ? 3 : 4;
        } else if (king == sq::a8 || ((king == sq::c7 || king == sq::c8) && queen != sq::a8)) {
            if (queen_to_move && file_of(queen) != FileB) return false;
            d = 4;
        } else {
            return false;
        }
    } else if (pawn == sq::c7) {
        corner = sq::c8;
        // One when queen, pawn and king stand on one line with the king next behind the pawn. With
        // queen b6 and king d8 both differences are 17, so the queen's king must be one step
        // farther away for a draw.
        const int beyond = line_step(sq::c7 - queen) == king - sq::c7 ? 1 : 0;
        if (king == sq::c8) {
            d = pawn_to_move ? 4 : 5;
        } else if (king == sq::b7 || king == sq::b8) {
            d = 3 + beyond - (pawn_to_move ? 1 : 0);
        } else if (king == sq::d7 || king == sq::d8) {
            d = 4 + beyond - (pawn_to_move ? 1 : 0);
        } else if (king == sq::a7 || king == sq::a8) {
            if (queen == sq::c8) return false;
            if (queen_to_move && file_of(queen) != FileB) return false;
            d = 3;
        } else if (king == sq::e7 || king == sq::e8) {
            if (queen == sq::c8) return false;
            if (queen_to_move && file_of(queen) != FileD) return false;
            d = 4;
        } else {
            return false;
        }
    } else {
        return false;
    }
    return distance(defender, corner) > d;
}

// A race to the promotion square: v estimates what the pawn's side needs, and the ending is
// drawish when the rook's king is farther off than that. For pawn d6, king d7 and rook h1, v is 1
// + 2, plus 1 for the king in the pawn's way, less 1 for the rook; with the pawn's side to move it
// drops to 2.
bool recognise_krkp(const RecognizerList& list, bool pawn_to_move) {
    const int king = list.square[0], pawn = list.square[1], defender = list.square[2], rook = list.square[3];
    const int promo = (EighthRank << 4) | file_of(pawn);
    const int near = distance(king, pawn);
    // A king two squares away also passes if it is level with the pawn to within a rank. When the
    // rook is to move, this further needs the rook on the file between them: king on c (6) and
    // pawn on e (8) give file 7, d.
    const bool close = near == 1 ||
                       (near == 2 && std::abs(rank_of(king) - rank_of(pawn)) <= 1 &&
                        (pawn_to_move || (file_of(king) + file_of(pawn)) / 2 == file_of(rook)));
    if (!close) return false;
    int v = distance(promo, king) + distance(promo, pawn) + (king == promo ? 1 : 0);
    if (king == pawn + 16) {
        // A king before its own rook's pawn has only one side to step out to, so this is not
        // counted as a draw.
        if (file_of(pawn) == FileA) return false;
        ++v;
    }
    if (rank_of(rook) != 11 && file_of(rook) != file_of(pawn)) --v;
    if (pawn_to_move) --v;
    return distance(promo, defender) > v;
}

bool recognise_kbkp(const RecognizerList& list) {
    return bishop_covers_path(list.square[1], list.square[2], list.square[3]);
}

bool recognise_knkp(const RecognizerList& list) {
    const int pawn = list.square[1], knight = list.square[3];
    const int promo = (EighthRank << 4) | file_of(pawn);
    // Against a rook's pawn the corner does not count, so the knight must reach a square short of
    // a8. For a pawn already on a7 the loop has nothing to test and the answer is false.
    const int last = file_of(pawn) == FileA ? promo - 16 : promo;
    for (int t = pawn + 16; t <= last; t += 16) {
        if (knight == t || is_knight_jump(knight, t)) return true;
    }
    return false;
}

bool recognise_krpkr(const RecognizerList& list) {
    const int king = list.square[0], rook = list.square[1], pawn = list.square[2];
    const int defender = list.square[3], enemy_rook = list.square[4];
    const int promo = (EighthRank << 4) | file_of(pawn);
    // The defender holds the promotion square. This is accepted only with his rook on a file to
    // the right of the pawn, the longer side once the pawn is on files a to d.
    if (defender == promo) return file_of(pawn) < file_of(enemy_rook);
    if (file_of(defender) == file_of(pawn) && rank_of(defender) > rank_of(pawn)) return true;
    // The stronger rook is shut in before its own pawn, with the defender far off on g7 or h7 and
    // his rook on the pawn's file. If that rook stands on the third rank or lower, the draw needs
    // the king not next to the pawn; if higher, the king must be more than two away.
    if (rook == promo && rank_of(pawn) == SeventhRank && (defender == sq::g7 || defender == sq::h7) &&
        file_of(enemy_rook) == file_of(pawn)) {
        if (rank_of(enemy_rook) <= 6) return distance(pawn, king) > 1;
        return distance(pawn, king) > 2;
    }
    return false;
}

bool recognise_kbpkb(const RecognizerList& list) {
    const int bishop = list.square[1], pawn = list.square[2], defender = list.square[3], enemy_bishop = list.square[4];
    // Only bishops of opposite colours qualify, since then the stronger side's bishop can never
    // contest the squares the other one guards.
    if (square_colour(bishop) == square_colour(enemy_bishop)) return false;
    return bishop_covers_path(pawn, defender, enemy_bishop);
}

bool is_recognised_draw(const Board& board, EvalCaches& caches) {
    if (board.man_count >= 5) return false;
    MaterialEntry material;
    material_get(board, caches.material, material);
    if ((material.flags & MatFlagRecog) == 0) return false;
    switch (material.recogniser_code) {
        case RecogKK: case RecogKBK: case RecogKKB: case RecogKNK: case RecogKKN:
            return true;
        case RecogKPK: case RecogKKP: {
            const int c = material.recogniser_code == RecogKPK ? White : Black;
            int pawn, king, defender;
            kpk_squares(board, c, pawn, king, defender);
            return kpk_is_draw(pawn, king, defender, board.turn == c);
        }
        case RecogKBKB:
            // Only bishops on the same colour are taken as drawn; with opposite colours the
            // function answers false.
            return square_colour(board.piece_list[White][1]) == square_colour(board.piece_list[Black][1]);
        case RecogKBPK:
            return bishop_pawn_corner_draw(board, White);
        case RecogKKBP:
            return bishop_pawn_corner_draw(board, Black);
        default:
            return false;
    }
}

namespace {

// The scale of colour c's winning chances from its pawn structure: a lone rook's pawn
// with only bishops of the wrong colour, a blockade on a single file, a knight's pawn
// stopped by the king.
void pawn_structure_scale(const Board& board, const MaterialEntry& material, const PawnEntry& pawns, int c,
                          int scale[2]) {
    const int o = c ^ 1;
    const int flags = material.cflags[c];
    const int enemy_king = board.piece_list[o][0];
    // Zero means that there is no such square. Otherwise the low four bits are the file and the
    // rest a rank from c's own side, which is why it is compared with relative ranks below.
    const int single = pawns.single_file_square[c];
    if ((flags & ColourFlagPawnsBishops) != 0 && single != 0) {
        const int f = single & 15;
        if (f == FileA || f == FileH) {
            const int promo = (11 ^ relative_rank_xor[c]) * 16 + f;
            if (distance(enemy_king, promo) <= 1 && !any_bishop_on_colour(board, c, square_colour(promo)))
                scale[c] = 0;
        }
    }
    if ((flags & ColourFlagBlockade) != 0 && single != 0) {
        // A bishop able to attack the blockading king's square could drive it away, so one such
        // bishop cancels the rule. The test for a scale above 1 keeps a 0 set earlier from being
        // raised.
        if (file_of(enemy_king) == (single & 15) && relative_rank_index(enemy_king, c) > (single >> 4) &&
            !any_bishop_on_colour(board, c, square_colour(enemy_king)) && scale[c] > 1)
            scale[c] = 1;
    }
    if ((flags & ColourFlagKnightPawn) != 0) {
        const int pawn = board.pawn_list[c][0];
        const int r = relative_rank_index(pawn, c);
        if (file_of(enemy_king) == file_of(pawn) && relative_rank_index(enemy_king, c) > r && r <= 9 &&
            scale[c] > 1)
            scale[c] = 1;
    }
}

// Whether a recognised piece-against-pawn ending is a known draw for the side without
// the pawn.
bool recognised_drawish(const Board& board, const MaterialEntry& material) {
    // The side that owns the pawn decides both the list's orientation and the meaning of
    // pawn_to_move. A recogniser whose pawn is Black's must be named in this switch as well as in
    // the next one.
    int pawn_side = White;
    switch (material.recogniser_code) {
        case RecogKQKP: case RecogKRKP: case RecogKBKP: case RecogKNKP: case RecogKKNP: case RecogKRKRP:
        case RecogKBKBP:
            pawn_side = Black;
            break;
        default:
            break;
    }
    const bool pawn_to_move = board.turn == pawn_side;
    RecognizerList list;
    switch (material.recogniser_code) {
        case RecogKQKP: case RecogKPKQ:
            recognizer_list_build(list, board, pawn_side);
            return recognise_kqkp(list, pawn_to_move);
        case RecogKRKP: case RecogKPKR:
            recognizer_list_build(list, board, pawn_side);
            return recognise_krkp(list, pawn_to_move);
        case RecogKBKP: case RecogKPKB:
            recognizer_list_build(list, board, pawn_side);
            return recognise_kbkp(list);
        case RecogKNKP: case RecogKPKN:
            recognizer_list_build(list, board, pawn_side);
            return recognise_knkp(list);
        case RecogKNPK: case RecogKKNP:
            recognizer_list_build(list, board, pawn_side);
            // The list reads king, knight, pawn, defender. A rook's pawn on the seventh with the
            // defender at the corner is a draw, as the knight cannot free the pawn without
            // allowing stalemate.
            return list.square[2] == sq::a7 && distance(list.square[3], sq::a8) <= 1;
        case RecogKRPKR: case RecogKRKRP:
            recognizer_list_build(list, board, pawn_side);
            return recognise_krpkr(list);
        case RecogKBPKB: case RecogKBKBP:
            recognizer_list_build(list, board, pawn_side);
            return recognise_kbpkb(list);
        default:
            return false;
    }
}

}  // namespace

// The caller must fill `scale` beforehand: an entry no rule touches keeps its value, and the early
// return leaves both alone. The pawn-structure rules act on one colour at a time; a recognised
// ending then writes 1 to both.
void endgame_scales(const Board& board, const MaterialEntry& material, const PawnEntry& pawns, int scale[2]) {
    // Most positions have none of the flags and no recogniser: nothing to scale.
    constexpr int ScaleFlags = ColourFlagPawnsBishops | ColourFlagBlockade | ColourFlagKnightPawn;
    if (((material.cflags[White] | material.cflags[Black]) & ScaleFlags) == 0 && material.recogniser_code == RecogNone)
        return;
    for (int c = White; c <= Black; ++c) pawn_structure_scale(board, material, pawns, c, scale);
    if (recognised_drawish(board, material)) scale[White] = scale[Black] = 1;
}

}  // namespace veskar
