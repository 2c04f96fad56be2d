// The names of table files the prober reads, and the path it is handed: a material
// under one name only (each side's pieces strongest first, the side with more pieces
// first, of two sides with as many the stronger one), folder names without the empty
// ones a stray separator leaves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#if VESKAR_TABLEBASES
#include "search/tablebase_fathom.h"

namespace veskar::tablebase_detail {
namespace {

TEST(TableNames, EachMaterialHasTheOneNameTheProberReads) {
    struct Case {
        const char* stem;
        const char* name;   // "" for no material
        int men;
    };
    const Case cases[] = {
        {"KQvK", "KQvK", 3},       {"KvKQ", "KQvK", 3},         {"KRQvK", "KQRvK", 4},   {"KQRvK", "KQRvK", 4},
        {"KNvKB", "KBvKN", 4},     {"KPvKN", "KNvKP", 4},       {"KRvKQ", "KQvKR", 4},   {"KPvKP", "KPvKP", 4},
        {"KPvKRR", "KRRvKP", 5},   {"KRvKBN", "KBNvKR", 5},     {"KQRvKQN", "KQRvKQN", 6},
        {"KQNvKQR", "KQRvKQN", 6}, {"KQNvKQRP", "KQRPvKQN", 7}, {"KvK", "", 0},              {"KQQQQvKQQ", "", 0},    {"KXvK", "", 0},
        {"QKvK", "", 0},           {"KQvQ", "", 0},             {"KQK", "", 0},          {"KKvK", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        int men = -1;
        EXPECT_EQ(library_name(c.stem, men), c.name);
        EXPECT_EQ(men, c.men);
    }
}

TEST(TablePaths, EmptyFolderNamesAreDroppedAndTheRestJoinedCleanly) {
    const std::string s(1, PathSeparator);
    struct Case {
        std::string text;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {"", {}},
        {s + s, {}},
        {"a" + s, {"a"}},
        {s + s + "a" + s + s + s, {"a"}},
        {"a" + s + s + "b c" + s, {"a", "b c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("path \"" + c.text + "\"");
        const std::vector<std::string> folders = split_paths(c.text);
        EXPECT_EQ(folders, c.folders);
        std::string joined;
        for (const std::string& folder : c.folders) joined += (joined.empty() ? "" : s) + folder;
        EXPECT_EQ(join_paths(folders), joined);
    }
}

}  // namespace
}  // namespace veskar::tablebase_detail
#endif
