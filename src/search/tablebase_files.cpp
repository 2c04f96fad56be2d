// Endgame tablebases: the checks of the table files and the private folder of links (see
// tablebase_fathom.h).
//
// The library trusts its files: a table cut short or with a wrong header can make it
// print on the engine's own output, or read past the end of a mapped file. So every file
// is checked before the library sees it (a table name, a regular file, a size the format
// allows, the magic number of its kind), and when a folder holds a file that fails, the
// library is given instead a private folder of links to the sound files only.
#include "search/tablebase_fathom.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace veskar::tablebase_detail {

namespace {

namespace fs = std::filesystem;

// Table files are whole 64-byte blocks plus a 16-byte tail.
constexpr std::uintmax_t FileBlock = 64;
constexpr std::uintmax_t FileTail = 16;
// The first four bytes of a table file, little-endian, by kind.
constexpr std::uint32_t WdlMagic = 0x5d23e871;
constexpr std::uint32_t DtzMagic = 0xa50c66d7;

// A table's name is its material: "K" and up to six more men of one side, "v", "K" and
// the other side's. Returns the men it covers, 0 for another name.
int table_men(const std::string& stem) {
    const std::size_t v = stem.find('v');
    if (v == std::string::npos || stem.size() < 3 || stem[0] != 'K' || v + 1 >= stem.size() || stem[v + 1] != 'K')
        return 0;
    int men = 0;
    for (std::size_t i = 0; i < stem.size(); ++i) {
        if (i == v) continue;
        const char c = stem[i];
        const bool king = c == 'K';
        if (king != (i == 0 || i == v + 1)) return 0;   // one king, first, on each side
        if (!king && c != 'Q' && c != 'R' && c != 'B' && c != 'N' && c != 'P') return 0;
        ++men;
    }
    return men <= MaxTableMen ? men : 0;
}

// Empty when the file is sound, else why not.
std::string file_problem(const fs::path& file, std::uint32_t magic) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return "not a regular file";
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return error.message();
    if (size < FileBlock + FileTail || size % FileBlock != FileTail) return "cut short (" + std::to_string(size) + " bytes)";
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) return "cannot be opened";
    unsigned char head[4] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, stream);
    std::fclose(stream);
    if (got != sizeof head) return "cannot be read";
    const std::uint32_t found = static_cast<std::uint32_t>(head[0]) | static_cast<std::uint32_t>(head[1]) << 8 |
                                static_cast<std::uint32_t>(head[2]) << 16 | static_cast<std::uint32_t>(head[3]) << 24;
    if (found != magic) return "not a table of its kind (wrong header)";
    return {};
}

// The files of a folder, sorted; false, with the problem noted, when it is no folder or
// cannot be read.
bool folder_files(const std::string& folder, std::vector<fs::path>& files, TablebaseLoad& load) {
    std::error_code error;
    if (!fs::exists(folder, error)) {
        load.problems.push_back("SyzygyPath: " + folder + ": no such folder");
        return false;
    }
    if (!fs::is_directory(folder, error)) {
        load.problems.push_back("SyzygyPath: " + folder + ": not a folder");
        return false;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        files.push_back(it->path());
    if (error) {
        load.problems.push_back("SyzygyPath: " + folder + ": " + error.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    return true;
}

// The table files of one folder whose names were not seen in an earlier folder, added to
// sound when they pass their check; true when some failed it.
bool scan_folder(const std::string& folder, std::vector<std::string>& seen, std::vector<TableFile>& sound,
                 TablebaseLoad& load) {
    std::vector<fs::path> files;
    if (!folder_files(folder, files, load)) return false;
    bool any_bad = false;
    int tables_here = 0;
    for (const fs::path& file : files) {
        const std::string extension = file.extension().string();
        const bool wdl = extension == ".rtbw";
        if (!wdl && extension != ".rtbz") continue;
        const int men = table_men(file.stem().string());
        if (men == 0) continue;
        const std::string name = file.filename().string();
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        const std::string problem = file_problem(file, wdl ? WdlMagic : DtzMagic);
        if (!problem.empty()) {
            load.problems.push_back("Syzygy table " + file.generic_string() + ": " + problem + ", not used");
            any_bad = true;
            continue;
        }
        sound.push_back({file, wdl, men});
        ++tables_here;
    }
    if (tables_here == 0) load.problems.push_back("SyzygyPath: " + folder + ": no table files");
    return any_bad;
}

// The library reads a DTZ table only beside its WDL table: a DTZ table without one is
// dropped, with a note.
void drop_lone_dtz_tables(std::vector<TableFile>& sound, TablebaseLoad& load) {
    std::vector<TableFile> kept;
    for (const TableFile& file : sound) {
        bool usable = file.wdl;
        for (const TableFile& other : sound) {
            if (other.wdl && other.path.stem() == file.path.stem()) usable = true;
        }
        if (usable) kept.push_back(file);
        else load.problems.push_back("Syzygy table " + file.path.generic_string() + ": no sound WDL table beside it, not used");
    }
    sound.swap(kept);
}

fs::path link_folder;   // the private folder of links, when one was needed

}  // namespace

std::vector<std::string> split_paths(const std::string& text) {
    std::vector<std::string> folders;
    std::string current;
    for (const char c : text) {
        if (c == PathSeparator) {
            if (!current.empty()) folders.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) folders.push_back(current);
    return folders;
}

// The table files of the folders, the first of each name only (the one the library would
// open); bad files and folders are noted in the load's problems. True when some file that
// the library would open failed its check.
bool scan_folders(const std::vector<std::string>& folders, std::vector<TableFile>& sound, TablebaseLoad& load) {
    bool any_bad = false;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        if (scan_folder(folder, seen, sound, load)) any_bad = true;
    }
    drop_lone_dtz_tables(sound, load);
    return any_bad;
}

void remove_link_folder() {
    if (link_folder.empty()) return;
    std::error_code error;
    fs::remove_all(link_folder, error);
    link_folder.clear();
}

// A private folder holding a link to each sound file: what the library is given when the
// user's folders also hold bad files. Empty when links cannot be made here.
std::string make_link_folder(const std::vector<TableFile>& sound) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count() + attempt;
        const fs::path folder = base / ("veskar-syzygy-" + std::to_string(stamp));
        if (fs::create_directory(folder, error)) {
            link_folder = folder;
            break;
        }
    }
    if (link_folder.empty()) return {};
    // The links go with the process ("quit", the end of input); a killed engine leaves them.
    static const bool removed_at_exit = std::atexit([] { remove_link_folder(); }) == 0;
    (void)removed_at_exit;
    for (const TableFile& file : sound) {
        const fs::path link = link_folder / file.path.filename();
        fs::create_symlink(fs::absolute(file.path, error), link, error);
        if (error) fs::create_hard_link(file.path, link, error);
        if (error) {
            remove_link_folder();
            return {};
        }
    }
    return link_folder.string();
}


}  // namespace veskar::tablebase_detail
