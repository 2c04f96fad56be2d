// The calibration: a rating's node budget, choice temperature and share of overlooked
// moves are interpolated between the measured points of the table below (the budget on a
// log scale). From 1400 up the points were set by matches against a rating-limited
// reference engine at 10 s + 0.1 s a game; below it, where no reference is calibrated, by
// a ladder of the engine's own levels, each scoring against the level 200 above it as 1400
// scores against 1600. The README holds the table of results.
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
    double overlook;       // share of the moves the player does not see
};

// Below 1400 the budget stays that of 1400 (a search of a thousand nodes already sees
// little beyond the exchanges), and the player overlooks a growing share of the moves.
constexpr CalibrationPoint Calibration[] = {
    {800, 1000.0, 20.0, 0.30},     // set by the ladder: against 1000 as 1400 against 1600
    {1000, 1000.0, 20.0, 0.15},    // against 1200 likewise
    {1200, 1000.0, 20.0, 0.05},    // against 1400 likewise
    {1400, 1000.0, 20.0, 0.0},     // measured
    {1800, 32000.0, 15.0, 0.0},    // measured
    {2000, 150000.0, 8.0, 0.0},    // between the measured points and the top
    {2200, 0.0, 0.0, 0.0},         // the top: full strength, no budget, no choice (measured)
};

// The overlooked share as a threshold on a 64-bit draw.
constexpr double DrawRange = 18446744073709551616.0;   // 2^64
constexpr double MostOverlooked = 0.95;

// A person takes time to answer: on the clock the limited player answers once this share
// of the move's target time has passed (a search at full strength ends between 0.6 and
// about 1.3 of it), under a fixed move time at that time; a depth or a node count is
// answered when reached, as at full strength.
constexpr double PaceShare = 0.8;
constexpr double PaceTick = 0.001;   // seconds between two looks at the input while waiting

// The wait of the running search, set by strength_limit_search.
struct Pace {
    bool active;      // the limit is on: the answer waits for the pace (and, in a ponder or
                      // infinite search, for "ponderhit" or "stop")
    double seconds;   // since the search started; 0: no wait once searched
};

Pace pace{false, 0.0};

// Towards the top the budget grows without end: over the last stretch it doubles this
// many times, to far beyond what a search spends at any ordinary clock.
constexpr double TopStretchDoublings = 6.0;

constexpr int ChoiceLines = 4;   // root lines searched to choose among while limited

// A line further behind the best than this many temperatures is never chosen: a weak
// player's mistakes, not a gift of the game in one move. (Mate scores fall out with it.)
constexpr double ChoiceSpread = 3.0;

std::uint64_t clock_seed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::mt19937_64& generator() {
    static std::mt19937_64 engine(clock_seed());
    return engine;
}

// The root moves the player sees: the overlooked ones leave the list, unless that would
// leave none (a player always finds some move to make).
void overlook_root_moves() {
    MoveList& list = root_move_list;
    int kept = 0;
    for (int i = 0; i < list.size; ++i) {
        if (!strength_overlooks(root_board.key, list.move[i])) kept++;
    }
    if (kept == 0) return;
    int to = 0;
    for (int i = 0; i < list.size; ++i) {
        if (strength_overlooks(root_board.key, list.move[i])) continue;
        list.move[to] = list.move[i];
        list.value[to] = list.value[i];
        to++;
    }
    list.size = to;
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
    limit.overlook = low.overlook * (1.0 - t) + high.overlook * t;
    return limit;
}

StrengthLimit strength_limit_now() {
    if (!option_get_bool(OptionId::UCILimitStrength)) return StrengthLimit{false, 1, 0, 0.0};
    return strength_limit_for(option_get_int(OptionId::UCIElo));
}

void strength_limit_search() {
    const StrengthLimit limit = strength_limit_now();
    search_limits.main_thread_only = false;
    search_limits.overlook_threshold = 0;
    search_limits.overlook_seed = 0;
    pace = Pace{false, 0.0};
    if (!limit.active) return;
    // Workers would share the budget with the main thread and leave it a shallower search
    // the more of them run: a limited player searches alone.
    search_limits.main_thread_only = true;
    search_limits.line_count = std::max(search_limits.line_count, limit.lines);
    // A search asked for by depth or nodes (a forced move's short search among them) is
    // answered when done; one by time alone takes its time.
    pace.active = true;
    if (search_limits.time_limited && !search_limits.depth_limited && !search_limits.node_limited) {
        pace.seconds = search_limits.clock_only
                           ? std::min(PaceShare * search_limits.time_normal, search_limits.time_max)
                           : search_limits.time_max;
    }
    if (limit.nodes > 0) {
        const std::int64_t budget =
            search_limits.node_limited ? std::min(search_limits.node_limit, limit.nodes) : limit.nodes;
        search_set_node_limit(budget);
        search_limits.node_limit_binds = true;
    }
    if (limit.overlook > 0.0) {
        const double share = std::min(limit.overlook, MostOverlooked);
        search_limits.overlook_threshold = static_cast<std::uint64_t>(share * DrawRange);
        search_limits.overlook_seed = generator()();
        overlook_root_moves();
    }
}

void strength_seed(std::uint64_t seed) { generator().seed(seed != 0 ? seed : clock_seed()); }

void strength_wait() {
    if (!pace.active) return;
    const ThreadControl& control = search_threads[0].control;
    for (;;) {
        if (control.stop.load(std::memory_order_relaxed)) return;
        if (!search_limits.infinite && timer_elapsed_real(search_threads[0].state.timer) >= pace.seconds) return;
        search_reports.poll_input();
        sleep_seconds(PaceTick);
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
