// The table files the prober is given: a material under one name only (each side's
// pieces strongest first, the side with more pieces first, of two sides with as many the
// stronger one), folder names without the empty ones a stray separator leaves, and the
// checks of the files in the folders (a name the prober reads, the first folder's file of
// a name, a size and a header of its kind, a DTZ table only beside its WDL table).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

// A folder of its own under the temporary folder, removed with the object.
class ScratchFolder {
public:
    ScratchFolder() {
        const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() / ("veskar-table-files-" + std::to_string(ticks));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    // A folder inside, made when `make` is true.
    std::string folder(const char* name, bool make = true) const {
        const std::filesystem::path folder = path_ / name;
        if (make) std::filesystem::create_directory(folder);
        return folder.string();
    }

private:
    std::filesystem::path path_;
};

void copy_table(const char* name, const std::string& folder) {
    std::filesystem::copy_file(std::filesystem::path(VESKAR_DATA_DIR) / "syzygy" / name,
                               std::filesystem::path(folder) / name);
}

void write_bytes(const std::string& file, std::size_t size) {
    std::ofstream out(file, std::ios::binary);
    out << std::string(size, '\0');
}

std::string table_text(const std::string& folder, const char* name) {
    return (std::filesystem::path(folder) / name).generic_string();
}

TEST(TableFiles, OnlySoundFilesOfTheNamesTheProberReadsAreKept) {
    const ScratchFolder scratch;
    const std::string tables = scratch.folder("tables");
    copy_table("KQvK.rtbw", tables);                 // sound
    write_bytes(tables + "/KPvK.rtbw", 272);         // a table's size, no table's header
    write_bytes(tables + "/KRvK.rtbw", 100);         // cut short
    copy_table("KRvK.rtbz", tables);                 // sound, but its WDL table is not
    write_bytes(tables + "/KvKQ.rtbw", 272);         // a name the prober does not read
    write_bytes(tables + "/notes.txt", 10);          // no table: passed over in silence
    const std::string again = scratch.folder("again");
    copy_table("KQvK.rtbw", again);
    const std::string empty = scratch.folder("empty");
    const std::string missing = scratch.folder("missing", false);
    const std::string plain_file = tables + "/notes.txt";

    TablebaseLoad load;
    const TableScan scan = scan_folders({tables, again, missing, plain_file, empty}, load);
    ASSERT_EQ(scan.sound.size(), 1u);
    EXPECT_EQ(scan.sound[0].name, "KQvK.rtbw");
    EXPECT_TRUE(scan.sound[0].wdl);
    EXPECT_EQ(scan.sound[0].men, 3);
    EXPECT_EQ(material_of(scan.sound[0]), "KQvK");
    EXPECT_EQ(scan.folders, std::vector<std::string>{tables});
    EXPECT_TRUE(scan.needs_links);
    const std::vector<std::string> problems = {
        "Syzygy table " + table_text(tables, "KPvK.rtbw") + ": not a table of its kind (wrong header), not used",
        "Syzygy table " + table_text(tables, "KRvK.rtbw") + ": cut short (100 bytes), not used",
        "Syzygy table " + table_text(tables, "KvKQ.rtbw") + ": the prober reads this material only as KQvK.rtbw, not used",
        "SyzygyPath: " + again + ": its tables are all in an earlier folder, not used",
        "SyzygyPath: " + missing + ": no such folder",
        "SyzygyPath: " + plain_file + ": not a folder",
        "SyzygyPath: " + empty + ": no table files",
        "Syzygy table " + table_text(tables, "KRvK.rtbz") + ": no sound WDL table beside it, not used",
    };
    EXPECT_EQ(load.problems, problems);
}

// Folders whose every table file is sound are given to the prober as they are.
TEST(TableFiles, SoundFoldersNeedNoLinks) {
    TablebaseLoad load;
    const TableScan scan = scan_folders({VESKAR_DATA_DIR "/syzygy"}, load);
    EXPECT_EQ(scan.sound.size(), 9u);
    EXPECT_EQ(scan.folders, std::vector<std::string>{VESKAR_DATA_DIR "/syzygy"});
    EXPECT_FALSE(scan.needs_links);
    EXPECT_EQ(load.problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace veskar::tablebase_detail
#endif
