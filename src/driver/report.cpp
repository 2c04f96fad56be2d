// Search reports. The multi-PV report keeps ten slots sorted by score: a line just
// searched is sorted in among the lines above it, and the slots below show the previous
// iteration's lines whose first moves are not above, in their order. Whenever a line
// changes, every slot is printed, each with its own depth and bound, so a GUI that keeps
// the latest line of each multipv number always holds one ranking with distinct first
// moves. The set as it stood after the last line of an iteration is the search's (one
// copy, kept for its choice): a search cut short within an iteration answers with that
// set, all of one depth, shown again if need be.
#include "driver/report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "driver/info_line.h"
#include "driver/uci.h"
#include "driver/wdl.h"
#include "eval/score.h"
#include "search/tablebase.h"
#include "search/tt.h"
#include "settings/options.h"

namespace veskar {

// The slots of the one report, printed by the main thread alone; kept beside the record
// below (not in it) since they are the report's interface (report.h).
ReportLine report_lines[MaxLines];

namespace {

// What the main thread has printed of the current search and what it may have to show
// again, one record for the engine's one report; report_lines_clear resets it with the
// slots at the start of every search.
struct PrintedLines {
    // The text of the last "multipv 1" line printed in this search: a GUI takes its first
    // move for the engine's choice, so the bestmove must agree with it.
    char last_pv[PvTextSize];

    // Whether the slots printed last are the search's last complete set of lines
    // (last_complete_set): a later iteration cut short leaves the slots mixing two depths,
    // where a line of the new depth may repeat the move of an old one.
    bool complete_set_shown;
    bool slots_shown;          // the slots printed last are the slots as they stand
    // The shown slots as printed last, while the search has lines it does not show (the
    // strength limit's): a hidden line found leaves them as they were, and they are not
    // printed again for it.
    ReportLine printed_slots[MaxLines];
    int printed_count;

