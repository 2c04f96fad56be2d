// One "info" line of a search with the counters of the moment: the search reports
// (report.cpp) say which parts a line has, this writes them in the order interfaces
// expect and sends the line.
#pragma once

namespace veskar {

// What an info line that carries the node count holds besides the search's counters:
// the parts a line of its kind has, the others left unset. The counters themselves (time,
// nodes, nps, tablebase hits, processor load) are read by send_info when it prints, so
// that every line shows the same figures in the same places and a new one is added once.
struct InfoLine {
    enum class Nps { None, Always, WhenTimed };   // WhenTimed: only with a time above 0
    int multipv = 0;              // 0: no "multipv" part
    bool has_depth = false;       // "depth .. seldepth .."
    int depth = 0;
    int seldepth = 0;
    bool has_score = false;       // "score cp .." or "score mate ..", then the bound word
    int score = 0;
    const char* bound = "";
    Nps nps = Nps::None;
    bool has_hashfull = false;
    bool has_cpuload = false;
    const char* pv = nullptr;     // nullptr: no "pv" part
    bool wdl = false;             // " wdl W D L" after the score ("UCI_ShowWDL")
};


// Sends one info line. Time is the main thread's; nodes and tablebase hits are those of
// all threads at this moment (see info_line.cpp).
void send_info(const InfoLine& line);

}  // namespace veskar
