// Search reports: every info line and the final bestmove, the report slots of the
// multi-PV lines and the showing of the line the search chose to play. The search reaches
// them through the SearchReports that start-up registers. Only the main thread prints;
// workers pass through send_pv_lines and send_current_move without effect.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/choice.h"
#include "search/state.h"

namespace veskar {

constexpr int PvTextSize = 512;   // characters of one line's text, terminator included

// One line of the current multi-PV report, in display order (slot 0 is multipv 1).
// mate, time_ms and nodes are kept on purpose, though nothing reads them: a line is
// printed with the score and the counters of the moment it is shown, and with its own
// depth and bound.
struct ReportLine {
    int mate;              // moves to mate, 0 for an ordinary score
    int depth;
    int seldepth;
    int score;
    double time_ms;        // when the line was put in its slot
    std::int64_t nodes;    // the total nodes when the line was put in its slot
    char pv_text[PvTextSize];
    int line;              // the root line (line_index) it came from
    int bound;             // its root line's bound when it was stored
    Move move;             // its first move (NoMove for an empty line)
};

extern ReportLine report_lines[MaxLines];

int score_to_mate(int score);
// The moves of a line (ended by NoMove or NullMoveCode) in coordinate notation, separated
// by single blanks, castling in the root board's convention (king takes rook in Chess960);
// a line too long for the buffer is cut after the last move that fits.
void pv_to_text(const Move* line, char* text, int size);
void send_current_move(int thread);
void send_pv_lines(int thread);
void send_hashfull();
void send_totals();            // main thread's time, every thread's nodes together
void send_depth_start(int depth);
// The totals, then the table's fill: about once a second while a search runs, and once
// at its end before the bestmove.
void send_periodic();
void send_depth_end(int depth);
// The main thread finished the last line of an iteration and the search kept its lines as
// the complete set (choice_iteration_finished): whether the slots printed last are that
// set, then the depth-end line.
void report_depth_finished(int depth);
void report_lines_clear();
void send_info_string(const char* text);   // "info string <text>": a notice for the user
// Final totals, hashfull and the bestmove line of the line the search chose to play.
void report_best_move(const PlayedLine& played);

}  // namespace veskar
