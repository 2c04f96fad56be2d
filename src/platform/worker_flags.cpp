// The workers' idle and exited flags: set by the thread loop of each platform
// (posix/platform.cpp, windows/threads.cpp), waited on by the search.
#include "platform/platform.h"

namespace veskar {

// Outside the search's per-thread records, since the platform's thread loop, which knows
// nothing of the search, sets them; one slot per thread number.
WorkerFlags worker_flags[MaxThreads];

}  // namespace veskar
