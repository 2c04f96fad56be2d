/*
 * Fills pst with an opening and an endgame value for each piece and square, seen from White's
 * side. Each builder sums its row components in a zeroed RawTable, scales the sums by the option
 * weights and stores them in White's row. mirror_black then derives Black's rows from the finished
 * White ones. The weights must be read before any builder runs, and a changed weight reaches the
 * table only through another full pst_init.
 */
#include "eval/pst.h"

#include "board/square.h"
#include "eval/weights.h"
#include "settings/options.h"

namespace veskar {

namespace {

// Component rows, index 0..7 = file a..h or rank 1..8.
constexpr int PawnFileRow[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KnightCentreRow[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int KnightAdvanceRow[8] = {-2, -1, 0, 1, 2, 3, 2, 1};
constexpr int BishopCentreRow[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int RookFileRow[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int QueenCentreRow[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KingCentreRow[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int KingShelterFileRow[8] = {3, 4, 2, 0, 0, 2, 4, 3};
constexpr int KingShelterRankRow[8] = {1, 0, -2, -3, -4, -5, -6, -7};

// White's rows, all even. Black's row for the same piece is the next odd index, which mirror_black
// relies on when it steps by two.
constexpr int PawnIndex = 0, KnightIndex = 2, BishopIndex = 4, RookIndex = 6, QueenIndex = 8, KingIndex = 10;

// Square 0 is a1 and 63 is h8, so q & 7 gives back the file and q >> 3 the rank; e4 is sq64(4, 3)
// = 28.
constexpr int sq64(int file, int rank) { return rank * 8 + file; }

// Raw values are built as ints, scaled, and only then stored in 16 bits.
struct RawTable {
    int opening[64];
    int endgame[64];
};

// Works on the finished sum, so each square is truncated toward zero only once: -15 at weight 128
// becomes -7.
void scale(int* values, int weight) {
    for (int i = 0; i < 64; ++i) values[i] = apply_weight(values[i], weight);
}

void store(int index, const RawTable& raw) {
    for (int q = 0; q < 64; ++q) {
        pst[index][q].opening = static_cast<std::int16_t>(raw.opening[q]);
        pst[index][q].endgame = static_cast<std::int16_t>(raw.endgame[q]);
    }
}

void build_pawn() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) t.opening[q] += 5 * PawnFileRow[q & 7];
    const int d = 3, e = 4;
    for (int rank = 2; rank <= 4; ++rank) {
        // Added to the file term: at full weight a pawn on e4 scores 5 + 20 = 25, on e3 or e5 15.
        // The endgame half stays zero.
        const int bonus = rank == 3 ? 20 : 10;   // ranks 3, 4, 5
        t.opening[sq64(d, rank)] += bonus;
        t.opening[sq64(e, rank)] += bonus;
    }
    scale(t.opening, eval_weights.weight_pawn_structure_table);
    scale(t.endgame, eval_weights.weight_pawn_structure_table);
    store(PawnIndex, t);
}

void build_knight() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) {
        const int f = q & 7, r = q >> 3;
        const int centre = 5 * KnightCentreRow[f] + 5 * KnightCentreRow[r];
        t.opening[q] += centre;
        t.endgame[q] += centre;
        t.opening[q] += 5 * KnightAdvanceRow[r];
    }
    // The far corners a8 and h8, in the opening only: -40 from the centre rows, +5 for the rank
    // and -100 give -135 at full weight, against -40 in the endgame.
    t.opening[sq64(0, 7)] -= 100;
    t.opening[sq64(7, 7)] -= 100;
    scale(t.opening, eval_weights.weight_piece_square);
    scale(t.endgame, eval_weights.weight_piece_square);
    store(KnightIndex, t);
}

void build_bishop() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) {
        const int f = q & 7, r = q >> 3;
        t.opening[q] += 2 * BishopCentreRow[f] + 2 * BishopCentreRow[r];
        t.endgame[q] += 3 * BishopCentreRow[f] + 3 * BishopCentreRow[r];
        if (r == 0) t.opening[q] -= 10;
        // The two long diagonals. On a1 this partly offsets the rest: -12 - 10 + 4 = -18.
        if (f == r || f + r == 7) t.opening[q] += 4;
    }
    scale(t.opening, eval_weights.weight_piece_square);
    scale(t.endgame, eval_weights.weight_piece_square);
    store(BishopIndex, t);
}

void build_rook() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) t.opening[q] += 3 * RookFileRow[q & 7];
    scale(t.opening, eval_weights.weight_piece_square);
    scale(t.endgame, eval_weights.weight_piece_square);
    store(RookIndex, t);
}

void build_queen() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) {
        const int f = q & 7, r = q >> 3;
        t.endgame[q] += 4 * QueenCentreRow[f] + 4 * QueenCentreRow[r];
        if (r == 0) t.opening[q] -= 5;
    }
    scale(t.opening, eval_weights.weight_piece_square);
    scale(t.endgame, eval_weights.weight_piece_square);
    store(QueenIndex, t);
}

void build_king() {
    RawTable t{};
    for (int q = 0; q < 64; ++q) {
        const int f = q & 7, r = q >> 3;
        t.endgame[q] += 12 * KingCentreRow[f] + 12 * KingCentreRow[r];
        // Favours a castled king: g1 gets 40 + 10 = 50, e1 only 10, e4 -30. The endgame row turns
        // this round, with e4 at 24 and a1 at -72.
        t.opening[q] += 10 * KingShelterFileRow[f] + 10 * KingShelterRankRow[r];
    }
    // The two halves follow different options, so King Safety leaves the endgame king values
    // unchanged.
    scale(t.opening, eval_weights.weight_king_safety_table);
    scale(t.endgame, eval_weights.weight_piece_square);
    store(KingIndex, t);
}

// Black's entries are White's, mirrored vertically and negated.
void mirror_black() {
    for (int white = 0; white < 12; white += 2) {
        for (int q = 0; q < 64; ++q) {
            // q ^ 56 flips the rank and keeps the file, so Black's e5 (36) takes White's e4 (28).
            // Negating the already scaled value keeps both colours exactly symmetric.
            pst[white + 1][q].opening = static_cast<std::int16_t>(-pst[white][q ^ 56].opening);
            pst[white + 1][q].endgame = static_cast<std::int16_t>(-pst[white][q ^ 56].endgame);
        }
    }
}

}  // namespace

void pst_read_options() {
    eval_weights.weight_piece_square = weight_from_percent(option_get_spin(OptionId::PieceSquareActivity));
    eval_weights.weight_king_safety_table = weight_from_percent(option_get_spin(OptionId::KingSafety));
    eval_weights.weight_pawn_structure_table = weight_from_percent(option_get_spin(OptionId::PawnStructure));
}

void pst_init() {
    pst_read_options();
    for (auto& row : pst) {
        for (PstValue& v : row) v = PstValue{0, 0};
    }
    build_pawn();
    build_knight();
    build_bishop();
    build_rook();
    build_queen();
    build_king();
    // Reads White's rows, so it must follow all six builders; pst_pack comes after the last write
    // to the table.
    mirror_black();
    pst_pack();
}

}  // namespace veskar
