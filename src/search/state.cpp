/*
 * Defines the thread records and root move data the search shares, and works over the running
 * threads' records to total their counters, maintain their evaluation caches and derive their
 * speed.
 */
#include "search/state.h"

namespace veskar {

SearchThread search_threads[MaxThreads];
MoveList root_move_list;
int root_legal_count = 0;

std::int64_t total_nodes() {
    std::int64_t nodes = 0;
    for (int thread = 0; thread < thread_count; ++thread) nodes += search_threads[thread].state.stats.nodes;
    return nodes;
}

std::int64_t total_tb_hits() {
    std::int64_t hits = 0;
    for (int thread = 0; thread < thread_count; ++thread) hits += search_threads[thread].state.stats.tb_hits;
    return hits;
}

void search_caches_alloc() {
    // Freeing covers all MaxThreads slots, so threads beyond a lowered thread_count give their
    // caches back too; thread_count must already hold the new number.
    for (SearchThread& thread : search_threads) eval_caches_free(thread.caches);
    for (int t = 0; t < thread_count; ++t) eval_caches_alloc(search_threads[t].caches);
}

void search_caches_clear() {
    for (int t = 0; t < thread_count; ++t) eval_caches_clear(search_threads[t].caches);
}

void update_thread_stats(int thread) {
    SearchState& state = search_threads[thread].state;
    state.stats.time = timer_elapsed_real(state.timer);
    state.stats.cpu_usage = timer_cpu_usage(state.timer);
    // With no time elapsed the speed is 0, which avoids a division by zero; 3000 nodes in 2.0
    // seconds give 1500.
    state.stats.nps = state.stats.time > 0.0 ? static_cast<double>(state.stats.nodes) / state.stats.time : 0.0;
}

}  // namespace veskar
