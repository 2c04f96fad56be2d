// The board record: the mailbox and its occupancy sets, piece and pawn lists, counts, pawn-file bit sets,
// material and piece-square sums, the three hash keys and the key history for draw
// detection. Set up from FEN with board_from_fen; kept exact by make_move/unmake_move.
// A Board holds no pointers: copy it whole.
#pragma once

#include <cstdint>

#include "board/bitboard.h"
#include "board/castle.h"
#include "board/square.h"

namespace veskar {

using HashKey = std::uint64_t;

constexpr int HistoryCapacity = 4096;
// When a long game fills the history, make_move keeps only this many of the most
// recent keys.
constexpr int HistoryKeep = 1024;
// The halfmove clock stops counting here (FEN clocks are clamped to it): every clock
// above 100 plies already means a fifty-move draw. Kept so far below HistoryKeep
// that even after the deepest search line (255 plies) is taken back across a
// shortening of the history, halfmove_clock <= history_size still holds.
constexpr int HalfmoveClockLimit = 512;
static_assert(HalfmoveClockLimit + 256 <= HistoryKeep && HistoryKeep < HistoryCapacity);

struct Board {
    // The squares each colour's men, and its pawns, stand on, as the mailbox shows them.
    Bitboard occupied[2];
    Bitboard pawns[2];
    int material[2];
    int square[256];
    int list_index[256];
    int piece_list[2][32];
    int piece_count[2];
    int pawn_list[2][16];
    int pawn_count[2];
    int man_count;
    int kind_count[12];
    int pawn_file[2][16];
    int turn;
    int castle_flags;
    int ep_square;
    int halfmove_clock;
    int history_size;
    // The piece-square sums, both in one word (see pst_table.h): a move adds and
    // subtracts one word per entry. Read them with pst_opening and pst_endgame.
    std::int32_t pst_sums;
    HashKey key;
    HashKey pawn_key;
    HashKey material_key;
    // Castling: one record per right (index = the right's bit number), the rights a move
    // from or to each 64-square keeps, and whether the position is a Chess960 one. Set
    // with the rest of the position by the FEN reader; constant while moves are played.
    // The mask is not of bytes: a byte array may alias any store, and reading it would
    // keep make_move from merging its stores.
    CastleRule castle_rule[CastleRuleCount];
    std::int16_t castle_mask[64];
    bool chess960;
    HashKey history[HistoryCapacity];
};

// Where each kind starts in a colour's piece list, which runs king, queens, rooks,
// bishops, knights (kind_count holds a kind's count at 2 * its type + colour).
struct PieceKinds {
    const int* queens;
    const int* rooks;
    const int* bishops;
    const int* knights;
    const int* end;
};
inline PieceKinds piece_kinds(const Board& board, int colour) {
    const int* kinds = board.kind_count + colour;
    PieceKinds k;
    k.queens = board.piece_list[colour] + 1;
    k.rooks = k.queens + kinds[2 * QueenType];
    k.bishops = k.rooks + kinds[2 * RookType];
    k.knights = k.bishops + kinds[2 * BishopType];
    k.end = k.knights + kinds[2 * KnightType];
    return k;
}

// Calls visit(rule, wing) for each castling right colour still holds, short before long:
// the one walk over a side's rights for the generators, the legality tests and the
// mode switch.
template <typename Visit>
inline void castle_for_each_right(const Board& board, int colour, Visit&& visit) {
    const int rights = board.castle_flags & castle_rights_of(colour);
    if (rights == 0) return;
    for (int wing = CastleShort; wing <= CastleLong; ++wing) {
        const int index = castle_index(colour, wing);
        if ((rights & (1 << index)) != 0) visit(board.castle_rule[index], wing);
    }
}

// The two halves of pst_sums: the opening sum in the low 16 bits (signed), the endgame
// sum in the rest; each stays within 16 signed bits.
inline int pst_opening(const Board& board) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(board.pst_sums & 0xFFFF));
}
inline int pst_endgame(const Board& board) { return (board.pst_sums - pst_opening(board)) / 65536; }

void board_clear(Board& board);

constexpr int FenReasonSize = 128;

// What a set-up from FEN gave: accepted, with the count of the set-up passes that found
// it odd (more than nine white bishops: one per colour, so 0 or 2; the caller tells the
// user), or rejected (a bad FEN, an impossible position), with the reason in the words
// of the fatal message, without its newline. A rejected board holds no position.
struct FenResult {
    bool accepted;
    int odd_passes;
    char reason[FenReasonSize];
};
// chess960 reads the castling field by the Chess960 rules (K Q k q the outermost rook);
// a field with file letters is read so whatever chess960 says.
FenResult board_parse_fen(Board& board, const char* fen, bool chess960 = false);
// The same, fatal on a rejected set-up; returns the odd passes.
int board_from_fen(Board& board, const char* fen, bool chess960 = false);
int board_init_list(Board& board);   // fatal on an impossible position
bool board_in_check(const Board& board);
bool board_is_legal(const Board& board);

}  // namespace veskar
