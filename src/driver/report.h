// Search reports: every info line and the final bestmove, the report slots of the
// multi-PV lines and the choice of the thread whose line is played.
#pragma once

namespace veskar {

void update_thread_stats(int thread);
int score_to_mate(int score);
void send_current_move(int thread);
void send_pv_lines(int thread);
void send_hashfull();
void send_totals_periodic();
void report_lines_clear();
void report_best_move();

}  // namespace veskar
