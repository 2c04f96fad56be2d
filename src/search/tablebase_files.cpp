// Endgame tablebases: the checks of the table files and the private folder of links (see
// tablebase_fathom.h).
//
// The library trusts its files: a table cut short or with a wrong header can make it
// print on the engine's own output, or read past the end of a mapped file. So every file
// it would open is checked before it sees it (a table name it reads, a regular file, a
// size the format allows, the magic number of its kind), and it is given only folders
// whose every such file passed; when a folder holds one that failed, or the folder could
// not be listed, it is given instead a private folder of links to the sound files only.
#include "search/tablebase_fathom.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace veskar::tablebase_detail {

namespace {

namespace fs = std::filesystem;

// Table files are whole 64-byte blocks plus a 16-byte tail.
constexpr std::uintmax_t FileBlock = 64;
constexpr std::uintmax_t FileTail = 16;
// The first four bytes of a table file, little-endian, by kind.
constexpr std::uint32_t WdlMagic = 0x5d23e871;
constexpr std::uint32_t DtzMagic = 0xa50c66d7;
// The pieces of a side in the order a table name lists them, strongest first.
constexpr char PieceOrder[] = "QRBNP";
constexpr const char* LinkFolderPrefix = "veskar-syzygy-";

// The strength rank of a piece letter (0 the queen), or -1.
int piece_rank(char c) {
    const char* at = std::strchr(PieceOrder, c);
    return c != '\0' && at != nullptr ? static_cast<int>(at - PieceOrder) : -1;
}

// A side's pieces in name order.
std::string side_in_order(std::string side) {
    std::sort(side.begin(), side.end(), [](char a, char b) { return piece_rank(a) < piece_rank(b); });
    return side;
}

// A table's name is its material: "K" and up to six more men of one side, "v", "K" and
// the other side's, at least one piece besides the kings. The library reads a material
// under one name only: each side's pieces strongest first, the side with more pieces
// first, of two sides with as many the one whose pieces are stronger, compared piece by
// piece. The name the library reads for this material, and its men; "" and 0 for a name
// that is no material.
std::string name_for_library(const std::string& stem, int& men) {
    men = 0;
    const std::size_t v = stem.find('v');
    if (v == std::string::npos || stem.size() < 4 || stem[0] != 'K' || v + 1 >= stem.size() || stem[v + 1] != 'K')
        return {};
    std::string first = stem.substr(1, v - 1);
    std::string second = stem.substr(v + 2);
    for (const std::string* side : {&first, &second}) {
        for (const char c : *side) {
            if (piece_rank(c) < 0) return {};
        }
    }
    men = static_cast<int>(first.size() + second.size()) + 2;
    if (men > MaxTableMen || men < 3) {
        men = 0;
        return {};
    }
    first = side_in_order(first);
    second = side_in_order(second);
    const auto weaker = [](const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != b[i]) return piece_rank(a[i]) > piece_rank(b[i]);
        }
        return false;
    };
    if (weaker(first, second)) std::swap(first, second);
    return "K" + first + "vK" + second;
}

// The name as the library sees it. Where the file system ignores case, the library's
// open of "KQvK.rtbw" finds "kqvk.RTBW" too: such a name is checked as the one it reads.
std::string name_as_opened(const fs::path& file) {
    std::string name = file.filename().string();
#if defined(_WIN32) || defined(__APPLE__)
    const std::size_t dot = name.rfind('.');
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        name[i] = static_cast<char>(i > dot || (dot == std::string::npos) ? std::tolower(c)
                                    : c == 'v' || c == 'V'               ? 'v'
                                                                         : std::toupper(c));
    }
#endif
    return name;
}

