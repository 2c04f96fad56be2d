// Fathom, the tablebase prober, is linked into every program built with tablebase
// support: given no folder, or folders that hold no table, it loads nothing and reports
// that no table is available. A new tb_init releases what the previous one loaded;
// tb_free is for the very end (Fathom's tables cannot be set up again after it).
// A build without it (VESKAR_TABLEBASES off) loads nothing at all, whatever the path.

#include <gtest/gtest.h>

#include <string>

#include "search/tablebase.h"

#if VESKAR_TABLEBASES
#include <tbprobe.h>
#endif

TEST(Fathom, InitWithNoPathFindsNoTable) {
#if VESKAR_TABLEBASES
    const std::string no_tables[] = {"", VESKAR_DATA_DIR, "/no/such/folder", ""};
    for (const std::string& path : no_tables) {
        SCOPED_TRACE("path \"" + path + "\"");
        ASSERT_TRUE(tb_init(path.c_str()));
        EXPECT_EQ(TB_LARGEST, 0u);
    }
    tb_free();
#else
    GTEST_SKIP() << "built without Fathom (VESKAR_TABLEBASES off)";
#endif
}

#if !VESKAR_TABLEBASES
// Without Fathom every path but the empty one is answered with the one line that says
// so, and nothing is loaded: the search sees no tables.
TEST(TablebasesAbsent, EveryPathLoadsNothing) {
    struct Case {
        const char* path;
        bool dropped;
    };
    const Case cases[] = {{"", true}, {"<empty>", true}, {VESKAR_DATA_DIR "/syzygy", false}, {"/no/such/folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("path \"") + c.path + "\"");
        const veskar::TablebaseLoad load = veskar::tablebase_load(c.path);
        EXPECT_EQ(load.dropped, c.dropped);
        EXPECT_EQ(load.unsupported, !c.dropped);
        EXPECT_EQ(load.largest, 0);
        EXPECT_EQ(load.wdl_files + load.dtz_files, 0);
        if (c.dropped) {
            EXPECT_TRUE(load.problems.empty());
        } else {
            ASSERT_EQ(load.problems.size(), 1u);
            EXPECT_EQ(load.problems[0],
                      "SyzygyPath: this build has no tablebase support (built without Fathom), no table used");
        }
        EXPECT_EQ(veskar::tablebase_largest(), 0);
    }
}
#endif
