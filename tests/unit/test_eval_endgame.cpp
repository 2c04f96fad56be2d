// Endgame knowledge: recognised draws, king and pawn against king, the per-colour draw
// rules and the recognisers that scale a position down.
#include "eval/eval_squares.h"
#include "eval/endgame.h"
#include "eval_fixture.h"

namespace veskar::test {
namespace {

using Endgame = EvalTest;

bool recognised_draw(const std::string& fen) {
    auto board = board_of(fen);
    return is_recognised_draw(*board, test::eval_caches());
}

TEST_F(Endgame, RecognisedDraws) {
    struct Case {
        const char* name;
        const char* fen;
        bool draw;
    } cases[] = {
        {"bare kings", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"king and bishop", "4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true},
        {"king and knight", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"black knight", "1n2k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"two knights", "4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", false},   // not a recognised set
        {"knight against pawn", "4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", false},
        {"five men", "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", false},
        {"five men, bishops", "4k3/8/3b4/8/8/8/8/1BB1K3 w - - 0 1", false},
        // King and pawn against king.
        {"e6 e7 e5, defender to move", "8/4k3/4P3/4K3/8/8/8/8 b - - 0 1", true},
        {"e5 e8 e6, pawn to move", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", false},
        {"h7 h8 f6", "7k/7P/5K2/8/8/8/8/8 b - - 0 1", true},
        {"h7 h8 a1", "7k/7P/8/8/8/8/8/K7 w - - 0 1", true},
        {"h7 h8 g6", "7k/7P/6K1/8/8/8/8/8 w - - 0 1", true},
        {"black a2 a1 b3", "8/8/8/8/8/1k6/p7/K7 b - - 0 1", true},
        {"black d4 d2 e3... won", "8/8/8/8/3p4/3k4/8/3K4 w - - 0 1", false},
        // One bishop each: drawn on squares of one colour only.
        {"bishops same colour", "4k3/8/3b4/8/8/8/8/2B1K3 w - - 0 1", true},
        {"bishops opposite colour", "4k3/8/8/3b4/8/8/8/2B1K3 w - - 0 1", false},
        // Bishop and rook pawn against the king in the corner.
        {"a6, dark bishop, king b8", "1k6/8/P7/8/8/8/8/2B1K3 w - - 0 1", true},
        {"a6, light bishop, king b8", "1k6/8/P7/8/8/8/8/3BK3 w - - 0 1", false},
        {"a6, dark bishop, king c8", "2k5/8/P7/8/8/8/8/2B1K3 w - - 0 1", false},
        {"b6, dark bishop, king b8", "1k6/8/1P6/8/8/8/8/2B1K3 w - - 0 1", false},
        {"black h3, dark bishop, king g1", "4k3/4b3/8/8/8/7p/8/6K1 w - - 0 1", true},
    };
    for (const auto& c : cases) EXPECT_EQ(recognised_draw(c.fen), c.draw) << c.name;
}

// Squares by name in the normalised frame ("d6" -> the board square).
int named(const char* name) { return board_square(name[0] - 'a', name[1] - '0'); }

TEST_F(Endgame, KingAndPawnAgainstKing) {
    struct Case {
        const char *pawn, *king, *defender;
        bool pawn_to_move, draw;
    } cases[] = {
        {"d6", "d5", "d7", false, true},   // defender in front, the pawn below its seventh rank
        {"d7", "d6", "d8", true, false},   // on the seventh, the pawn side to move wins ...
        {"d7", "c6", "d8", true, true},    // ... unless its king stands diagonally behind
        {"d7", "c6", "d8", false, false},  // with the defender to move that king wins
        {"d7", "b6", "d8", false, true},   // and any other king draws
        {"d5", "d4", "d7", true, true},    // two squares in front, the pawn on its fifth
        {"d6", "d5", "d8", true, true},    // on the sixth: drawn unless the king is beside it
        {"d6", "c6", "d8", true, false},
        {"d6", "c6", "d8", false, true},   // ... or the defender is to move
        {"d4", "d5", "d7", true, true},    // opposition: the defender two in front of the king
        {"d4", "d5", "d7", false, false},
        {"a6", "a7", "b8", false, true},   // rook pawn: the defender near the corner
        {"a5", "b5", "e8", true, false},
        {"a4", "a5", "c8", true, true},    // king shut in on the a-file, defender on the c-file
        {"a2", "a3", "c3", true, false},   // above rank 3 needed for a pawn at home
        {"a2", "a3", "c4", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kpk_is_draw(named(c.pawn), named(c.king), named(c.defender), c.pawn_to_move), c.draw)
            << c.pawn << " " << c.king << " " << c.defender << " " << c.pawn_to_move;
}

TEST_F(Endgame, DrawRulesLowerTheWorkingScale) {
    struct Case {
        const char* name;
        const char* fen;
        int scale_white, scale_black;
    } cases[] = {
        // Black pawn d5 against a knight: a white king ahead of the pawn blocks it (1);
        // behind it, the pawn keeps the material scale 8.
        {"king d4", "7k/8/8/3p4/3K4/8/8/6N1 w - - 0 1", 0, 1},
        {"king d3", "7k/8/8/3p4/8/3K4/8/6N1 w - - 0 1", 0, 1},
        {"king d1", "7k/8/8/3p4/8/8/8/3K2N1 w - - 0 1", 0, 1},
        {"king d6", "7k/8/3K4/3p4/8/8/8/6N1 w - - 0 1", 0, 8},
        {"king d7", "7k/3K4/8/3p4/8/8/8/6N1 w - - 0 1", 0, 8},
        // Rook pawns and a bishop of the wrong colour: 0 when the king holds the corner.
        {"a-pawns, king a8 corner", "k7/8/P7/P7/8/8/8/2B1K3 w - - 0 1", 0, 2},
        {"a-pawns, right bishop", "k7/8/P7/P7/8/8/8/3BK3 w - - 0 1", 16, 2},
        {"h-pawn and king, Black king g8", "6k1/8/8/7P/7P/8/8/4K3 w - - 0 1", 0, 2},
        // Knight and pawn against a piece: the king in front of the pawn.
        {"knight pawn, king in front", "1n2k3/8/8/8/3p4/8/3K4/7B w - - 0 1", 0, 1},
        {"knight pawn, king behind", "1n2k3/8/3K4/8/3p4/8/8/7B w - - 0 1", 0, 4},
        // Opposite-coloured bishops halve a full scale.
        {"opposite bishops", "4k3/pp6/8/3b4/8/8/PPP5/2B1K3 w - - 0 1", 8, 8},
        {"same bishops", "4k3/pp6/3b4/8/8/8/PPP5/2B1K3 w - - 0 1", 16, 16},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        EXPECT_EQ(b.scale[White], c.scale_white) << c.name;
        EXPECT_EQ(b.scale[Black], c.scale_black) << c.name;
    }
}

TEST_F(Endgame, RecognisersMakeBothScalesOne) {
    struct Case {
        const char* name;
        const char* fen;
        bool drawish;
    } cases[] = {
        // Queen against a pawn on its seventh with the pawn's king beside it.
        {"KQKP a-pawn, queen's king far", "7K/8/8/3Q4/8/8/p7/1k6 w - - 0 1", true},
        {"KQKP a-pawn, queen's king near", "8/8/8/3Q4/8/8/p7/1k1K4 w - - 0 1", false},
        {"KQKP c-pawn, queen's king far", "7K/8/8/8/4Q3/8/2p5/2k5 w - - 0 1", true},
        // Rook against a pawn escorted by its king.
        {"KRKP, rook's king far", "8/8/8/8/8/k7/p7/4R2K w - - 0 1", true},
        {"KRKP, rook's king near", "8/8/8/8/2K5/k7/p7/4R3 w - - 0 1", false},
        // Bishop against a pawn: the bishop on, or looking at, a square of the path.
        {"KBKP bishop on path", "8/8/8/8/4p3/8/4B3/K6k w - - 0 1", true},
        {"KBKP bishop off path", "7B/8/8/8/4p3/8/8/K6k w - - 0 1", false},
        {"KBKP bishop sees the path", "8/8/8/8/4p3/8/8/K1B4k w - - 0 1", true},
        // Knight against a pawn: the knight on, or a jump from, a square of the path.
        {"KNKP knight on path", "8/8/8/8/4p3/8/8/K3N2k w - - 0 1", true},
        {"KNKP knight far", "N7/8/8/8/4p3/8/8/K6k w - - 0 1", false},
        // Knight and rook pawn on the seventh against the king in the corner.
        {"KNPK a7", "k7/P7/8/8/8/8/8/1N2K3 w - - 0 1", true},
        {"KNPK a6", "k7/8/P7/8/8/8/8/1N2K3 w - - 0 1", false},
        // Rook and pawn against rook: the defending king on the queening square.
        {"KRPKR king in front", "4k3/8/8/4P3/8/8/r7/4K2R w - - 0 1", true},
        {"KRPKR king aside", "k7/8/8/4P3/8/8/r7/4K2R w - - 0 1", false},
        // Bishop and pawn against a bishop: only a bishop of the other colour that
        // watches the path holds.
        {"KBPKB same colour", "8/8/3k4/8/4P3/8/4b3/K2B4 w - - 0 1", false},
        {"KBPKB opposite colour on the path", "8/8/3k4/8/4P3/8/7b/K2B4 w - - 0 1", true},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        const bool both_one = b.scale[White] <= 1 && b.scale[Black] <= 1 &&
                              (b.scale[White] == 1 || b.material_scale[White] == 0) &&
                              (b.scale[Black] == 1 || b.material_scale[Black] == 0);
        EXPECT_EQ(both_one, c.drawish) << c.name << " scales " << b.scale[White] << " " << b.scale[Black];
        // The same verdict from the other colour's side of the board.
        const EvalBreakdown m = breakdown_of(mirror_fen(c.fen));
        EXPECT_EQ(m.scale[White], b.scale[Black]) << c.name;
        EXPECT_EQ(m.scale[Black], b.scale[White]) << c.name;
    }
}

}  // namespace
}  // namespace veskar::test
