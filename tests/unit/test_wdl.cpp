// The win/draw/loss model behind "UCI_ShowWDL": per mille rates that sum to 1000, a win
// rate that never falls as the score rises, the outcome of -s the outcome of s reversed,
// and the exact outcomes of mates, tablebase results and a tablebase draw.
#include <gtest/gtest.h>

#include "driver/wdl.h"
#include "eval/score.h"
#include "eval_fixture.h"

namespace veskar::test {
namespace {

TEST(WdlModel, SumsToAThousandIsMonotoneAndSymmetric) {
    for (const int material : {0, 12, 30, 58, 78, 200, -5}) {
        Wdl previous{-1, 0, 1001};
        for (int score = -3000; score <= 3000; ++score) {
            const Wdl wdl = wdl_model(score, material);
            SCOPED_TRACE(testing::Message() << "material " << material << ", score " << score);
            ASSERT_GE(wdl.win, 0);
            ASSERT_GE(wdl.draw, 0);
            ASSERT_GE(wdl.loss, 0);
            ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000);
            ASSERT_GE(wdl.win, previous.win);
            ASSERT_LE(wdl.loss, previous.loss);
            const Wdl mirrored = wdl_model(-score, material);
            ASSERT_EQ(mirrored.win, wdl.loss);
            ASSERT_EQ(mirrored.draw, wdl.draw);
            ASSERT_EQ(mirrored.loss, wdl.win);
            previous = wdl;
        }
        // An even score is drawn more often than won, and twenty pawns are a sure win.
        const Wdl even = wdl_model(0, material);
        EXPECT_EQ(even.win, even.loss);
        EXPECT_GT(even.draw, even.win);
        EXPECT_GE(wdl_model(2000, material).win, 990);
    }
}

TEST(WdlModel, MatesAndTablebaseResultsAreExact) {
    struct Case {
        int score;
        bool tablebase_draw;
        Wdl expected;
    };
    const Case cases[] = {
        {ScoreMate - 1, false, {1000, 0, 0}},                  // mate in 1
        {-(ScoreMate - 2), false, {0, 0, 1000}},               // mated in 1
        {ScoreMateLimit + 1, true, {1000, 0, 0}},
        {ScoreTablebaseWin - 1, false, {1000, 0, 0}},          // a root the tables call won
        {ScoreTablebaseLimit + 1, false, {1000, 0, 0}},        // a probed win far down the line
        {-(ScoreTablebaseWin - 1), true, {0, 0, 1000}},
        {ScoreDraw, true, {0, 1000, 0}},                       // a root the tables call drawn
    };
    for (const Case& c : cases) {
        const Wdl wdl = wdl_of_score(c.score, 20, c.tablebase_draw);
        EXPECT_EQ(wdl.win, c.expected.win) << c.score;
        EXPECT_EQ(wdl.draw, c.expected.draw) << c.score;
        EXPECT_EQ(wdl.loss, c.expected.loss) << c.score;
    }
    // Outside the tables a draw score and a large evaluation are the model's.
    for (const int score : {ScoreDraw, 35, -420, ScoreTablebaseLimit}) {
        const Wdl model = wdl_model(score, 20);
        const Wdl shown = wdl_of_score(score, 20, false);
        EXPECT_EQ(shown.win, model.win) << score;
        EXPECT_EQ(shown.loss, model.loss) << score;
    }
    EXPECT_LT(wdl_of_score(ScoreDraw, 20, false).draw, 1000);
}

TEST(WdlModel, MaterialCountsBothSides) {
    struct Case {
        const char* fen;
        int material;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
        {"8/8/8/4k3/8/8/8/KQ6 w - - 0 1", 9},
        {"8/8/8/4k3/8/8/8/K7 w - - 0 1", 0},
        {"r3k3/1p6/8/8/8/8/6P1/2B1KN2 w - - 0 1", 5 + 1 + 1 + 3 + 3},
        {"7k/8/8/8/8/8/QQQQQQQQ/RR2K3 b - - 0 1", 78},   // 82 with promoted queens: capped
    };
    for (const Case& c : cases) EXPECT_EQ(wdl_material(*board_of(c.fen)), c.material) << c.fen;
}

}  // namespace
}  // namespace veskar::test