// Empty when the file is sound, else why not.
std::string file_problem(const fs::path& file, std::uint32_t magic) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return error ? error.message() : "not a regular file";
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) return error.message();
    if (size < FileBlock + FileTail || size % FileBlock != FileTail) return "cut short (" + std::to_string(size) + " bytes)";
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) return std::string("cannot be opened (") + std::strerror(errno) + ")";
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
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::exists(status)) {
        const bool missing = !error || error == std::errc::no_such_file_or_directory;
        load.problems.push_back("SyzygyPath: " + folder + ": " + (missing ? "no such folder" : error.message()));
        return false;
    }
    if (!fs::is_directory(status)) {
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
// the scan's sound tables when they pass their check. False when the folder could not
// be listed.
bool scan_folder(const std::string& folder, std::vector<std::string>& seen, TableScan& scan, TablebaseLoad& load) {
    std::vector<fs::path> files;
    if (!folder_files(folder, files, load)) return false;
    int tables_here = 0, repeated = 0;
    for (const fs::path& file : files) {
        const std::string name = name_as_opened(file);
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos) continue;
        const std::string extension = name.substr(dot);
        const bool wdl = extension == ".rtbw";
        if (!wdl && extension != ".rtbz") continue;
        int men = 0;
        const std::string material = name_for_library(name.substr(0, dot), men);
        if (men == 0) continue;
        if (material != name.substr(0, dot)) {
            load.problems.push_back("Syzygy table " + file.generic_string() + ": the prober reads this material only as " +
                                    material + extension + ", not used");
            continue;
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            ++repeated;
            continue;
        }
        seen.push_back(name);
        const std::string problem = file_problem(file, wdl ? WdlMagic : DtzMagic);
        if (!problem.empty()) {
            load.problems.push_back("Syzygy table " + file.generic_string() + ": " + problem + ", not used");
            scan.needs_links = true;
            continue;
        }
        scan.sound.push_back({file, name, wdl, men});
        ++tables_here;
    }
    if (tables_here > 0) {
        scan.folders.push_back(folder);
    } else if (repeated > 0) {
        load.problems.push_back("SyzygyPath: " + folder + ": its tables are all in an earlier folder, not used");
    } else {
        load.problems.push_back("SyzygyPath: " + folder + ": no table files");
    }
    return true;
}

fs::path link_folder;   // the private folder of links, when one was made

// The places for the private folder, in order: TMPDIR (POSIX) or the user's temporary
// folder (Windows), then /tmp (POSIX).
std::vector<std::string> link_folder_bases() {
    std::vector<std::string> bases;
#ifdef _WIN32
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) bases.push_back(temporary.string());
#else
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && tmpdir[0] != '\0') bases.emplace_back(tmpdir);
    bases.emplace_back("/tmp");
#endif
    return bases;
}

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

std::string join_paths(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) {
        if (!text.empty()) text += PathSeparator;
        text += folder;
    }
    return text;
}

std::string library_name(const std::string& stem, int& men) { return name_for_library(stem, men); }

std::string material_of(const TableFile& file) { return file.name.substr(0, file.name.rfind('.')); }

void drop_lone_dtz_tables(std::vector<TableFile>& sound, TablebaseLoad& load) {
    std::vector<TableFile> kept;
    for (const TableFile& file : sound) {
        bool usable = file.wdl;
        for (const TableFile& other : sound) {
            if (other.wdl && material_of(other) == material_of(file)) usable = true;
        }
        if (usable) kept.push_back(file);
        else load.problems.push_back("Syzygy table " + file.path.generic_string() + ": no sound WDL table beside it, not used");
    }
    sound.swap(kept);
}

TableScan scan_folders(const std::vector<std::string>& folders, TablebaseLoad& load) {
    TableScan scan;
    std::vector<std::string> seen;
    for (const std::string& folder : folders) {
        // A folder that cannot be listed may still be searched: the library, given it,
        // would open files there that nobody checked.
        if (!scan_folder(folder, seen, scan, load)) scan.needs_links = true;
    }
    const std::size_t before = scan.sound.size();
    drop_lone_dtz_tables(scan.sound, load);
    if (scan.sound.size() != before) scan.needs_links = true;
    return scan;
}

void remove_link_folder() {
    private_folder_remove_at_signal({}, {});
    if (link_folder.empty()) return;
    std::error_code error;
    fs::remove_all(link_folder, error);
    link_folder.clear();
}

std::string make_link_folder(const std::vector<TableFile>& sound, std::string& problem) {
    remove_link_folder();
    problem.clear();
    for (const std::string& base : link_folder_bases()) {
        std::string why;
        // The folder's path is handed to the library in a list: it cannot hold the separator.
        const std::string folder = base.find(PathSeparator) != std::string::npos
                                       ? (why = std::string("holds '") + PathSeparator + "'", std::string())
                                       : private_folder_make(base, LinkFolderPrefix, why);
        if (!folder.empty()) {
            std::error_code error;
            link_folder = fs::absolute(folder, error);
            if (error) link_folder = folder;
            break;
        }
        problem += (problem.empty() ? "" : "; ") + base + ": " + why;
    }
    if (link_folder.empty()) return {};
    // The links go with the process ("quit", the end of input, an ending signal).
    static const bool removed_at_exit = std::atexit([] { remove_link_folder(); }) == 0;
    (void)removed_at_exit;
    std::vector<std::string> names;
    for (const TableFile& file : sound) {
        const fs::path link = link_folder / file.name;
        std::error_code error;
        fs::create_symlink(fs::absolute(file.path, error), link, error);
        if (error) fs::create_hard_link(file.path, link, error);
        if (error) {
            problem = link.string() + ": " + error.message();
            remove_link_folder();
            return {};
        }
        names.push_back(file.name);
    }
    private_folder_remove_at_signal(link_folder.string(), names);
    return link_folder.string();
}

}  // namespace veskar::tablebase_detail
