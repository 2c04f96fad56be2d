// The positional terms: piece activity and the fixed patterns, king safety, passed pawns.
#include <random>

#include "board/attack.h"
#include "board/make_move.h"
#include "eval_fixture.h"
#include "movegen/movegen.h"

namespace veskar::test {
namespace {

using Activity = EvalTest;
using KingSafety = EvalTest;
using PassedPawns = EvalTest;

TEST_F(Activity, ValuesOfTheExamples) {
    struct Case {
        const char* name;
        const char* fen;
        int opening, endgame;   // White's activity
    } cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -92, -136},
        {"rook a1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 16, 22},
        {"bishop c1", "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 20, 20},
        // Safe mobility 8 (+16) and the outpost 15 * 10 / 8 = 18.
        {"knight d5, c4 e4", "4k3/8/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 34, 16},
        {"knight d5, c4", "4k3/8/8/3N4/2P5/8/8/4K3 w - - 0 1", 26, 16},
        {"knight d5, c4 / e6", "4k3/8/4p3/3N4/2P5/8/8/4K3 w - - 0 1", 20, 16},
        // A black pawn that can step to attack the outpost: -3 (and f6 is no safe square).
        {"knight d5, c4 / e7", "4k3/4p3/8/3N4/2P5/8/8/4K3 w - - 0 1", 12 + 10 - 3, 12},
        // Squares attacked by enemy pawns are no mobility: b6 (a7), c3 and e3 (d4).
        {"knight d5 hemmed", "4k3/p7/8/3N4/3p4/8/8/4K3 w - - 0 1", 4, 4},
        // Knight against pawns on both wings, both passed.
        {"knight, two wings", "4k3/p6p/8/8/8/8/8/1N2K3 w - - 0 1", -4, -20},
        {"knight, two wings blocked", "4k3/p6p/8/8/8/8/P6P/1N2K3 w - - 0 1", -4, -12},
        // Queen d1 and the black king e8: distance 1 + 7.
        {"queen", "4k3/8/8/8/8/8/8/3QK3 w - - 0 1", 2, 2},
        // Rook on the seventh against the king on the eighth: 14 squares, open file, seventh.
        {"rook seventh", "4k3/R7/8/8/8/8/8/4K3 w - - 0 1", 44, 78},
        // With queen and rook against the king: the rook on the king's file or beside it
        // (the queen d1 adds 10 - 8 = 2 to each).
        {"rook king file", "4k3/8/8/8/8/8/8/K2QR3 b - - 0 1", 36 + 2, 22 + 2},
        {"rook next file", "4k3/8/8/8/8/8/8/K2Q1R2 w - - 0 1", 26 + 2, 22 + 2},
        {"rook far file", "4k3/8/8/8/8/8/8/K2Q3R w - - 0 1", 16 + 2, 22 + 2},
        // The king-file bonus also on a half-open file (no own pawn, an enemy pawn).
        {"rook king file half-open", "4k3/4p3/8/8/8/8/8/K2QR3 w - - 0 1", 24 + 2, 8 + 2},
        // An own pawn on the rook's file: 3 squares, -10.
        {"rook behind pawn", "4k3/8/8/8/8/8/4P3/K2QR3 w - - 0 1", 2 * (3 - 7) - 10 + 2, 4 * (3 - 7) - 10 + 2},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        EXPECT_EQ(b.activity[White].opening, c.opening) << c.name;
        EXPECT_EQ(b.activity[White].endgame, c.endgame) << c.name;
        // The mirrored position gives Black the same values.
        const EvalBreakdown m = breakdown_of(mirror_fen(c.fen));
        EXPECT_EQ(m.activity[Black].opening, c.opening) << c.name;
        EXPECT_EQ(m.activity[Black].endgame, c.endgame) << c.name;
    }
    const EvalBreakdown start = breakdown_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_EQ(start.activity[Black].opening, -92);
    EXPECT_EQ(start.activity[Black].endgame, -136);
}

TEST_F(Activity, Patterns) {
    struct Case {
        const char* name;
        const char* fen;
        int opening, endgame;
    } cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0},
        {"bishops a7 h7 trapped once", "4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -100, -100},
        {"bishops a6 h6, each", "4k3/8/B6B/1p4p1/8/8/8/4K3 w - - 0 1", -100, -100},
        {"bishop b8", "1B2k3/2p5/8/8/8/8/8/4K3 w - - 0 1", -100, -100},
        {"bishop a7 without the pawn", "4k3/B7/8/8/8/8/8/4K3 w - - 0 1", 0, 0},
        {"bishops shut in", "4k3/8/8/8/8/3NN3/3PP3/2B1KB2 w - - 0 1", -100, 0},
        {"rook shut in short", "4k3/8/8/8/8/8/8/6KR w - - 0 1", -50, 0},
        {"rook shut in long", "4k3/8/8/8/8/8/R7/1K6 w - - 0 1", -50, 0},
        {"black bishop a2", "4k3/8/8/8/8/1P6/b7/4K3 w - - 0 1", 100, 100},
        {"black rook shut in", "1kr5/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},
        {"black rook shut in, b8", "rk6/8/8/8/8/8/8/4K3 w - - 0 1", 50, 0},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        EXPECT_EQ(b.patterns.opening, c.opening) << c.name;
        EXPECT_EQ(b.patterns.endgame, c.endgame) << c.name;
        const EvalBreakdown m = breakdown_of(mirror_fen(c.fen));
        EXPECT_EQ(m.patterns.opening, -c.opening) << c.name;
        EXPECT_EQ(m.patterns.endgame, -c.endgame) << c.name;
    }
}

TEST_F(Activity, WeightScalesTheTerm) {
    // Rook a1 against the king: activity 16, 22; at 50 percent the opening gains 8 and
    // the endgame 11 instead of 16 and 22.
    const char* fen = "4k3/8/8/8/8/8/8/R3K3 w - - 0 1";
    const EvalBreakdown full = breakdown_of(fen);
    OptionScope scope({{"Piece Activity", "50"}});
    const EvalBreakdown half = breakdown_of(fen);
    EXPECT_EQ(full.opening - half.opening, 16 - 8);
    EXPECT_EQ(full.endgame - half.endgame, 22 - 11);
}

TEST_F(KingSafety, ShelterAndAttack) {
    struct Case {
        const char* name;
        const char* fen;
        int shelter_white, attack_white, shelter_black, attack_black;
    } cases[] = {
        {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 11, 0, 11, 0},
        {"castled short", "rnbq1rk1/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", 11, 0, 11, 0},
        {"after ...g6", "rnbq1rk1/pppppp1p/6p1/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1", 11, 0, 22, 0},
        // v = 40 + 10 (storm from e5), castled alternatives 11: (50 + 11) / 2 + 10.
        {"e4 e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", 40, 0, 40, 0},
        // A lone attacker scores nothing; queen and knight: 20 * 5 * 128 / 256.
        {"queen next to king", "r3k3/8/8/8/8/8/3q4/4K3 w - - 0 1", 72 + 36 + 36, 0, 0, 0},
        {"queen and knight", "r3k3/8/8/8/5n2/8/3q4/4K3 w - - 0 1", 72 + 36 + 36, 50, 0, 0},
        // No enemy queen, or a queen and no other piece: no term at all.
        {"no queen", "r1b1k3/pppppppp/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0, 0},
        {"queen alone", "4k3/pppppppp/8/8/8/8/8/q3K3 w - - 0 1", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        EXPECT_EQ(b.king[White].shelter, c.shelter_white) << c.name;
        EXPECT_EQ(b.king[White].attack, c.attack_white) << c.name;
        EXPECT_EQ(b.king[Black].shelter, c.shelter_black) << c.name;
        EXPECT_EQ(b.king[Black].attack, c.attack_black) << c.name;
    }
}

TEST_F(KingSafety, ShelterOfASquare) {
    // King on a wing: the neighbour towards the centre counts as the inner file.
    auto board = board_of("4k3/8/8/8/8/8/5P1P/4K3 w - - 0 1");
    // g1: g-file empty 72, f2 inner 0, h2 outer 0.
    EXPECT_EQ(king_shelter(*board, SquareA1 + 6, White), 72);
    // h1: h2 0, g-file as inner 36.
    EXPECT_EQ(king_shelter(*board, SquareH1, White), 36);
    // A king above its pawns finds no shelter behind it: on g3 nothing counts.
    EXPECT_EQ(king_shelter(*board, SquareA1 + 32 + 6, White), 72 + 36 + 36);
    // Nothing at all becomes 11 only when the sum is 0: e1 between d- and f-pawns on
    // their second rank, an e-pawn at home.
    auto home = board_of("4k3/8/8/8/8/8/3PPP2/4K3 w - - 0 1");
    EXPECT_EQ(king_shelter(*home, SquareA1 + 4, White), 11);
    // Storm: black pawns on their fourth, fifth and sixth ranks around the king.
    auto storm = board_of("4k3/8/8/3p4/4p3/5p2/8/4K3 w - - 0 1");
    EXPECT_EQ(king_shelter(*storm, SquareA1 + 4, White), 72 + 36 + 36 + 30 + 20 + 10);
}

// The attack on the king zone as the routes define it, square by square on the mailbox:
// a knight counts when one of its routes ends on the board, a slider when along the line
// of one of its routes a square up to the first man, that man's too, is within two king
// steps.
int attack_by_routes(const Board& board, int colour, const KingZoneReach& reach) {
    static constexpr int Scale[16] = {0, 0, 128, 192, 224, 240, 248, 252, 254, 255, 256, 256, 256, 256, 256, 256};
    const int o = colour ^ 1;
    const int king = board.piece_list[colour][0];
    int weight = 0;
    int count = 0;
    for (int i = 1; i < board.piece_count[o]; ++i) {
        const int s = board.piece_list[o][i];
        const int type = piece_to_type[board.square[s]];
        if (type < KnightType || type > QueenType) continue;
        bool attacker = false;
        for (const std::int8_t* route = reach.route[type - KnightType][king - s + 119]; *route != 0; ++route) {
            if (type == KnightType) {
                attacker = attacker || square_on_board(s + *route);
                continue;
            }
            const int step = line_step(*route);
            for (int t = s + step; square_on_board(t) && !attacker; t += step) {
                attacker = distance(king, t) <= 2;
                if (board.square[t] != Empty) break;
            }
        }
        if (attacker) {
            weight += attacker_weight[board.square[s]];
            ++count;
        }
    }
    return 20 * weight * Scale[count] / 256;
}

// Over the suite positions and the positions of random games from them, with the
// engine's table of two routes and with one that keeps every route.
TEST_F(KingSafety, AttackFollowsTheRoutes) {
    static KingZoneReach every_route;
    king_zone_build(every_route, KingZoneRouteCapacity);
    const KingZoneReach* tables[] = {&king_zone_reach, &every_route};
    std::mt19937 random(2024);
    int attacked = 0;
    int checked = 0;
    for (const auto& fen : suite_fens()) {
        auto board = board_of(fen);
        for (int ply = 0; ply < 80; ++ply) {
            for (const KingZoneReach* reach : tables) {
                for (int colour = White; colour <= Black; ++colour) {
                    const int expected = attack_by_routes(*board, colour, *reach);
                    ASSERT_EQ(king_attack(*board, colour, *reach), expected) << fen << " ply " << ply << " colour " << colour;
                    attacked += expected != 0;
                    ++checked;
                }
            }
            MoveList list;
            gen_legal_moves(list, *board);
            if (list.size == 0) break;
            UndoRecord undo;
            make_move(*board, list.move[random() % static_cast<unsigned>(list.size)], undo);
        }
    }
    // The games reach attacked kings often enough for the comparison to mean something.
    EXPECT_GT(attacked, checked / 20);
}

// The kept shelter values are those computed afresh, through the moves of random games
// (kings that walk, rights that go, pawns that move), in the table a search thread has and
// in one of four slots that positions keep overwriting.
TEST_F(KingSafety, KeptShelterIsTheComputedOne) {
    MaterialEntry danger{};
    danger.cflags[White] = danger.cflags[Black] = ColourFlagKingDanger;
    ShelterTable tables[2] = {{nullptr, 0, 0}, {nullptr, 0, 0}};
    cache_table_alloc(tables[0], ShelterTableSize);
    cache_table_alloc(tables[1], 4);
    std::mt19937 random(77);
    for (const auto& fen : suite_fens()) {
        auto board = board_of(fen);
        for (int ply = 0; ply < 60; ++ply) {
            for (ShelterTable& table : tables) {
                for (int colour = White; colour <= Black; ++colour) {
                    // Twice: the first call may compute and keep, the second reads what was kept.
                    for (int call = 0; call < 2; ++call) {
                        const KingSafetyTerm term = king_safety(*board, danger, colour, king_zone_reach, table);
                        ASSERT_EQ(term.shelter, king_sheltering(*board, colour)) << fen << " ply " << ply;
                        ASSERT_EQ(term.attack, king_attack(*board, colour, king_zone_reach)) << fen << " ply " << ply;
                    }
                }
            }
            MoveList list;
            gen_legal_moves(list, *board);
            if (list.size == 0) break;
            UndoRecord undo;
            make_move(*board, list.move[random() % static_cast<unsigned>(list.size)], undo);
        }
    }
    for (ShelterTable& table : tables) cache_table_free(table);
}

TEST_F(KingSafety, WeightDoublesTheTerm) {
    const char* fen = "rnbq1rk1/pppppp1p/6p1/8/8/8/PPPPPPPP/RNBQ1RK1 w - - 0 1";
    const EvalBreakdown normal = breakdown_of(fen);
    OptionScope scope({{"King Safety", "200"}});
    const EvalBreakdown doubled = breakdown_of(fen);
    EXPECT_EQ(doubled.king[Black].shelter, 22);
    // The term (-11 + 22) is added twice; the king's piece-square opening values double too.
    EXPECT_EQ(doubled.piece_square.opening, 2 * normal.piece_square.opening);
    EXPECT_EQ(doubled.opening - doubled.piece_square.opening - (normal.opening - normal.piece_square.opening), 11);
}

TEST_F(PassedPawns, ValuesOfTheExamples) {
    struct Case {
        const char* name;
        const char* fen;
        int opening, endgame;   // White's passed-pawn term
    } cases[] = {
        // Unstoppable: the black king a1 is 7 from e8, the pawn 3.
        {"e5 unstoppable", "8/8/8/4P3/8/8/8/k6K w - - 0 1", 28, 319},
        {"e5 unstoppable, Black to move", "8/8/8/4P3/8/8/8/k6K b - - 0 1", 28, 319},
        // 3 against 3: a free advance, 180 - 25 + 60.
        {"e5 free", "7k/8/8/4P3/8/8/8/K7 w - - 0 1", 28, 85},
        {"e5 free, Black to move", "7k/8/8/4P3/8/8/8/K7 b - - 0 1", 28, 85},
        {"e5 blockader far", "4k3/8/8/4P3/8/8/8/K7 w - - 0 1", 28, 79},
        {"e5 blockader far, rook d8", "3rk3/8/8/4P3/8/8/8/K7 w - - 0 1", 28, 79},
        {"e6 unstoppable", "8/8/4P3/8/8/8/8/k6K w - - 0 1", 46, 628},
        // Two pawns on the file: scored once, by the front one.
        {"e6 and e5", "8/8/4P3/4P3/8/8/8/k6K w - - 0 1", 46, 628},
        // The push would lose the pawn to the bishop c8: 120 - 25 + 40 = 135.
        {"e5 push loses", "2b1k3/8/8/4P3/8/8/8/K7 w - - 0 1", 28, 20 + 41},
        // The bishop on b8 does not see e6: a free advance again.
        {"e5 push safe", "1b2k3/8/8/4P3/8/8/8/K7 w - - 0 1", 28, 79},
        // A blocked pawn: 120 - 25 + 100 = 195.
        {"e5 blocked", "8/8/4n3/4P3/8/8/8/K6k w - - 0 1", 28, 20 + 59},
        // Escorted by the king: 920 - 5 + 40.
        {"e6 escorted", "8/3K4/4P1k1/8/8/8/8/8 w - - 0 1", 46, 20 + 574},
        // A rook pawn with its own king in front: neither unstoppable nor escorted.
        {"a6 king in front", "8/K7/P1k5/8/8/8/8/8 w - - 0 1", 46, 20 + 96},
        // On ranks 2 and 3 only the fixed parts count.
        {"e3", "8/8/8/8/8/4P3/8/k6K w - - 0 1", 10, 20},
    };
    for (const auto& c : cases) {
        const EvalBreakdown b = breakdown_of(c.fen);
        EXPECT_EQ(b.passers[White].opening, c.opening) << c.name;
        EXPECT_EQ(b.passers[White].endgame, c.endgame) << c.name;
        const EvalBreakdown m = breakdown_of(mirror_fen(c.fen));
        EXPECT_EQ(m.passers[Black].opening, c.opening) << c.name;
        EXPECT_EQ(m.passers[Black].endgame, c.endgame) << c.name;
    }
}

TEST_F(PassedPawns, WeightScalesTheTerm) {
    const char* fen = "8/8/8/4P3/8/8/8/k6K w - - 0 1";
    const EvalBreakdown normal = breakdown_of(fen);
    OptionScope scope({{"Passed Pawns", "50"}});
    const EvalBreakdown half = breakdown_of(fen);
    EXPECT_EQ(normal.opening - half.opening, 28 - 14);
    EXPECT_EQ(normal.endgame - half.endgame, 319 - 159);
}

}  // namespace
}  // namespace veskar::test
