// Search control: search_start runs one whole search from the book probe through the
// iterative deepening of every thread; search_iterate is the body of one thread.
#pragma once

namespace veskar {

void search_start();
void search_iterate(int thread);

}  // namespace veskar