    // "UCI_ShowWDL", read once a search: every score is followed by its win, draw and
    // loss per mille.
    bool show_wdl;
};

PrintedLines printed;

// The first move of a root line, NoMove for an empty one.
Move first_move(const RootLine& root_line) {
    return root_line.moves[0] == NullMoveCode ? NoMove : root_line.moves[0];
}

// Root line `line_index` as a report shows it, with the counters of this moment.
ReportLine report_line_of(const RootLine& root_line, int line_index, int seldepth) {
    ReportLine line;
    pv_to_text(root_line.moves, line.pv_text, PvTextSize);
    line.mate = score_to_mate(root_line.score);
    line.depth = root_line.depth;
    line.seldepth = seldepth;
    line.score = root_line.score;
    line.time_ms = search_threads[0].state.stats.time * 1000.0;
    line.nodes = total_nodes();
    line.line = line_index;
    line.bound = root_line.bound;
    line.move = first_move(root_line);
    return line;
}

// The slots a report shows: those asked for (the strength limit may search more).
int shown_slot_count() { return std::min(search_limits.shown_line_count, MaxLines); }

// The lines of the last complete set that the reports show: those asked for (the strength
// limit may search more to choose among); 0 while no iteration has finished.
int shown_set_count() {
    return std::min(last_complete_set().count, shown_slot_count());
}

// Line k of the last complete set, as it was shown.
ReportLine complete_set_line(int k) {
    const CompleteSet& set = last_complete_set();
    return report_line_of(set.lines[k], set.line_index[k], set.lines[k].seldepth);
}

void store_report_line(int line_index, const ReportLine& line) {
    // A line that improves again within its root search gives up the slot of its earlier
    // result first, so that each line holds one slot and no move is shown twice.
    for (int j = 0; j < line_index; ++j) {
        if (report_lines[j].line != line_index) continue;
        for (int k = j; k < line_index; ++k) report_lines[k] = report_lines[k + 1];
        break;
    }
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

const char* bound_word(int bound) {
    switch (bound) {
        case BoundExact: return "";
        case BoundLower: return " lowerbound";
        case BoundUpper: return " upperbound";
        default: return nullptr;
    }
}

// One principal-variation line, with the counters of the moment it is printed: the
// rate and the table's fill too, since many interfaces show only the ones on such lines.
void send_pv_line(int multipv, int depth, int seldepth, int score, const char* bound, const char* pv) {
    InfoLine line;
    line.multipv = multipv;
    line.has_depth = true;
    line.depth = depth;
    line.seldepth = seldepth;
    line.has_score = true;
    line.score = score;
    line.bound = bound;
    line.nps = InfoLine::Nps::WhenTimed;
    line.has_hashfull = true;
    line.pv = pv;
    line.wdl = printed.show_wdl;
    send_info(line);
    if (multipv == 1) {
        // At most the buffer's room: a longer text is cut, always terminated.
        std::size_t length = 0;
        while (length < PvTextSize - 1 && pv[length] != '\0') ++length;
        std::memcpy(printed.last_pv, pv, length);
        printed.last_pv[length] = '\0';
    }
}

void print_report_line(int slot, const ReportLine& r) {
    const char* word = bound_word(r.bound);
    if (word == nullptr) return;
    send_pv_line(slot + 1, r.depth, r.seldepth, r.score, word, r.pv_text);
}

// Whether one of the first `count` slots starts with move m.
bool slots_hold_move(const ReportLine* slots, int count, Move m) {
    for (int k = 0; k < count; ++k)
        if (slots[k].move == m) return true;
    return false;
}

// The slots below the lines of this iteration (0 .. line_index) show the last complete
// set's lines, in their order, but for those whose first move a line above has taken:
// an old line that repeated a new one's move would leave a GUI two lines of one move.
// The set has a line for every slot shown, and the lines above take at most as many of
// its moves as they fill slots, so the slots below are always filled.
void fill_slots_below(int line_index) {
    const int count = shown_slot_count();
    const int kept = shown_set_count();
    if (kept == 0 || line_index + 1 >= count) return;
    const CompleteSet& set = last_complete_set();
    int slot = line_index + 1;
    for (int k = 0; k < kept && slot < count; ++k) {
        if (!slots_hold_move(report_lines, line_index + 1, first_move(set.lines[k])))
            report_lines[slot++] = complete_set_line(k);
    }
}

void move_text(int m, char* text) {
    if (!move_to_string(m, text, MoveTextSize, root_board)) text[0] = '\0';
}

// The move a line answers with and the move to ponder on: the line's second move when the
// line starts with its move and goes on with a real move.
Move reply_of(const RootLine& line) {
    if (line.moves[0] == NoMove || line.moves[0] != line.move) return NoMove;
    const Move second = line.moves[1];
    return second == NullMoveCode ? NoMove : second;
}

void send_bestmove(int m, Move reply) {
    char best_text[MoveTextSize];
    move_text(m, best_text);
    if (reply != NoMove) {
        char ponder_text[MoveTextSize];
        move_text(reply, ponder_text);
        send_line("bestmove %s ponder %s", best_text, ponder_text);
    } else {
        send_line("bestmove %s", best_text);
    }
}

// Multi-PV: when the lines printed last are not the last complete set, because the last
// iteration was cut short, the set is shown again before the answer.
void show_complete_set() {
    if (printed.complete_set_shown) return;
    for (int k = 0; k < shown_set_count(); ++k) print_report_line(k, complete_set_line(k));
}

// Multi-PV: the line played was just shown as multipv 1 though the set ranks it lower
// (or not at all), as the strength limit may choose: the set's other lines follow it
// from multipv 2 on, so that no move is held twice.
void show_rest_of_set_after(Move played) {
    const int kept = shown_set_count();
    int slot = 1;
    for (int k = 0; k < kept && slot < kept; ++k) {
        if (first_move(last_complete_set().lines[k]) != played) print_report_line(slot++, complete_set_line(k));
    }
}

// The seldepth the line played was shown with: its slot's in the complete set, else the
// search's.
int shown_seldepth(const PlayedLine& played) {
    const CompleteSet& set = last_complete_set();
    for (int k = 0; k < shown_set_count(); ++k) {
        if (played.line_in_set >= 0 && set.line_index[k] == played.line_in_set) return set.lines[k].seldepth;
    }
    return played.seldepth;
}

// With hidden lines: the shown slots read as they were printed last, bounds included.
bool shown_slots_as_printed() {
    const int count = shown_slot_count();
    if (search_limits.shown_line_count >= search_limits.line_count || printed.printed_count != count) return false;
    for (int k = 0; k < count; ++k) {
        const ReportLine& now = report_lines[k];
        const ReportLine& then = printed.printed_slots[k];
        if (now.depth != then.depth || now.seldepth != then.seldepth || now.score != then.score ||
            now.bound != then.bound || std::strcmp(now.pv_text, then.pv_text) != 0)
            return false;
    }
    return true;
}

}  // namespace

int score_to_mate(int score) {
    if (score < -ScoreMateLimit) return -((score + ScoreMate) / 2);
    if (score > ScoreMateLimit) return (ScoreMate + 1 - score) / 2;
    return 0;
}

void pv_to_text(const Move* line, char* text, int size) {
    line_write(line, text, size, &root_board, LineEnd::AtNullMove);
}

void send_current_move(int thread) {
    if (thread != 0) return;
    update_thread_stats(0);
    if (search_threads[0].state.stats.time < 1.0) return;
    char word[MoveTextSize];
    move_text(search_threads[0].root.current_move, word);
    send_line("info currmove %s currmovenumber %d", word, search_threads[0].root.current_move_index + 1);
}

void send_pv_lines(int thread) {
    update_thread_stats(thread);
    report_lock_take();
    if (thread != 0) {
        report_lock_release();
        return;
    }

    const SearchState& state = search_threads[0].state;
    const int line_index = state.line_index;
    const RootLine& root_line = search_threads[0].lines[line_index];
    store_report_line(line_index, report_line_of(root_line, line_index, state.max_height));
    fill_slots_below(line_index);

    // At depth 1 the lines come out once, complete, when the last of them is done.
    const bool due = root_line.depth >= 2 || (root_line.depth == 1 && line_index == search_limits.last_line());
    if (!(due && shown_slots_as_printed())) {
        printed.slots_shown = false;
        printed.complete_set_shown = false;
    }
    if (due && !printed.slots_shown) {
        for (int k = 0; k < shown_slot_count(); ++k) print_report_line(k, report_lines[k]);
        printed.slots_shown = true;
        if (search_limits.shown_line_count < search_limits.line_count) {
            printed.printed_count = shown_slot_count();
            std::copy(report_lines, report_lines + printed.printed_count, printed.printed_slots);
        }
    }

    score_drop_test(root_line.score, root_line.depth);
    report_lock_release();
}

void send_hashfull() { send_line("info hashfull %.0f", tt_hashfull()); }

// The totals: the counters alone, at least once a second and at the end of a search.
void send_totals() {
    InfoLine line;
    line.nps = InfoLine::Nps::Always;
    line.has_cpuload = true;
    send_info(line);
}

void send_depth_start(int depth) { send_line("info depth %d", depth); }

void send_periodic() {
    send_totals();
    send_hashfull();
}

void send_depth_end(int depth) {
    InfoLine line;
    line.has_depth = true;
    line.depth = depth;
    line.seldepth = search_threads[0].state.max_height;
    line.nps = InfoLine::Nps::Always;
    send_info(line);
}

void report_depth_finished(int depth) {
    // The search has just kept its complete set: the slots as they stand.
    if (shown_set_count() > 0) printed.complete_set_shown = printed.slots_shown;
    send_depth_end(depth);
}

void report_lines_clear() {
    for (ReportLine& line : report_lines) line = ReportLine{0, 0, 0, 0, 0.0, 0, {}, 0, BoundNone, NoMove};
    printed.last_pv[0] = '\0';
    printed.complete_set_shown = false;
    printed.slots_shown = false;
    printed.printed_count = 0;
    printed.show_wdl = option_get_bool(OptionId::UCIShowWDL);
}

void send_info_string(const char* text) { send_line("info string %s", text); }

void report_best_move(const PlayedLine& played) {
    send_periodic();   // the final totals and fill, as the search sent them every second

    const RootLine& line = *played.line;
    // No legal move: the game is over. The result goes out as a score, so that an
    // interface does not keep the last evaluation on screen, then "(none)": no move, which
    // clients read as the end of the game (a null move "0000" would be played).
    if (line.move == NoMove) {
        // The outcome is certain: mated, or stalemate.
        if (root_legal_count == 0) {
            const bool mated = board_in_check(root_board);
            send_line("%s%s", mated ? "info depth 0 score mate 0" : "info depth 0 score cp 0",
                      !printed.show_wdl ? "" : mated ? " wdl 0 0 1000" : " wdl 0 1000 0");
        }
        send_line("bestmove (none)");
        return;
    }

    if (played.line_in_set >= 0 && search_limits.shown_line_count > 1 && shown_set_count() > 0)
        show_complete_set();
    // A line that another thread found, that the multi-PV sorting did not show first, or
    // that the strength limit chose, is shown now, so that the answer is the first move of
    // the last line printed.
    char pv[PvTextSize];
    pv_to_text(line.moves, pv, PvTextSize);
    if (line.moves[0] == line.move && std::strcmp(pv, printed.last_pv) != 0) {
        const char* word = bound_word(line.bound);
        send_pv_line(1, line.depth, shown_seldepth(played), line.score, word != nullptr ? word : "", pv);
        if (search_limits.shown_line_count > 1) show_rest_of_set_after(line.moves[0]);
    }

    send_bestmove(line.move, reply_of(line));
}

}  // namespace veskar
