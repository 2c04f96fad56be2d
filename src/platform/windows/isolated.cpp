// Work run apart (see platform.h): Windows has no fork, and the engine starts no second
// program, so nothing is run apart here: the caller is told, and does without.
#include "platform/platform.h"

namespace veskar {

void isolated_send(const std::string&) {}

IsolatedRun run_isolated(IsolatedBody, void*, int) { return {}; }

}  // namespace veskar
