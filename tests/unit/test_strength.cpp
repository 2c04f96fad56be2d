// The strength limit: the calibration's shape (fewer moves overlooked, then more nodes and
// less choice as the rating rises, full strength at the top), the overlooked moves and the
// choice among the root lines, drawn by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

#include "search/strength.h"
#include "settings/options.h"

namespace veskar {
namespace {

RootLine line_scoring(int score) {
    RootLine line{};
    line.score = score;
    line.move = 0x100 + score;
    return line;
}

// Below it the player overlooks moves; from it on he sees every move and searches more.
constexpr int SeesEverythingFrom = 1400;

TEST(StrengthLimit, MoreNodesAndLessChoiceAsTheRatingRises) {
    StrengthLimit previous = strength_limit_for(StrengthEloMin);
    EXPECT_GT(previous.nodes, 0);
    EXPECT_GT(previous.lines, 1);
    EXPECT_GT(previous.overlook, 0.0);
    for (int elo = StrengthEloMin + 50; elo < StrengthEloMax; elo += 50) {
        SCOPED_TRACE(elo);
        const StrengthLimit limit = strength_limit_for(elo);
        EXPECT_TRUE(limit.active);
        if (elo <= SeesEverythingFrom) {
            EXPECT_EQ(limit.nodes, previous.nodes);
            EXPECT_LT(limit.overlook, previous.overlook);
        } else {
            EXPECT_GT(limit.nodes, previous.nodes);
            EXPECT_EQ(limit.overlook, 0.0);
        }
        EXPECT_LE(limit.temperature, previous.temperature);
        previous = limit;
    }
    // The top is the engine itself: one line, no budget, no choice; beyond the range the
    // nearest end holds.
    for (int elo : {StrengthEloMax, StrengthEloMax + 1, 100000}) {
        const StrengthLimit top = strength_limit_for(elo);
        EXPECT_EQ(top.lines, 1);
        EXPECT_EQ(top.nodes, 0);
        EXPECT_EQ(top.temperature, 0.0);
    }
    EXPECT_EQ(strength_limit_for(-5).nodes, strength_limit_for(StrengthEloMin).nodes);
}

TEST(StrengthLimit, TheOptionRangeIsTheCalibratedRange) {
    options_init();
    const Option& elo = option_entry(OptionId::UCIElo);
    EXPECT_EQ(elo.minimum, StrengthEloMin);
    EXPECT_EQ(elo.maximum, StrengthEloMax);
    EXPECT_FALSE(strength_limit_now().active);   // off by default
    option_set("UCI_LimitStrength", "true");
    EXPECT_TRUE(strength_limit_now().active);
    option_set("UCI_LimitStrength", "false");
}

TEST(StrengthChoice, WorseLinesLessOftenAndNeverFarBehind) {
    const StrengthLimit limit{true, 4, 1000, 50.0};
    // Best 40; 20 behind; 100 behind; 151 behind: beyond three temperatures.
    const RootLine lines[] = {line_scoring(40), line_scoring(20), line_scoring(-60), line_scoring(-111)};
    int chosen[4] = {};
    constexpr int Draws = 1000;
    for (int i = 0; i < Draws; ++i) chosen[strength_choose(limit, lines, 4, (i + 0.5) / Draws)]++;
    EXPECT_GT(chosen[0], chosen[1]);
    EXPECT_GT(chosen[1], chosen[2]);
    EXPECT_GT(chosen[2], 0);
    EXPECT_EQ(chosen[3], 0);
    // The weights are e^(-gap/50): 1, 0.67, 0.135 of 1.805.
    EXPECT_NEAR(chosen[0], Draws * 1.0 / 1.805, 5);
    EXPECT_NEAR(chosen[2], Draws * 0.135 / 1.805, 5);
}

TEST(StrengthChoice, NoChoiceWithoutTemperatureOrWithOneLine) {
    const RootLine lines[] = {line_scoring(10), line_scoring(10)};
    for (double u : {0.0, 0.5, 0.999}) {
        EXPECT_EQ(strength_choose(StrengthLimit{false, 1, 0, 50.0}, lines, 2, u), 0);
        EXPECT_EQ(strength_choose(StrengthLimit{true, 1, 0, 0.0}, lines, 2, u), 0);
        EXPECT_EQ(strength_choose(StrengthLimit{true, 4, 100, 50.0}, lines, 1, u), 0);
    }
    // Equal scores share the draws evenly.
    EXPECT_EQ(strength_choose(StrengthLimit{true, 4, 100, 50.0}, lines, 2, 0.49), 0);
    EXPECT_EQ(strength_choose(StrengthLimit{true, 4, 100, 50.0}, lines, 2, 0.51), 1);
}

// The overlooked moves: about the share the rating asks for, the same ones throughout one
// search, other ones in the next; none while the limit sees everything.
TEST(StrengthOverlook, TheShareAskedForTheSameWithinASearch) {
    constexpr int Positions = 200;
    constexpr int Moves = 50;
    const auto overlooked = [] {
        int count = 0;
        for (int p = 0; p < Positions; ++p) {
            const std::uint64_t key = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(p + 1);
            for (int m = 1; m <= Moves; ++m) {
                const bool first = strength_overlooks(key, m * 67);
                EXPECT_EQ(first, strength_overlooks(key, m * 67));
                count += first;
            }
        }
        return count;
    };
    search_limits.overlook_threshold = 0;
    EXPECT_EQ(overlooked(), 0);
    struct Case {
        double share;
        std::uint64_t threshold;
    };
    const Case cases[] = {{0.25, 1ULL << 62}, {0.5, 1ULL << 63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        search_limits.overlook_threshold = c.threshold;
        search_limits.overlook_seed = 12345;
        const int first_search = overlooked();
        EXPECT_NEAR(first_search, c.share * Positions * Moves, 0.03 * Positions * Moves);
        // Another search's seed overlooks other moves.
        int differ = 0;
        for (int m = 1; m <= Moves; ++m) {
            search_limits.overlook_seed = 12345;
            const bool a = strength_overlooks(777, m);
            search_limits.overlook_seed = 54321;
            differ += a != strength_overlooks(777, m);
        }
        EXPECT_GT(differ, 0);
    }
    search_limits.overlook_threshold = 0;
    search_limits.overlook_seed = 0;
}

}  // namespace
}  // namespace veskar
