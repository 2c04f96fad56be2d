#include "search/state.h"

namespace veskar {

SearchState search_state[MaxThreads];
RootInfo root_info[MaxThreads];
RootLine root_lines[MaxThreads][MaxLines];
MoveList root_move_list;
int root_legal_count = 0;

std::int64_t total_nodes() {
    std::int64_t nodes = 0;
    for (int thread = 0; thread < thread_count; ++thread) nodes += search_state[thread].stats.nodes;
    return nodes;
}

}  // namespace veskar
