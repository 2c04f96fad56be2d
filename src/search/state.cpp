#include "search/state.h"

namespace veskar {

SearchState search_state[MaxThreads];
RootInfo root_info[MaxThreads];
RootLine root_lines[MaxThreads][MaxLines];
MoveList root_move_list;

}  // namespace veskar
