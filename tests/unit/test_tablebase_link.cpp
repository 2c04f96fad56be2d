// Fathom, the tablebase prober, is linked into every program: given no folder, or folders
// that hold no table, it loads nothing and reports that no table is available.

#include <gtest/gtest.h>

#include <string>

#include <tbprobe.h>

TEST(Fathom, InitWithNoPathFindsNoTable) {
    const std::string no_tables[] = {"", VESKAR_DATA_DIR, "/no/such/folder"};
    for (const std::string& path : no_tables) {
        SCOPED_TRACE("path \"" + path + "\"");
        ASSERT_TRUE(tb_init(path.c_str()));
        EXPECT_EQ(TB_LARGEST, 0u);
        tb_free();
    }
}
