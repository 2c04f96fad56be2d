// The text of a search's info lines (see info_line.h).
#include "driver/info_line.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "driver/report.h"
#include "driver/uci.h"
#include "driver/wdl.h"
#include "search/control.h"
#include "search/state.h"
#include "search/tablebase.h"
#include "search/tt.h"

namespace veskar {

namespace {

constexpr int InfoTextSize = PvTextSize + 256;   // a full line of moves and every field

// An info line's text, written field by field; a text that does not fit is cut.
class InfoText {
public:
    void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (length_ >= InfoTextSize - 1) return;
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vsnprintf(text_ + length_, static_cast<std::size_t>(InfoTextSize - length_),
                                           format, arguments);
        va_end(arguments);
        if (written > 0) length_ = std::min(length_ + written, InfoTextSize - 1);
    }
    const char* text() const { return text_; }

private:
    char text_[InfoTextSize] = "info";
    int length_ = 4;
};

// Nodes per second of all threads together, over the main thread's time.
double total_nps(std::int64_t nodes, double time) { return time > 0.0 ? static_cast<double>(nodes) / time : 0.0; }

// A root the tables call drawn: its lines show the draw score (unless the search found
// a mate or a tablebase result), which the model would read as a likely draw only.
bool root_is_tablebase_draw() { return search_limits.tablebases.root == TablebaseOutcome::Draw; }

// " wdl W D L" of a score of the root position, after its score and bound.
void add_wdl(InfoText& text, int score) {
    const Wdl wdl = wdl_of_score(score, wdl_material(root_board), root_is_tablebase_draw());
    text.add(" wdl %d %d %d", wdl.win, wdl.draw, wdl.loss);
}

}  // namespace

// Sends one info line. Time is the main thread's; nodes and tablebase hits are those of
// all threads at this moment, so that they never fall from one line to the next. The hits
// are shown only in a search that probes the tablebases. The rate and the table's fill
// follow the nodes, where interfaces look for them beside the counts.
void send_info(const InfoLine& line) {
    const ThreadStats& stats = search_threads[0].state.stats;
    InfoText text;
    if (line.multipv > 0) text.add(" multipv %d", line.multipv);
    if (line.has_depth) text.add(" depth %d seldepth %d", line.depth, line.seldepth);
    if (line.has_score) {
        const int mate = score_to_mate(line.score);
        text.add(mate != 0 ? " score mate %d%s" : " score cp %d%s", mate != 0 ? mate : line.score, line.bound);
        if (line.wdl) add_wdl(text, line.score);
    }
    const std::int64_t nodes = total_nodes();
    const double time_ms = stats.time * 1000.0;
    text.add(" time %.0f nodes %lld", time_ms, static_cast<long long>(nodes));
    // The rounding of the time printed: a line that shows "time 0" shows no rate.
    const bool timed = std::nearbyint(time_ms) > 0.0;
    if (line.nps == InfoLine::Nps::Always || (line.nps == InfoLine::Nps::WhenTimed && timed))
        text.add(" nps %.0f", total_nps(nodes, stats.time));
    if (line.has_hashfull) text.add(" hashfull %.0f", tt_hashfull());
    if (search_limits.tablebases.active) text.add(" tbhits %lld", static_cast<long long>(total_tb_hits()));
    if (line.has_cpuload) text.add(" cpuload %.0f", stats.cpu_usage * 1000.0);
    if (line.pv != nullptr) text.add(" pv %s", line.pv);
    send_line("%s", text.text());
}

}  // namespace veskar
