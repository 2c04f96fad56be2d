// Private folders (see platform.h): mkdtemp, checked to be this user's own folder, and
// a signal handler that removes it with the names listed, by calls that are safe in a
// handler (unlinkat on a descriptor opened beforehand, rmdir).
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace veskar {

namespace {

constexpr std::size_t RemovalTextSize = 1 << 16;

// What the handler removes: the folder's descriptor, its path, then the names, each
// ended by a NUL. `armed` is cleared while the record is rewritten.
struct Removal {
    std::atomic<bool> armed{false};
    int folder_fd = -1;
    char text[RemovalTextSize];
};
Removal removal;
bool handlers_installed = false;
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void remove_and_end(int sig) {
    if (removal.armed.exchange(false)) {
        const char* folder = removal.text;
        const char* name = folder + std::strlen(folder) + 1;
        while (*name != '\0') {
            unlinkat(removal.folder_fd, name, 0);
            name += std::strlen(name) + 1;
        }
        rmdir(folder);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

void install_handlers() {
    if (handlers_installed) return;
    handlers_installed = true;
    for (const int sig : EndingSignals) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;   // nohup keeps its way
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        for (const int other : EndingSignals) sigaddset(&action.sa_mask, other);
        sigaction(sig, &action, nullptr);
    }
}

}  // namespace

std::string private_folder_make(const std::string& base, const char* prefix, std::string& problem) {
    std::string pattern = base;
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        problem = std::strerror(errno);
        return {};
    }
    const std::string folder(name.data());
    // The folder is this process's own: opened without following a link, its owner
    // checked, its mode set whatever the umask left.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    struct stat status {};
    const bool own = fd >= 0 && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
                     fchmod(fd, S_IRWXU) == 0;
    if (fd >= 0) close(fd);
    if (!own) {
        problem = "not a folder of this user's own";
        rmdir(folder.c_str());
        return {};
    }
    return folder;
}

void private_folder_remove_at_signal(const std::string& folder, const std::vector<std::string>& names) {
    removal.armed.store(false);
    if (removal.folder_fd >= 0) close(removal.folder_fd);
    removal.folder_fd = -1;
    if (folder.empty()) return;
    std::size_t used = 0;
    const auto add = [&used](const std::string& text) {
        if (used + text.size() + 2 > RemovalTextSize) return false;
        std::memcpy(removal.text + used, text.c_str(), text.size() + 1);
        used += text.size() + 1;
        return true;
    };
    if (!add(folder)) return;
    for (const std::string& entry : names) {
        if (!add(entry)) break;   // those that fit are removed; the folder then stays
    }
    removal.text[used] = '\0';
    removal.folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (removal.folder_fd < 0) return;
    install_handlers();
    removal.armed.store(true);
}

}  // namespace veskar
