// Work run apart and private folders (platform.h): a child that crashes, aborts, leaves
// by another way or stays silent too long is told apart from one whose body returned,
// and everything it wrote reaches the caller in order; a private folder is this user's
// alone whatever the umask, and never one that was there before. Windows runs nothing
// apart and says so.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <chrono>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/platform.h"

namespace veskar {
namespace {

void says_and_prints(void*) {
    isolated_send("mark 1\n");
    std::printf("printed\n");
    std::fprintf(stderr, "on error\n");
    isolated_send("mark 2\n");
}
#ifndef _WIN32
void crashes(void*) {
    isolated_send("before\n");
    std::raise(SIGSEGV);
}
void aborts(void*) { std::abort(); }
void leaves(void*) { std::_Exit(3); }
void waits(void*) {
    isolated_send("waiting\n");
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
#endif

TEST(RunApart, TheChildsEndAndWordsReachTheCaller) {
#ifdef _WIN32
    const IsolatedRun run = run_isolated(says_and_prints, nullptr, 5);
    EXPECT_FALSE(run.supported);
    EXPECT_FALSE(run.ran);
#else
    struct Case {
        const char* what;
        IsolatedBody body;
        bool completed;
        const char* said;
    };
    const Case cases[] = {
        {"the body returns", says_and_prints, true, "mark 1\nprinted\non error\nmark 2\n"},
        {"a crash", crashes, false, "before\n"},
        {"an abort", aborts, false, ""},
        {"another exit", leaves, false, ""},
        {"silent too long: killed", waits, false, "waiting\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IsolatedRun run = run_isolated(c.body, nullptr, 1);
        EXPECT_TRUE(run.supported);
        EXPECT_TRUE(run.ran);
        EXPECT_EQ(run.completed, c.completed);
        // A sanitizer's report of the crash may follow what the body said.
        EXPECT_EQ(run.said.substr(0, std::string(c.said).size()), c.said);
        if (c.completed) {
            EXPECT_EQ(run.said, c.said);
        }
    }
#endif
}

TEST(PrivateFolder, OnlyThisUsersAndNeverOneThatWasThere) {
    namespace fs = std::filesystem;
    // A base of this process's own: two test runs at once must not share one.
#ifdef _WIN32
    const unsigned long process = GetCurrentProcessId();
#else
    const unsigned long process = static_cast<unsigned long>(getpid());
#endif
    const fs::path base = fs::temp_directory_path() / ("veskar-private-test-" + std::to_string(process));
    fs::remove_all(base);
    fs::create_directory(base);
#ifndef _WIN32
    const mode_t before = umask(0);
#endif
    std::string problem;
    const std::string first = private_folder_make(base.string(), "p-", problem);
    const std::string second = private_folder_make(base.string(), "p-", problem);
#ifndef _WIN32
    umask(before);
#endif
    ASSERT_FALSE(first.empty()) << problem;
    ASSERT_FALSE(second.empty()) << problem;
    EXPECT_NE(first, second);
    EXPECT_EQ(fs::path(first).parent_path(), base);
    EXPECT_EQ(fs::path(first).filename().string().rfind("p-", 0), 0u);
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(lstat(first.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, static_cast<mode_t>(S_IRWXU));
    EXPECT_EQ(status.st_uid, geteuid());
#endif
    // A base that is not there gives no folder, and says why.
    problem.clear();
    EXPECT_EQ(private_folder_make((base / "missing").string(), "p-", problem), "");
    EXPECT_FALSE(problem.empty());
    fs::remove_all(base);
}

}  // namespace
}  // namespace veskar
