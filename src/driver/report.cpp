// Search reports. The multi-PV report keeps ten slots sorted by score: a line just
// searched is sorted in among the lines above it, while the slots below keep what the
// previous iteration stored, so a GUI always sees a complete, ordered set of lines.
#include "driver/report.h"

#include <cstring>

#include "driver/go.h"
#include "driver/uci.h"
#include "search/score.h"
#include "search/tt.h"

namespace veskar {

ReportLine report_lines[MaxLines];

namespace {

constexpr int MoveTextSize = 8;
constexpr int LineBoundUpper = 1, LineBoundLower = 2, LineBoundExact = 3;

void store_report_line(int line_index, const ReportLine& line) {
    int slot = line_index;
    for (int j = 0; j < line_index; ++j) {
        if (report_lines[j].score < line.score) {
            slot = j;
            break;
        }
    }
    for (int k = line_index; k > slot; --k) report_lines[k] = report_lines[k - 1];
    report_lines[slot] = line;
}

void print_report_line(int slot, int bound) {
    const ReportLine& r = report_lines[slot];
    const char* kind = r.mate != 0 ? "mate" : "cp";
    const int value = r.mate != 0 ? r.mate : r.score;
    const char* bound_word;
    switch (bound) {
        case LineBoundExact: bound_word = ""; break;
        case LineBoundLower: bound_word = " lowerbound"; break;
        case LineBoundUpper: bound_word = " upperbound"; break;
        default: return;
    }
    send_line("info multipv %d depth %d seldepth %d score %s %d%s time %.0f nodes %lld pv %s", slot + 1, r.depth,
              r.seldepth, kind, value, bound_word, r.time_ms, static_cast<long long>(r.nodes), r.pv_text);
}

void move_text(int m, char* text) {
    if (!move_to_string(m, text, MoveTextSize)) text[0] = '\0';
}

}  // namespace

void update_thread_stats(int thread) {
    SearchState& state = search_state[thread];
    state.stats.time = timer_elapsed_real(state.timer);
    state.stats.cpu_usage = timer_cpu_usage(state.timer);
    state.stats.nps = state.stats.time >= 1.0 ? static_cast<double>(state.stats.nodes) / state.stats.time : 0.0;
}

int score_to_mate(int score) {
    if (score < -ScoreMateLimit) return -((score + ScoreMate) / 2);
    if (score > ScoreMateLimit) return (ScoreMate + 1 - score) / 2;
    return 0;
}

void pv_to_text(const Move* line, char* text, int size) {
    int length = 0;
    text[0] = '\0';
    for (int i = 0; line[i] != NoMove && line[i] != NullMoveCode; ++i) {
        char word[MoveTextSize];
        move_text(line[i], word);
        const int word_length = static_cast<int>(std::strlen(word));
        const int separator = length > 0 ? 1 : 0;
        if (length + separator + word_length + 1 > size) break;
        if (separator) text[length++] = ' ';
        std::memcpy(text + length, word, static_cast<std::size_t>(word_length) + 1);
        length += word_length;
    }
}

void send_current_move(int thread) {
    if (thread != 0) return;
    update_thread_stats(0);
    if (search_state[0].stats.time < 1.0) return;
    char word[MoveTextSize];
    move_text(root_info[0].current_move, word);
    send_line("info currmove %s currmovenumber %d", word, root_info[0].current_move_index + 1);
}

void send_pv_lines(int thread) {
    update_thread_stats(thread);
    report_lock_take();
    if (thread != 0) {
        report_lock_release();
        return;
    }

    const SearchState& state = search_state[0];
    const int line_index = state.line_index;
    const RootLine& root_line = root_lines[0][line_index];
    ReportLine line;
    pv_to_text(root_line.moves, line.pv_text, PvTextSize);
    line.mate = score_to_mate(root_line.score);
    line.depth = root_line.depth;
    line.seldepth = state.max_height;
    line.score = root_line.score;
    line.time_ms = state.stats.time * 1000.0;
    line.nodes = state.stats.nodes;
    store_report_line(line_index, line);

    // At depth 1 the lines come out once, complete, when the last of them is done.
    if (root_line.depth >= 2 || (root_line.depth == 1 && line_index == search_limits.last_line)) {
        for (int k = 0; k <= search_limits.last_line && k < MaxLines; ++k) print_report_line(k, root_line.bound);
    }

    score_drop_test(root_line.score, root_line.depth);
    report_lock_release();
}

void send_hashfull() {
    const double capacity = tt_capacity();
    send_line("info hashfull %.0f", capacity > 0.0 ? tt_used_count() / capacity * 1000.0 : 0.0);
}

void send_totals_periodic() {
    const ThreadStats& stats = search_state[0].stats;
    send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f", stats.time * 1000.0,
              static_cast<long long>(stats.nodes * thread_count), stats.nps * thread_count, stats.cpu_usage * 1000.0);
}

void report_lines_clear() {
    for (ReportLine& line : report_lines) line = ReportLine{0, 0, 0, 0, 0.0, 0, {}};
}

void report_best_move() {
    std::int64_t nodes = 0;
    double nps = 0.0;
    for (int thread = 0; thread < thread_count; ++thread) {
        nodes += search_state[thread].stats.nodes;
        nps += search_state[thread].stats.nps;
    }
    const ThreadStats& main_stats = search_state[0].stats;
    send_line("info time %.0f nodes %lld nps %.0f cpuload %.0f", main_stats.time * 1000.0,
              static_cast<long long>(nodes), nps, main_stats.cpu_usage * 1000.0);
    send_hashfull();

    // The deepest first line wins, then the better score; ties stay with the lower index.
    int chosen = 0;
    for (int thread = 1; thread < thread_count; ++thread) {
        const RootLine& candidate = root_lines[thread][0];
        const RootLine& best = root_lines[chosen][0];
        if (candidate.depth > best.depth || (candidate.depth == best.depth && candidate.score > best.score))
            chosen = thread;
    }

    const RootLine& line = root_lines[chosen][0];
    char best_text[MoveTextSize];
    move_text(line.move, best_text);
    // A line that is empty (no legal move) has no second entry to look at.
    const bool line_starts_with_best = line.moves[0] != NoMove && line.moves[0] == line.move;
    const Move second = line_starts_with_best ? line.moves[1] : NoMove;
    if (second != NoMove && second != NullMoveCode) {
        char ponder_text[MoveTextSize];
        move_text(second, ponder_text);
        send_line("bestmove %s ponder %s", best_text, ponder_text);
    } else {
        send_line("bestmove %s", best_text);
    }
}

}  // namespace veskar
