// The go command and the clock: the limits of one search and the time budget drawn from
// the clock values.
#include "driver/go.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/line_input.h"
#include "driver/uci.h"
#include "movegen/movegen.h"
#include "search/state.h"
#include "settings/options.h"

namespace veskar {

namespace {

constexpr int DefaultMovesToGo = 30;     // moves planned for when the clock gives no count
constexpr double PonderShare = 1.25;     // pondering wins back time: spend a bit more
constexpr double SafetyFactor = 0.95;    // keep 5 % of the clock plus one second in hand
constexpr double SafetyMargin = 1.0;
constexpr double ShortClockReserve = 0.1;   // below ten seconds the reserve is a tenth
constexpr double LongClock = 10.0;          // from here on the budget is the long-game one
constexpr double ShortClockMaxShare = 1.0 / 3.0;
constexpr double MaxShareOfTotal = 0.5;     // one move may take up to half of the planned total
// Under a fixed move time the normal time is this many move times, so that the tests of
// a finished root line against it do not end the search before the move time is spent.
constexpr double FixedTimeNormalFactor = 5.0;
constexpr double SecondsPerMillisecond = 0.001;

// The go parameters as the line gives them; -1 or false when absent.
struct GoParams {
    double wtime = -1, btime = -1, winc = -1, binc = -1, movetime = -1;
    bool has_wtime = false, has_btime = false;   // given at all (any value)
    bool has_depth = false, has_mate = false;
    int movestogo = -1, depth = -1, mate = -1;
    bool infinite = false, ponder = false;
    bool has_nodes = false;
    long long nodes = 0;
    MoveList search_moves{};   // legal moves named after "searchmoves"
};

int to_int(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The decimal reader of the standard library: text that is no number reads as 0.
int read_int(const char* token) { return to_int(std::strtol(token, nullptr, 10)); }
long long read_count(const char* token) { return std::strtoll(token, nullptr, 10); }
double read_ms(const char* token) { return read_int(token) * SecondsPerMillisecond; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* const GoKeywords[] = {"binc",  "btime",       "depth", "infinite", "mate", "movestogo", "movetime",
                                  "nodes", "ponder", "searchmoves", "winc",  "wtime"};

bool is_go_keyword(const char* token) {
    for (const char* keyword : GoKeywords) {
        if (std::strcmp(token, keyword) == 0) return true;
    }
    return false;
}

// A move named after "searchmoves": kept when it is legal in the root position and not
// listed yet; anything else is skipped.
void add_search_move(MoveList& search_moves, const MoveList& legal, const char* token) {
    if (std::strlen(token) > 5) return;
    const Move m = move_from_string(token, root_board);
    if (m == NoMove || !movelist_contains(legal, m) || movelist_contains(search_moves, m)) return;
    search_moves.move[search_moves.size] = m;
    search_moves.value[search_moves.size] = 0;
    search_moves.size++;
}

// Splits a copy of the line at runs of blanks; tokens point into the buffer.
int tokenize(char* buffer, const char** tokens, int capacity) {
    int count = 0;
    char* p = buffer;
    while (*p != '\0') {
        while (is_blank(*p)) *p++ = '\0';
        if (*p == '\0') break;
        if (count < capacity) tokens[count++] = p;
        while (*p != '\0' && !is_blank(*p)) ++p;
    }
    return count;
}

// A keyword's number, read into the parameters.
void read_number(GoParams& params, const char* word, const char* number) {
    if (std::strcmp(word, "binc") == 0) params.binc = read_ms(number);
    else if (std::strcmp(word, "btime") == 0) {
        params.btime = read_ms(number);
        params.has_btime = true;
    } else if (std::strcmp(word, "depth") == 0) {
        params.depth = read_int(number);
        params.has_depth = true;
    } else if (std::strcmp(word, "mate") == 0) {
        params.mate = read_int(number);
        params.has_mate = true;
    } else if (std::strcmp(word, "movestogo") == 0) params.movestogo = read_int(number);
    else if (std::strcmp(word, "movetime") == 0) {
        // A time below zero is no time: answer after the first line.
        params.movetime = std::max(read_ms(number), 0.0);
    } else if (std::strcmp(word, "nodes") == 0) {
        params.nodes = read_count(number);
        params.has_nodes = true;
    } else if (std::strcmp(word, "winc") == 0) params.winc = read_ms(number);
    else if (std::strcmp(word, "wtime") == 0) {
        params.wtime = read_ms(number);
        params.has_wtime = true;
    }
}

GoParams read_go_params(const char* line) {
    // A copy of at most one command line to cut into words, and the words: too big for the
    // stack at their longest, so made per go (never inside a search: a go that arrives
    // then is ignored).
    const std::size_t length = std::min(std::strlen(line), static_cast<std::size_t>(CommandBufferSize - 1));
    std::vector<char> buffer(line, line + length);
    buffer.push_back('\0');
    std::vector<const char*> tokens(length / 2 + 1);   // room for every word the copy can hold
    const int count = tokenize(buffer.data(), tokens.data(), static_cast<int>(tokens.size()));

    GoParams params;
    MoveList legal;
    bool legal_known = false;
    bool in_search_moves = false;   // the tokens after "searchmoves" are moves
    for (int i = 1; i < count; ++i) {   // token 0 is the word go
        const char* word = tokens[i];
        if (!is_go_keyword(word)) {
            if (in_search_moves) add_search_move(params.search_moves, legal, word);
            continue;   // unknown words are skipped
        }
        in_search_moves = std::strcmp(word, "searchmoves") == 0;
        if (in_search_moves) {
            if (!legal_known) gen_legal_moves(legal, root_board);
            legal_known = true;
        } else if (std::strcmp(word, "infinite") == 0) {
            params.infinite = true;
        } else if (std::strcmp(word, "ponder") == 0) {
            params.ponder = true;
        } else {
            // A keyword that needs a number and ends the line has none: it is ignored.
            if (i + 1 >= count) break;
            read_number(params, word, tokens[++i]);
        }
    }
    return params;
}

// The depth limit: the Search Depth option's, else the depth or the mate the line asks for.
void set_depth_limit(const GoParams& params) {
    const int option_depth = option_get_int(OptionId::SearchDepth);
    if (option_depth > 0) {
        search_limits.depth_limited = true;
        search_limits.depth_limit = option_depth;
    } else if (params.has_depth) {
        // Depth 0 or below means as little as can be searched: depth 1.
        search_limits.depth_limited = true;
        search_limits.depth_limit = std::max(params.depth, 1);
    } else if (params.has_mate) {
        search_limits.depth_limited = true;
        // Mate in n needs 2n - 1 plies; a huge n means no practical limit, not an overflow.
        const long long plies = 2LL * std::max(params.mate, 1) - 1;
        search_limits.depth_limit = plies > INT_MAX ? INT_MAX : static_cast<int>(plies);
    }
}

// The side to move's clock time, or -1 when the line gives no clock. A clock that is
// given is never below empty: a negative value (sent after a flag, or by a lag
// compensation) means the engine must move at once. So does a missing own clock when
// the other side's is given.
double own_clock_time(const GoParams& params, bool white) {
    if (white ? params.has_wtime : params.has_btime) return std::max(white ? params.wtime : params.btime, 0.0);
    if (params.has_wtime || params.has_btime) return 0.0;
    return -1.0;
}

// The time limits: a fixed move time (movetime, or the Search Time option's) that never
// outruns the clock, else the clock's budget, else none.
void set_time_limits(double movetime, double own_time, double own_increment, int moves_to_go) {
    const double overhead = option_get_spin(OptionId::MoveOverhead) * SecondsPerMillisecond;
    double clock_normal = 0.0, clock_max = 0.0;
    if (own_time >= 0.0) {
        time_budget(own_time, own_increment, moves_to_go, option_get_bool(OptionId::Ponder), overhead, clock_normal,
                    clock_max);
    }
    if (movetime >= 0.0) {
        search_limits.time_limited = true;
        search_limits.time_normal = FixedTimeNormalFactor * movetime;
        // A fixed time ends early by the overhead, and never outruns the clock.
        search_limits.time_max = std::max(movetime - overhead, 0.0);
        if (own_time >= 0.0) search_limits.time_max = std::min(search_limits.time_max, clock_max);
    } else if (own_time >= 0.0) {
        search_limits.time_limited = true;
        search_limits.time_normal = clock_normal;
        search_limits.time_max = clock_max;
    }
}

}  // namespace

void time_budget(double own_time, double own_increment, int moves_to_go, bool ponder, double overhead,
                 double& time_normal, double& time_max) {
    const int moves = moves_to_go >= 1 && moves_to_go <= DefaultMovesToGo ? moves_to_go : DefaultMovesToGo;
    const double increment = own_increment > 0.0 ? own_increment : 0.0;
    // The reserve: a second on a long clock, a tenth of a short one, so that a short clock
    // is spent rather than thrown away; never less than the overhead of the link.
    const double reserve = std::max(overhead, std::min(SafetyMargin, ShortClockReserve * own_time));
    const double available = std::max(SafetyFactor * own_time - reserve, 0.0);
    const double total = available + (moves - 1) * increment;
    const double share = total / moves * (ponder ? PonderShare : 1.0);
    time_normal = std::min(share, available);
    time_max = std::min(std::max(time_normal, MaxShareOfTotal * total), available);
    if (own_time < LongClock) {
        // On a short clock one move never takes more than a third of what is left.
        time_max = std::min(time_max, available * ShortClockMaxShare);
        time_normal = std::min(time_normal, time_max);
    }
}

void parse_go(const char* line) {
    GoParams params = read_go_params(line);
    search_reset();
    set_depth_limit(params);

    const bool white = root_board.turn == White;
    const double own_time = own_clock_time(params, white);
    const int option_time = option_get_int(OptionId::SearchTime);
    if (option_time > 0) params.movetime = option_time;
    set_time_limits(params.movetime, own_time, white ? params.winc : params.binc, params.movestogo);

    search_limits.infinite = params.infinite || params.ponder;
    // In a game the time comes from the clock alone, and a forced move need not spend it.
    // A depth, mate, node count, fixed time (the Search Depth and Search Time options
    // included) or infinite analysis is searched as asked. Pondering on the clock is
    // part of a game: it searches on until "ponderhit", which then answers at once.
    search_limits.clock_only = own_time >= 0.0 && !search_limits.depth_limited && !params.has_nodes &&
                               params.movetime < 0.0 && !params.infinite;

    if (params.has_nodes) search_set_node_limit(params.nodes > 0 ? params.nodes : 0);
    search_limits.search_moves = params.search_moves;
}

void uci_poll() {
    // Only whole lines are executed: a line still arriving stays buffered and the
    // search goes on.
    while (!search_threads[0].control.stop.load(std::memory_order_relaxed) && command_line_waiting(CommandBufferSize))
        uci_command();
}

}  // namespace veskar
