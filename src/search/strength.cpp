// The calibration: a rating's node budget and choice temperature are interpolated between
// the measured points of the table below (the budget on a log scale). The points were set
// by matches against a rating-limited reference engine at 10 s + 0.1 s a game; the README
// holds the table of results.
#include "search/strength.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "eval/score.h"
#include "search/control.h"
#include "settings/options.h"

namespace veskar {

namespace {

struct CalibrationPoint {
    int elo;
    double nodes;          // budget of one search
    double temperature;    // centipawns
};

constexpr CalibrationPoint Calibration[] = {
    {1400, 1000.0, 20.0},     // measured
    {1800, 32000.0, 15.0},    // measured
    {2000, 150000.0, 8.0},    // between the measured points and the top
    {2200, 0.0, 0.0},         // the top: full strength, no budget, no choice (measured)
};

// Towards the top the budget grows without end: over the last stretch it doubles this
// many times, to far beyond what a search spends at any ordinary clock.
constexpr double TopStretchDoublings = 6.0;

constexpr int ChoiceLines = 4;   // root lines searched to choose among while limited

// A line further behind the best than this many temperatures is never chosen: a weak
// player's mistakes, not a gift of the game in one move. (Mate scores fall out with it.)
constexpr double ChoiceSpread = 3.0;

std::mt19937_64& generator() {
    static std::mt19937_64 engine(static_cast<std::uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    return engine;
}

}  // namespace

StrengthLimit strength_limit_for(int elo) {
    elo = std::clamp(elo, StrengthEloMin, StrengthEloMax);
    const CalibrationPoint& top = Calibration[std::size(Calibration) - 1];
    if (elo >= top.elo) return StrengthLimit{true, 1, 0, 0.0};
    int k = 0;
    while (Calibration[k + 1].elo <= elo) ++k;
    const CalibrationPoint& low = Calibration[k];
    const CalibrationPoint& high = Calibration[k + 1];
    const double t = static_cast<double>(elo - low.elo) / (high.elo - low.elo);
    StrengthLimit limit{true, ChoiceLines, 0, 0.0};
    if (high.nodes > 0.0) {
        limit.nodes = static_cast<std::int64_t>(std::exp(std::log(low.nodes) * (1.0 - t) + std::log(high.nodes) * t));
    } else {
        limit.nodes = static_cast<std::int64_t>(low.nodes * std::exp2(t * TopStretchDoublings));
    }
    limit.temperature = low.temperature * (1.0 - t) + high.temperature * t;
    return limit;
}

StrengthLimit strength_limit_now() {
    if (!option_get_bool(OptionId::UCILimitStrength)) return StrengthLimit{false, 1, 0, 0.0};
    return strength_limit_for(option_get_int(OptionId::UCIElo));
}

void strength_limit_search() {
    const StrengthLimit limit = strength_limit_now();
    if (!limit.active) return;
    search_limits.line_count = std::max(search_limits.line_count, limit.lines);
    if (limit.nodes > 0) {
        const std::int64_t budget =
            search_limits.node_limited ? std::min(search_limits.node_limit, limit.nodes) : limit.nodes;
        search_set_node_limit(budget);
    }
}

int strength_choose(const StrengthLimit& limit, const RootLine* lines, int count, double uniform) {
    if (!limit.active || limit.temperature <= 0.0 || count <= 1) return 0;
    double weight[MaxLines];
    double total = 0.0;
    for (int k = 0; k < count; ++k) {
        const double gap = static_cast<double>(lines[0].score) - lines[k].score;
        weight[k] = gap > ChoiceSpread * limit.temperature ? 0.0 : std::exp(-gap / limit.temperature);
        total += weight[k];
    }
    double draw = uniform * total;
    for (int k = 0; k < count; ++k) {
        if (draw < weight[k]) return k;
        draw -= weight[k];
    }
    return 0;
}

int strength_pick(const RootLine* lines, int count) {
    const StrengthLimit limit = strength_limit_now();
    if (!limit.active) return 0;
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    return strength_choose(limit, lines, count, uniform(generator()));
}

}  // namespace veskar
