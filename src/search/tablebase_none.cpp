// Endgame tablebases in a build without Fathom (VESKAR_TABLEBASES off): see tablebase.h.
// No table is ever loaded, so every caller sees what a build with Fathom sees while
// "SyzygyPath" is empty: the same searches, the same reports, the same bench signature.
// A path to load is answered with one line telling that this build cannot.
#include "search/tablebase.h"

#include <cstring>

namespace veskar {

TablebaseLoad tablebase_load(const char* paths) {
    TablebaseLoad load;
    if (paths == nullptr || paths[0] == '\0' || std::strcmp(paths, "<empty>") == 0) {
        load.dropped = true;
        return load;
    }
    load.unsupported = true;
    load.problems.emplace_back("SyzygyPath: this build has no tablebase support (built without Fathom), no table used");
    return load;
}

int tablebase_largest() { return 0; }

TablebaseSearch tablebase_search_start(MoveList&, const Board&, SearchThread&) { return {}; }

int tablebase_root_score(const TablebaseSearch&, int score) { return score; }

bool tablebase_probe(const TablebaseSearch&, const Board&, int, int, SearchThread&, int&, int&) { return false; }

}  // namespace veskar
