// Mobility, outposts, rook and queen placement, and the fixed trapped-piece patterns.
#include "eval/activity.h"

#include <cstdlib>

#include "eval/eval_squares.h"

namespace veskar {

// Scores piece placement in opening and endgame points by two separate routes. piece_activity
// builds one MobilityBoard per colour, walks that colour's piece list past the king and hands each
// man to the routine for its kind, which adds to a running TermPair seen from that colour's own
// side. pattern_term instead reads fixed squares and returns a single sum in which White's
// troubles are negative and Black's positive. No state is kept between calls, so the board, pawn
// entry and material entry passed in must describe the same position.
const int outpost_bonus[2][64] = {
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 0, 4, 5, 5, 4, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
    {
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 4, 5, 5, 4, 0, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 2, 5, 10, 10, 5, 2, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0,
    },
};

namespace {

constexpr int KnightJumps[8] = {-33, -31, -18, -14, 14, 18, 31, 33};
// A guarded knight's adjustment by the enemy pawns attacking it, else by those that
// may come to attack it.
constexpr int OutpostAdjustment[3][3] = {{0, -3, -4}, {-6, -6, -6}, {-8, -8, -8}};
// Masks for PawnEntry::passed_files, where file a is bit 0; Board::pawn_file is indexed from 4 for
// file a instead, so the two numberings must not be mixed.
constexpr int WingQueenside = 0x07;  // files a..c
constexpr int WingKingside = 0xE0;   // files f..h

// Mobility squares along one line: the squares up to the first man, that man's square
// too when it is not an own man. others: the own men but the moving one.
template <int Dir>
inline int line_mobility(int s64, Bitboard occupied, Bitboard others) {
    const int first = first_or_stop(s64, Dir, occupied);
    // The steps from s64 to first: along a rank the file difference, along any other line
    // the rank difference (0 when the line has no square).
    int steps;
    if constexpr (Dir == 3) steps = s64 - first;
    else if constexpr (Dir == 4) steps = first - s64;
    else if constexpr (Dir < 4) steps = (s64 >> 3) - (first >> 3);
    else steps = (first >> 3) - (s64 >> 3);
    return steps - static_cast<int>((others >> first) & 1);
}

// Whether the processor counts the bits of a word in one instruction: then a mobility
// is the count of the squares a piece reaches, else the sum of its lines' lengths.
#if (defined(__x86_64__) && defined(__POPCNT__)) || defined(__aarch64__)
constexpr bool CountInstruction = true;
#else
constexpr bool CountInstruction = false;
#endif

// The bit of a board square in the occupancy sets.
constexpr Bitboard bit_of(int sq) { return Bitboard{1} << (((sq >> 4) - 4) * 8 + (sq & 15) - 4); }

// Where a bishop must stand for one of the fixed patterns: trapped on the enemy's side, or
// at home behind a blocked centre pawn.
constexpr Bitboard WhiteBishopTrapSquares =
    bit_of(sq::a7) | bit_of(sq::h7) | bit_of(sq::b8) | bit_of(sq::g8) | bit_of(sq::a6) | bit_of(sq::h6);
constexpr Bitboard WhiteBishopHomeSquares = bit_of(sq::c1) | bit_of(sq::f1);
constexpr Bitboard BlackBishopTrapSquares =
    bit_of(sq::a2) | bit_of(sq::h2) | bit_of(sq::b1) | bit_of(sq::g1) | bit_of(sq::a3) | bit_of(sq::h3);
constexpr Bitboard BlackBishopHomeSquares = bit_of(sq::c8) | bit_of(sq::f8);

constexpr Bitboard QueensideFileBits = FileABits * 0x07;   // files a..c
constexpr Bitboard KingsideFileBits = FileABits * 0xE0;    // files f..h

// Rooks and queens on the seventh rank matter when they hit pawns at home or hold the king.
inline bool seventh_rank_bites(const Board& board, const PawnEntry& pawns, int c, int o) {
    return pawns.second_rank_flag[o] != 0 || relative_rank_index(board.piece_list[o][0], c) == EighthRank;
}

// What one side's mobility counts from: the men on the board, its own men, and the
// squares the enemy pawns attack (a knight's move there does not count).
// And the endgame penalty of each of its knights, a short-range piece: enemy pawns and
// passers on both wings stretch it.
struct MobilityBoard {
    Bitboard occupied;
    Bitboard own;
    Bitboard pawn_attacked;
    int knight_stretch;
};

int knight_stretch(const Board& board, const PawnEntry& pawns, int o) {
    const Bitboard enemy_pawns = board.pawns[o];
    const bool both_wings = (enemy_pawns & QueensideFileBits) != 0 && (enemy_pawns & KingsideFileBits) != 0;
    const int passed = pawns.passed_files[o];
    const bool two_passers = (passed & WingKingside) != 0 && (passed & WingQueenside) != 0;
    if (both_wings && two_passers) return 16;
    if (both_wings || two_passers) return 8;
    return 0;
}

MobilityBoard mobility_board(const Board& board, const PawnEntry& pawns, int c) {
    return {board.occupied[White] | board.occupied[Black], board.occupied[c], pawn_attacks(board.pawns[c ^ 1], c ^ 1),
            knight_stretch(board, pawns, c ^ 1)};
}

void knight_activity(const Board& board, const MobilityBoard& mb, int c, int s, TermPair& out) {
    const int o = c ^ 1;
    const int enemy_pawn = pawn_of_colour[o];
    const int own_pawn = pawn_of_colour[c];
    const int up = pawn_push_step[c];   // +16 for White, -16 for Black

    // Empty squares and enemy men the enemy pawns do not guard.
    const Bitboard open = ~(mb.own | mb.pawn_attacked);
    int m;
    if constexpr (WideWords) {
        m = bit_count(knight_reach[square_to_64[s]] & open);
    } else {
        m = 0;
        for (int d : KnightJumps) m += (square_bit[s + d] & open) != 0 ? 1 : 0;
    }
    out.opening += 4 * (m - 4);
    out.endgame += 4 * (m - 4);

    const int defenders = (board.square[s - up - 1] == own_pawn) + (board.square[s - up + 1] == own_pawn);
    if (defenders >= 1) {
        const int factor = defenders == 1 ? 8 : 15;
        const int attackers = (board.square[s + up - 1] == enemy_pawn) + (board.square[s + up + 1] == enemy_pawn);
        const int threats = (board.square[s + 2 * up + 1] == enemy_pawn && board.square[s + up + 1] != own_pawn) +
                            (board.square[s + 2 * up - 1] == enemy_pawn && board.square[s + up - 1] != own_pawn);
        out.opening += factor * outpost_bonus[c][square_to_64[s]] / 8 + OutpostAdjustment[attackers][threats];
    }

    out.endgame -= mb.knight_stretch;
}

void bishop_activity(const Board& board, const MobilityBoard& mb, int c, int s, TermPair& out) {
    const int up = pawn_push_step[c];
    const int own_pawn = pawn_of_colour[c];
    // The two diagonals forward: up - 1 and up + 1.
    const int s64 = square_to_64[s];
    int m;
    if constexpr (CountInstruction) {
        const Bitboard reach = c == White ? line_until_man(s64, 5, mb.occupied) | line_until_man(s64, 7, mb.occupied)
                                          : line_until_man(s64, 0, mb.occupied) | line_until_man(s64, 2, mb.occupied);
        m = bit_count(reach & ~mb.own);
    } else {
        const Bitboard others = mb.own ^ square_bit[s];
        m = c == White ? line_mobility<5>(s64, mb.occupied, others) + line_mobility<7>(s64, mb.occupied, others)
                       : line_mobility<0>(s64, mb.occupied, others) + line_mobility<2>(s64, mb.occupied, others);
    }
    if (!(board.square[s - up - 1] == own_pawn && board.square[s - up + 1] == own_pawn)) ++m;
    out.opening += 5 * (m - 4);
    out.endgame += 5 * (m - 4);
}

// Kept inline: a call costs a rook more than its mobility does.
[[gnu::always_inline]] inline void rook_activity(const Board& board, const PawnEntry& pawns,
                                                 const MaterialEntry& material, const MobilityBoard& mb, int c, int s,
                                                 TermPair& out) {
    const int o = c ^ 1;
    const int s64 = square_to_64[s];
    int m;
    if constexpr (CountInstruction) {
        // The squares of the four lines up to the first man, less those of own men.
        const Bitboard reach = line_until_man(s64, 1, mb.occupied) | line_until_man(s64, 3, mb.occupied) |
                               line_until_man(s64, 4, mb.occupied) | line_until_man(s64, 6, mb.occupied);
        m = bit_count(reach & ~mb.own);
    } else {
        const Bitboard others = mb.own ^ square_bit[s];
        m = line_mobility<1>(s64, mb.occupied, others) + line_mobility<3>(s64, mb.occupied, others) +
            line_mobility<4>(s64, mb.occupied, others) + line_mobility<6>(s64, mb.occupied, others);
    }
    out.opening += 2 * (m - 7);
    out.endgame += 4 * (m - 7);

    const int f = file_index(s);
    if (board.pawn_file[c][f] != 0) {
        out.opening -= 10;
        out.endgame -= 10;
    } else {
        if (board.pawn_file[o][f] == 0) {
            out.opening += 10;
            out.endgame += 10;
        }
        if ((material.cflags[o] & ColourFlagKingDanger) != 0) {
            const int king_file = file_index(board.piece_list[o][0]);
            if (f == king_file) out.opening += 20;
            else if (f == king_file - 1 || f == king_file + 1) out.opening += 10;
        }
    }

    if (relative_rank_index(s, c) == SeventhRank && seventh_rank_bites(board, pawns, c, o)) {
        out.opening += 20;
        out.endgame += 40;
    }
}

void queen_activity(const Board& board, const PawnEntry& pawns, int c, int s, TermPair& out) {
    const int o = c ^ 1;
    const int king = board.piece_list[o][0];
    // File and rank gaps are added, so d runs up to 14 and the term from 9 beside the king down to
    // -4 in the far corner. It stands in for mobility, which is not counted for queens.
    const int d = std::abs(file_index(s) - file_index(king)) + std::abs(rank_index(s) - rank_index(king));
    out.opening += 10 - d;
    out.endgame += 10 - d;
    if (relative_rank_index(s, c) == SeventhRank && seventh_rank_bites(board, pawns, c, o)) {
        out.opening += 10;
        out.endgame += 20;
    }
}

// One colour's activity, the colour a constant of the code.
template <int C>
TermPair side_activity(const Board& board, const PawnEntry& pawns, const MaterialEntry& material) {
    TermPair out{0, 0};
    const MobilityBoard mb = mobility_board(board, pawns, C);
    const PieceKinds k = piece_kinds(board, C);
    for (const int* e = k.queens; e != k.rooks; ++e) queen_activity(board, pawns, C, *e, out);
    for (const int* e = k.rooks; e != k.bishops; ++e) rook_activity(board, pawns, material, mb, C, *e, out);
    for (const int* e = k.bishops; e != k.knights; ++e) bishop_activity(board, mb, C, *e, out);
    for (const int* e = k.knights; e != k.end; ++e) knight_activity(board, mb, C, *e, out);
    return out;
}

}  // namespace

void piece_activity(const Board& board, const PawnEntry& pawns, const MaterialEntry& material,
                    TermPair activity[2]) {
    activity[White] = side_activity<White>(board, pawns, material);
    activity[Black] = side_activity<Black>(board, pawns, material);
}

namespace {

void add_to(TermPair& t, int opening, int endgame) {
    t.opening += opening;
    t.endgame += endgame;
}

// The patterns of the men of one kind and colour, added to the term (White's view).
void white_bishop_patterns(const Board& board, TermPair& t) {
    const int* b = board.square;
    const Bitboard white = board.occupied[White];
    if (board.kind_count[2 * BishopType + White] > 0 && (white & WhiteBishopTrapSquares) != 0) {   // trapped
        if ((b[sq::a7] == WhiteBishop && b[sq::b6] == BlackPawn) || (b[sq::h7] == WhiteBishop && b[sq::g6] == BlackPawn))
            add_to(t, -100, -100);
        if ((b[sq::b8] == WhiteBishop && b[sq::c7] == BlackPawn) || (b[sq::g8] == WhiteBishop && b[sq::f7] == BlackPawn))
            add_to(t, -100, -100);
        if (b[sq::a6] == WhiteBishop && b[sq::b5] == BlackPawn) add_to(t, -50, -50);
        if (b[sq::h6] == WhiteBishop && b[sq::g5] == BlackPawn) add_to(t, -50, -50);
    }
    if (board.kind_count[2 * BishopType + White] > 0 && (white & WhiteBishopHomeSquares) != 0) {   // blocked at home
        if (b[sq::d2] == WhitePawn && b[sq::d3] != Empty && b[sq::c1] == WhiteBishop) add_to(t, -50, 0);
        if (b[sq::e2] == WhitePawn && b[sq::e3] != Empty && b[sq::f1] == WhiteBishop) add_to(t, -50, 0);
    }
}

// A rook shut in by its own king.
void white_rook_patterns(const Board& board, TermPair& t) {
    if (board.kind_count[2 * RookType + White] == 0) return;
    const int* b = board.square;
    const int king = board.piece_list[White][0];
    if ((king == sq::c1 || king == sq::b1) && (b[sq::a1] == WhiteRook || b[sq::a2] == WhiteRook || b[sq::b1] == WhiteRook))
        add_to(t, -50, 0);
    if ((king == sq::f1 || king == sq::g1) && (b[sq::h1] == WhiteRook || b[sq::h2] == WhiteRook || b[sq::g1] == WhiteRook))
        add_to(t, -50, 0);
}

void black_bishop_patterns(const Board& board, TermPair& t) {
    const int* b = board.square;
    const Bitboard black = board.occupied[Black];
    if (board.kind_count[2 * BishopType + Black] > 0 && (black & BlackBishopTrapSquares) != 0) {   // trapped
        if ((b[sq::a2] == BlackBishop && b[sq::b3] == WhitePawn) || (b[sq::h2] == BlackBishop && b[sq::g3] == WhitePawn))
            add_to(t, 100, 100);
        if ((b[sq::b1] == BlackBishop && b[sq::c2] == WhitePawn) || (b[sq::g1] == BlackBishop && b[sq::f2] == WhitePawn))
            add_to(t, 100, 100);
        if (b[sq::a3] == BlackBishop && b[sq::b4] == WhitePawn) add_to(t, 50, 50);
        if (b[sq::h3] == BlackBishop && b[sq::g4] == WhitePawn) add_to(t, 50, 50);
    }
    if (board.kind_count[2 * BishopType + Black] > 0 && (black & BlackBishopHomeSquares) != 0) {   // blocked at home
        if (b[sq::d7] == BlackPawn && b[sq::d6] != Empty && b[sq::c8] == BlackBishop) add_to(t, 50, 0);
        if (b[sq::e7] == BlackPawn && b[sq::e6] != Empty && b[sq::f8] == BlackBishop) add_to(t, 50, 0);
    }
}

void black_rook_patterns(const Board& board, TermPair& t) {
    if (board.kind_count[2 * RookType + Black] == 0) return;
    const int* b = board.square;
    const int king = board.piece_list[Black][0];
    if ((king == sq::c8 || king == sq::b8) && (b[sq::a8] == BlackRook || b[sq::a7] == BlackRook || b[sq::b8] == BlackRook))
        add_to(t, 50, 0);
    if ((king == sq::f8 || king == sq::g8) && (b[sq::h8] == BlackRook || b[sq::h7] == BlackRook || b[sq::g8] == BlackRook))
        add_to(t, 50, 0);
}

}  // namespace

TermPair pattern_term(const Board& board) {
    TermPair t{0, 0};
    white_bishop_patterns(board, t);
    white_rook_patterns(board, t);
    black_bishop_patterns(board, t);
    black_rook_patterns(board, t);
    return t;
}

}  // namespace veskar
