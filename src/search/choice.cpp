/*
 * Copies the main thread's lines, sorted by score, after each finished iteration, and at the end
 * of the search picks the line to play from that copy or from the threads' own records.
 * choice_clear has to come before a new search, or the previous search's set could still answer.
 */
#include "search/choice.h"

#include "search/control.h"
#include "search/strength.h"

namespace veskar {

namespace {

CompleteSet complete_set;

PlayedLine deepest_thread_line() {
    int chosen = 0;
    const int threads = search_limits.line_count > 1 ? 1 : thread_count;
    for (int thread = 1; thread < threads; ++thread) {
        // Depth outranks score: depth 12 at 10 beats depth 11 at 300.
        const RootLine& candidate = search_threads[thread].lines[0];
        const RootLine& best = search_threads[chosen].lines[0];
        if (candidate.depth > best.depth || (candidate.depth == best.depth && candidate.score > best.score))
            chosen = thread;
    }
    return PlayedLine{&search_threads[chosen].lines[0], search_threads[chosen].state.max_height, -1};
}

}  // namespace

void choice_clear() { complete_set.count = 0; }

const CompleteSet& last_complete_set() { return complete_set; }

void choice_iteration_finished() {
    const int count = search_limits.line_count;
    if (count < 1 || count > MaxLines) return;
    CompleteSet& set = complete_set;
    // Insertion by score: a line goes below every line of an equal or better score.
    for (int line = 0; line < count; ++line) {
        const RootLine& root_line = search_threads[0].lines[line];
        int rank = line;
        // Scores 20, 50, 20 end as 50, 20, 20 with line_index 1, 0, 2; the strict comparison keeps
        // ties in line order.
        while (rank > 0 && set.lines[rank - 1].score < root_line.score) {
            set.lines[rank] = set.lines[rank - 1];
            set.line_index[rank] = set.line_index[rank - 1];
            --rank;
        }
        set.lines[rank] = root_line;
        set.line_index[rank] = line;
    }
    set.count = count;
    set.seldepth = search_threads[0].state.max_height;
}

PlayedLine choose_played_line() {
    const CompleteSet& set = complete_set;
    // A single line bypasses even a filled set, since a worker may have gone deeper than the main
    // thread.
    if (search_limits.line_count == 1 || set.count == 0) return deepest_thread_line();
    const int rank = strength_pick(set.lines, set.count);
    return PlayedLine{&set.lines[rank], set.seldepth, set.line_index[rank]};
}

}  // namespace veskar
