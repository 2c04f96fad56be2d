// Fathom, the tablebase prober, is linked into every program: given no folder, or folders
// that hold no table, it loads nothing and reports that no table is available.
// A new tb_init releases what the previous one loaded; tb_free is for the very end
// (Fathom's tables cannot be set up again after it).

#include <gtest/gtest.h>

#include <string>

#include <tbprobe.h>

TEST(Fathom, InitWithNoPathFindsNoTable) {
    const std::string no_tables[] = {"", VESKAR_DATA_DIR, "/no/such/folder", ""};
    for (const std::string& path : no_tables) {
        SCOPED_TRACE("path \"" + path + "\"");
        ASSERT_TRUE(tb_init(path.c_str()));
        EXPECT_EQ(TB_LARGEST, 0u);
    }
    tb_free();
}
