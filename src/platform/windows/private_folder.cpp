// Private folders (see platform.h): a folder of a random name under the base (the
// user's temporary folder, whose rights are the user's), made only if it was not there
// before. No signal ends a Windows program in a way that runs code: the folder goes at
// the engine's normal end only.

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/platform.h"

namespace veskar {

std::string private_folder_make(const std::string& base, const char* prefix, std::string& problem) {
    std::random_device source;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 12; ++i) name += digits[source() % 36];
        const std::filesystem::path folder = std::filesystem::path(base) / name;
        std::error_code error;
        // create_directory is false when the name was there: never reused.
        if (std::filesystem::create_directory(folder, error)) return folder.string();
        if (error) {
            problem = error.message();
            return {};
        }
    }
    problem = "no unused name";
    return {};
}

void private_folder_remove_at_signal(const std::string&, const std::vector<std::string>&) {}

}  // namespace veskar
