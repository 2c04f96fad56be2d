// Search control: search_start runs one whole search from the book probe through the
// iterative deepening of every thread; search_iterate is the body of one thread.
#pragma once

#include "search/choice.h"

namespace veskar {

// The whole search; the line it chose to play (valid until the next search).
PlayedLine search_start();
void search_iterate(int thread);

}  // namespace veskar
