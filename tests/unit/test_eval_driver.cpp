// The evaluation as a whole: the worked examples, the lazy exits, the options that steer
// the driver, the clamp, the once-only piece values, colour symmetry and the kept scores.
#include <thread>

#include "board/make_move.h"
#include "movegen/movegen.h"

#include "eval_fixture.h"

namespace veskar::test {
namespace {

constexpr const char* StartPosition = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* AfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1";

using EvalDriver = EvalTest;

int eval_fen_thread(const std::string& fen, int thread) {
    auto board = board_of(fen);
    return evaluate(*board, FullAlpha, FullBeta, search_threads[thread].caches);
}

TEST_F(EvalDriver, WorkedExamples) {
    struct Case {
        const char* fen;
        int score;
    } cases[] = {
        {StartPosition, 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 20},
        {AfterE4, -30},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 1},          // bare kings: tempo 10 scaled by 2/16
        {"4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1", 0},      // two knights cannot mate
        {"4k3/8/8/8/8/8/8/1N2K1N1 b - - 0 1", 0},
        {"4k3/4p3/8/8/8/8/8/1N2K1N1 w - - 0 1", 29},   // ... but may against a pawn: scale 1
    };
    for (const Case& c : cases) EXPECT_EQ(eval_fen(c.fen), c.score) << c.fen;
}

// After 1. e4 the first lazy value is 0 (Black's view), the value after king safety and
// passed pawns -1, the full evaluation -30.
TEST_F(EvalDriver, LazyExitsAfterE4) {
    struct Case {
        int alpha, beta;
        const char* lazy;
        const char* margin;
        int score;
        EvalExit exit;
    } cases[] = {
        {500, 501, "true", "200", 0, ExitLazyFirst},
        {-600, -599, "true", "200", 0, ExitLazyFirst},
        {150, 151, "true", "200", -1, ExitLazySecond},    // 150 > -1 + 124
        {-150, -149, "true", "200", -1, ExitLazySecond},  // -149 < -1 - 124
        {123, 124, "true", "200", -30, ExitFull},         // 123 is not above -1 + 124
        {-100, -99, "true", "200", -30, ExitFull},
        {-100, -99, "true", "0", 0, ExitLazyFirst},       // 0 - 0 >= -99
        {500, 501, "false", "200", -30, ExitFull},
        {-150, -149, "false", "200", -30, ExitFull},
    };
    for (const Case& c : cases) {
        OptionScope scope({{"Vesk Lazy Eval", c.lazy}, {"Vesk Lazy Eval Margin", c.margin}});
        auto board = board_of(AfterE4);
        EvalBreakdown d;
        EXPECT_EQ(evaluate_detailed(*board, c.alpha, c.beta, test::eval_caches(), d, king_zone_reach), c.score) << c.alpha;
        EXPECT_EQ(d.exit, c.exit) << c.alpha;
        EXPECT_EQ(evaluate(*board, c.alpha, c.beta, test::eval_caches()), c.score) << c.alpha;
    }
}

// The scores an evaluation keeps for its position answer later calls with any window as
// a whole evaluation would: windows that take the first lazy exit, the second, and the
// full score, in an order that needs each kept score before it is found, for the suite
// positions and the positions one move later.
TEST_F(EvalDriver, KeptScoresAnswerEveryWindowAsAWholeEvaluation) {
    const int windows[][2] = {{600, 601}, {-700, -699}, {FullAlpha, FullBeta}, {150, 151}, {-160, -159},
                              {-5, 5}, {300, 301}, {-40, -39}, {40, 41}, {FullAlpha, FullBeta}};
    int evaluations = 0;
    for (const std::string& fen : suite_fens()) {
        auto root = board_of(fen);
        MoveList list;
        gen_legal_moves(list, *root);
        for (int n = -1; n < list.size; ++n) {
            Board board = *root;
            if (n >= 0) {
                UndoRecord undo;
                make_move(board, list.move[n], undo);
            }
            for (const auto& window : windows) {
                EvalBreakdown whole;
                const int expected = evaluate_detailed(board, window[0], window[1], eval_caches(), whole, king_zone_reach);
                ASSERT_EQ(evaluate(board, window[0], window[1], eval_caches()), expected)
                    << fen << " move " << n << " window " << window[0] << " " << window[1];
                ++evaluations;
            }
        }
    }
    EXPECT_GT(evaluations, 10000);
}

TEST_F(EvalDriver, NoLazyExitWithThreePiecesOrFewer) {
    struct Case {
        const char* fen;
        bool lazy;
    } cases[] = {
        {"r3k1n1/pppppppp/8/8/8/8/PPPPPPPP/R3K1N1 w - - 0 1", false},   // king, rook, knight each
        {"r3kbn1/pppppppp/8/8/8/8/PPPPPPPP/R3K1N1 w - - 0 1", false},   // four against three
        {"r3kbn1/pppppppp/8/8/8/8/PPPPPPPP/R3KBN1 w - - 0 1", true},    // four each
    };
    for (const Case& c : cases) {
        auto board = board_of(c.fen);
        EvalBreakdown d;
        const int full = evaluate(*board, FullAlpha, FullBeta, test::eval_caches());
        for (const int alpha : {2000, -2001}) {
            const int score = evaluate_detailed(*board, alpha, alpha + 1, test::eval_caches(), d, king_zone_reach);
            EXPECT_EQ(d.exit, c.lazy ? ExitLazyFirst : ExitFull) << c.fen;
            if (!c.lazy) {
                EXPECT_EQ(score, full) << c.fen;
            }
        }
    }
}

TEST_F(EvalDriver, MobilityMarginChangesNothing) {
    const std::vector<std::string> fens = suite_fens();
    const int windows[][2] = {{FullAlpha, FullBeta}, {-20, 20}, {150, 151}, {-400, -399}, {30, 31}};
    std::vector<int> reference;
    for (const auto& fen : fens)
        for (const auto& w : windows) reference.push_back(eval_fen(fen, w[0], w[1]));
    for (const char* margin : {"0", "900"}) {
        OptionScope scope({{"Vesk Lazy Eval Mobility Margin", margin}});
        std::size_t i = 0;
        for (const auto& fen : fens)
            for (const auto& w : windows) EXPECT_EQ(eval_fen(fen, w[0], w[1]), reference[i++]) << fen;
    }
}

TEST_F(EvalDriver, PieceSquareWeightReachesTheEvaluation) {
    // A knight on a8: -135 opening, -40 endgame; at 50 percent -67 (truncated) and -20.
    // The kings' opening values follow "King Safety", their endgame values cancel.
    const char* fen = "N3k3/8/8/8/8/8/8/4K3 w - - 0 1";
    const EvalBreakdown full = breakdown_of(fen);
    EXPECT_EQ(full.piece_square.opening, -135);
    EXPECT_EQ(full.piece_square.endgame, -40);
    OptionScope scope({{"Piece Square Activity", "50"}});
    const EvalBreakdown half = breakdown_of(fen);
    EXPECT_EQ(half.piece_square.opening, -67);
    EXPECT_EQ(half.piece_square.endgame, -20);
    EXPECT_EQ(full.opening - half.opening, -135 + 67);
}

TEST_F(EvalDriver, PieceValuesAreReadOnlyOnce) {
    eval_fen(StartPosition);  // the first material miss has happened by now
    ASSERT_TRUE(piece_values_loaded());
    const char* fen = "4k3/pppp4/8/8/8/8/PPP5/4K3 w - - 0 1";
    const int before = eval_fen(fen);
    OptionScope scope({{"PO", "200"}, {"PE", "200"}});
    EXPECT_EQ(piece_values.pawn_opening, 83);
    EXPECT_EQ(eval_fen(fen), before);
}

TEST_F(EvalDriver, ScoreStaysWithinTheMateLimit) {
    OptionScope scope({{"Material", "400"}});
    const char* white_queens = "6rk/6pp/8/8/8/QQQQQQQ1/QQQQQQQQ/K7 w - - 0 1";
    EXPECT_EQ(eval_fen(white_queens), 29744);
    EXPECT_EQ(eval_fen(mirror_fen(white_queens)), 29744);
    const char* to_move_loses = "6rk/6pp/8/8/8/QQQQQQQ1/QQQQQQQQ/K7 b - - 0 1";
    EXPECT_EQ(eval_fen(to_move_loses), -29744);
    EXPECT_EQ(eval_fen(mirror_fen(to_move_loses)), -29744);
}

// Colour symmetry: with king safety off the mirror scores the same for every window,
// with default and with other weights.
TEST_F(EvalDriver, MirrorScoresTheSameWithoutKingSafety) {
    const int windows[][2] = {{FullAlpha, FullBeta}, {-30, 30}, {100, 101}, {-250, -249}, {0, 1}};
    const std::initializer_list<std::pair<const char*, const char*>> settings[] = {
        {{"King Safety", "0"}},
        {{"King Safety", "0"}, {"Vesk Lazy Eval", "false"}},
        {{"King Safety", "0"}, {"Material", "90"}, {"Piece Activity", "130"}, {"Passed Pawns", "170"},
         {"Pawn Structure", "60"}, {"Piece Square Activity", "75"}, {"Vesk Lazy Eval Margin", "90"},
         {"Vesk Exchange Bonus", "35"}, {"Vesk King Pawn Endgame Bonus", "45"},
         {"Vesk Rook Pawn Endgame Penalty", "25"}},
    };
    const std::vector<std::string> fens = suite_fens();
    ASSERT_GT(fens.size(), 100u);
    for (const auto& setting : settings) {
        OptionScope scope(setting);
        for (const auto& fen : fens) {
            const std::string mirror = mirror_fen(fen);
            for (const auto& w : windows)
                EXPECT_EQ(eval_fen(fen, w[0], w[1]), eval_fen(mirror, w[0], w[1])) << fen << " / " << mirror;
        }
    }
}

// With king safety on, the only asymmetry is the king-zone table keeping two routes per
// entry: an evaluation whose table kept every route is symmetric, and where the real
// scores of a position and its mirror differ, the attack terms differ from that variant's.
TEST_F(EvalDriver, KingZoneTableIsTheOnlyAsymmetry) {
    static KingZoneReach every_route;
    king_zone_build(every_route, KingZoneRouteCapacity);
    // The suite, and positions where a man reaches the king zone only by a third route.
    std::vector<std::string> fens = suite_fens();
    for (const char* fen : {"3Kq3/8/4q2k/8/3P4/8/8/8 w - - 0 1", "5Kq1/1P2q3/6P1/8/3q4/5k2/n7/2b4r w - - 0 1",
                            "8/2P5/1P3k2/6q1/1q4nq/7K/1P6/8 w - - 0 1", "7k/8/5b1q/7K/8/7n/8/8 w - - 0 1"})
        fens.push_back(fen);
    int asymmetric = 0;
    for (const auto& fen : fens) {
        const std::string mirror = mirror_fen(fen);
        const EvalBreakdown real = breakdown_of(fen), real_m = breakdown_of(mirror);
        const EvalBreakdown full = breakdown_of(fen, every_route), full_m = breakdown_of(mirror, every_route);
        EXPECT_EQ(full.score, full_m.score) << fen;
        // The attack of the variant is mirror-symmetric.
        EXPECT_EQ(full.king[White].attack, full_m.king[Black].attack) << fen;
        EXPECT_EQ(full.king[Black].attack, full_m.king[White].attack) << fen;

        const bool same_attacks = real.king[White].attack == full.king[White].attack &&
                                  real.king[Black].attack == full.king[Black].attack &&
                                  real_m.king[White].attack == full_m.king[White].attack &&
                                  real_m.king[Black].attack == full_m.king[Black].attack;
        if (same_attacks) {
            EXPECT_EQ(real.score, real_m.score) << fen;
            EXPECT_EQ(real.score, full.score) << fen;
            continue;
        }
        // The opening totals differ from the symmetric variant's by the attack terms alone.
        const int attack_change = -(real.king[White].attack - full.king[White].attack) +
                                  (real.king[Black].attack - full.king[Black].attack);
        EXPECT_EQ(real.opening - full.opening, attack_change) << fen;
        const int attack_change_m = -(real_m.king[White].attack - full_m.king[White].attack) +
                                    (real_m.king[Black].attack - full_m.king[Black].attack);
        EXPECT_EQ(real_m.opening - full_m.opening, attack_change_m) << mirror;
        if (real.score != real_m.score) ++asymmetric;
    }
    // The two-route limit does show on this suite: the comparison above is not vacuous.
    EXPECT_GT(asymmetric, 0);
}

TEST_F(EvalDriver, ThreadsUseTheirOwnTables) {
    const std::vector<std::string> fens = suite_fens();
    std::vector<int> expected;
    for (const auto& fen : fens) expected.push_back(eval_fen(fen));

    const int saved = thread_count;
    thread_count = 3;
    search_caches_alloc();
    std::vector<std::vector<int>> results(3);
    {
        std::vector<std::thread> workers;
        for (int t = 0; t < 3; ++t) {
            workers.emplace_back([t, &fens, &results] {
                for (int round = 0; round < 2; ++round)
                    for (const auto& fen : fens) results[t].push_back(eval_fen_thread(fen, t));
            });
        }
        for (auto& w : workers) w.join();
    }
    thread_count = saved;
    search_caches_alloc();
    for (int t = 0; t < 3; ++t) {
        ASSERT_EQ(results[t].size(), 2 * fens.size());
        for (std::size_t i = 0; i < results[t].size(); ++i) EXPECT_EQ(results[t][i], expected[i % fens.size()]);
    }
}

}  // namespace
}  // namespace veskar::test
