// The platform layer: stopwatch arithmetic, the non-blocking input test on a real
// pipe, the counted wake-ups of the worker threads, their exit, work in parts on
// short-lived threads, the thread count and the fatal exits of allocation and my_fatal.
// The Windows program runs the same cases except the input test, whose Windows form is
// in test_platform_windows.cpp.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include "driver/go.h"
#include "driver/startup.h"
#include "platform/platform.h"
#include "settings/options.h"

#if VESKAR_SANITIZED
// Let an impossible allocation return nothing, as the C library does, so that the
// my_malloc failure path can be tested in the sanitizer build too.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace veskar {
namespace {

// ---- clocks ----

TEST(Timer, ResetTimerReadsZeroEverywhere) {
    Timer timer;
    std::memset(&timer, 0x5a, sizeof timer);
    timer_reset(timer);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer_elapsed_real(timer), 0.0);
    EXPECT_EQ(timer_elapsed_cpu(timer), 0.0);
    EXPECT_EQ(timer_cpu_usage(timer), 0.0);
}

TEST(Timer, StoppedTimerReportsItsAccumulatedTimeNeverBelowZero) {
    struct Case { double real; double cpu; double expected_real; double expected_cpu; double usage; };
    const Case cases[] = {
        {2.0, 1.0, 2.0, 1.0, 0.5},
        {1.0, 3.0, 1.0, 3.0, 1.0},    // CPU of several threads exceeds wall time: capped at 1
        {-4.0, -1.0, 0.0, 0.0, 0.0},  // negative sums read as 0
        {5.0, 0.0, 5.0, 0.0, 0.0},    // no CPU time measured yet
    };
    for (const Case& c : cases) {
        Timer timer;
        timer_reset(timer);
        timer.elapsed_real = c.real;
        timer.elapsed_cpu = c.cpu;
        EXPECT_EQ(timer_elapsed_real(timer), c.expected_real);
        EXPECT_EQ(timer_elapsed_cpu(timer), c.expected_cpu);
        EXPECT_EQ(timer_cpu_usage(timer), c.usage);
    }
}

TEST(Timer, RunningTimerGrowsWithTheClocks) {
    Timer timer;
    timer_reset(timer);
    const double before = now_real();
    timer_start(timer);
    EXPECT_TRUE(timer.running);
    EXPECT_GE(timer.start_real, before);

    // Burn some CPU so that both clocks move.
    volatile std::uint64_t sink = 0;
    const double cpu_start = now_cpu();
    while (now_cpu() - cpu_start < 0.05) {
        for (int i = 0; i < 100000; ++i) sink = sink + static_cast<std::uint64_t>(i);
    }
    const double real = timer_elapsed_real(timer);
    const double cpu = timer_elapsed_cpu(timer);
    EXPECT_GT(real, 0.0);
    EXPECT_LE(real, now_real() - before);
    EXPECT_GT(cpu, 0.0);
    const double usage = timer_cpu_usage(timer);
    EXPECT_GT(usage, 0.0);
    EXPECT_LE(usage, 1.0);
    EXPECT_GE(timer_elapsed_real(timer), real);
}

#ifndef _WIN32
// (The Windows wall clock is the tick counter since system start, not calendar time.)
TEST(Clocks, WallClockIsCalendarTimeInSeconds) {
    const double now = now_real();
    const double calendar = static_cast<double>(time(nullptr));
    EXPECT_NEAR(now, calendar, 2.0);
}
#endif

// ---- input ----
#ifndef _WIN32

// In a child whose descriptor 0 is the read end of a fresh pipe: idle pipe, a waiting
// line, the same line once it has been read, and the end of input. The child's exit
// code lists the first step that went wrong (0: none).
int input_test_child() {
    int ends[2];
    if (pipe(ends) != 0 || dup2(ends[0], 0) < 0) return 10;
    close(ends[0]);
    if (input_available()) return 1;
    if (write(ends[1], "uci\n", 4) != 4) return 11;
    if (!input_available()) return 2;
    if (!input_available()) return 3;   // asking does not consume anything
    char buffer[8];
    if (read(0, buffer, sizeof buffer) != 4) return 12;
    if (input_available()) return 4;
    close(ends[1]);
    if (!input_available()) return 5;   // end of input is readable too
    return 0;
}

TEST(Input, AvailableOnlyWhenALineOrTheEndOfInputWaits) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(input_test_child());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failing step of the input test";
}
#endif

// ---- threads ----

std::atomic<int> body_runs{0};
std::atomic<bool> body_gate_open{true};
std::atomic<bool> body_entered{false};

void counting_body(int) {
    body_entered.store(true);
    while (!body_gate_open.load()) {
    }
    body_runs.fetch_add(1);
}

// Polls until the condition holds; a generous bound keeps a broken wake-up from
// hanging the test run. This is a liveness bound, not a speed requirement.
template <class Condition>
bool eventually(Condition condition) {
    const double deadline = now_real() + 60.0;
    while (!condition()) {
        if (now_real() > deadline) return false;
#ifdef _WIN32
        Sleep(0);
#else
        usleep(100);
#endif
    }
    return true;
}

class WorkerThreads : public ::testing::Test {
protected:
    void SetUp() override {
        start_up_init();
        threads_exit();   // workers another test may have left behind
        body_runs.store(0);
        body_gate_open.store(true);
        body_entered.store(false);
        threads_set_body(counting_body);
    }
    void TearDown() override {
        threads_exit();
        threads_set_body(nullptr);
        thread_count = 1;
    }
    static void start_workers(int count) {
        thread_count = count;
        for (int i = 0; i < MaxThreads; ++i) {
            worker_flags[i].idle.store(false);
            worker_flags[i].exited.store(false);
        }
        threads_create();
    }
    static bool all_idle(int count) {
        for (int i = 1; i < count; ++i) {
            if (!worker_flags[i].idle.load()) return false;
        }
        return true;
    }
};

TEST_F(WorkerThreads, ResumeBeforeTheWorkerWaitsIsNotLost) {
    start_workers(2);
    threads_resume();   // very likely before the new thread has reached its wait
    ASSERT_TRUE(eventually([] { return all_idle(2); }));
    EXPECT_EQ(body_runs.load(), 1);

    // A wake-up that arrives while the body still runs is kept for the next wait.
    worker_flags[1].idle.store(false);
    body_gate_open.store(false);
    body_entered.store(false);
    threads_resume();
    ASSERT_TRUE(eventually([] { return body_entered.load(); }));
    threads_resume();   // the worker is busy, not waiting
    body_gate_open.store(true);
    ASSERT_TRUE(eventually([] { return body_runs.load() == 3; }));
    ASSERT_TRUE(eventually([] { return all_idle(2); }));
}

TEST_F(WorkerThreads, EachResumeRunsTheBodyOnceInEveryWorker) {
    start_workers(4);
    threads_resume();
    ASSERT_TRUE(eventually([] { return all_idle(4); }));
    EXPECT_EQ(body_runs.load(), 3);
    EXPECT_FALSE(worker_flags[0].idle.load()) << "the main thread has no worker";
}

TEST_F(WorkerThreads, ExitSeesEveryWorkerLeaveAndAllowsANewSet) {
    start_workers(4);
    threads_exit();
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(worker_flags[i].exited.load()) << "worker " << i;
    EXPECT_FALSE(exit_request.load());
    EXPECT_EQ(body_runs.load(), 0) << "a worker told to leave must not search";

    // A smaller set can be created after the old one has left.
    start_workers(2);
    threads_resume();
    ASSERT_TRUE(eventually([] { return all_idle(2); }));
    EXPECT_EQ(body_runs.load(), 1);
    threads_exit();
    EXPECT_TRUE(worker_flags[1].exited.load());
}

TEST_F(WorkerThreads, LeaveAtTheEndWaitsForEveryWorkerIdleOrBusy) {
    // Workers still in their body (a search about to stop) when the program ends: the
    // end waits until each has finished it and left its loop, then returns.
    start_workers(3);
    body_gate_open.store(false);
    body_entered.store(false);
    threads_resume();
    ASSERT_TRUE(eventually([] { return body_entered.load(); }));
    body_gate_open.store(true);   // the bodies end during the wait below, not before it
    threads_leave(60000);
    for (int i = 1; i < 3; ++i) EXPECT_TRUE(worker_flags[i].exited.load()) << "worker " << i;
    EXPECT_TRUE(exit_request.load()) << "the request stays for the end of the program";
    threads_exit();   // the set is gone; the fixture's next test makes a new one
}

// ---- work in parts ----

// What each part saw, one slot per part written only by the thread that runs it: the
// caller reads the slots after run_in_parts returns, which ThreadSanitizer checks is
// ordered by the joins.
int part_runs[MaxThreads];
int part_parts_seen[MaxThreads];
bool part_on_caller[MaxThreads];
bool part_met_the_others[MaxThreads];
std::thread::id part_caller;
std::atomic<int> parts_arrived{0};

void recording_part(int part, int parts) {
    part_runs[part] += 1;
    part_parts_seen[part] = parts;
    part_on_caller[part] = std::this_thread::get_id() == part_caller;
    // The parts run at once: each waits here until every part has arrived.
    parts_arrived.fetch_add(1);
    part_met_the_others[part] = eventually([parts] { return parts_arrived.load() == parts; });
}

TEST(PartThreads, EveryPartRunsOnceAndAllAtOnceWithTheCountClamped) {
    struct Case { int asked; int parts; };
    const Case cases[] = {
        {1, 1}, {2, 2}, {5, 5}, {MaxThreads, MaxThreads},
        {0, 1}, {-3, 1}, {MaxThreads + 4, MaxThreads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        for (int part = 0; part < MaxThreads; ++part) {
            part_runs[part] = 0;
            part_parts_seen[part] = 0;
            part_on_caller[part] = false;
            part_met_the_others[part] = false;
        }
        part_caller = std::this_thread::get_id();
        parts_arrived.store(0);
        run_in_parts(recording_part, c.asked);
        EXPECT_EQ(parts_arrived.load(), c.parts);
        EXPECT_TRUE(part_on_caller[0]) << "part 0 runs on the caller";
        for (int part = 0; part < MaxThreads; ++part) {
            SCOPED_TRACE(part);
            const bool wanted = part < c.parts;
            EXPECT_EQ(part_runs[part], wanted ? 1 : 0);
            if (!wanted) continue;
            EXPECT_EQ(part_parts_seen[part], c.parts);
            EXPECT_TRUE(part_met_the_others[part]);
            if (part > 0) {
                EXPECT_FALSE(part_on_caller[part]) << "a part beyond the first has a thread of its own";
            }
        }
    }
}

TEST(ThreadCount, IsTheOptionClampedToTheTablesAndTheProcessors) {
    start_up_init();
    const int processors = processor_count();
    ASSERT_GE(processors, 1);
    struct Case { const char* value; int count; };
    const Case cases[] = {
        {"1", 1}, {"2", std::min(2, processors)}, {"16", std::min(16, processors)},
        {"99", std::min(16, processors)}, {"0", 1}, {"-3", 1}, {"abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        option_set("Threads", c.value);
        threads_count_init(option_get_int(OptionId::Threads));
        EXPECT_EQ(thread_count, c.count);
    }
    options_init();
    thread_count = 1;
}

// ---- memory and errors ----

TEST(Memory, StrdupCopiesIncludingTheTerminator) {
    const char text[] = "Marlund & Cie";
    char* copy = my_strdup(text);
    ASSERT_NE(copy, text);
    EXPECT_STREQ(copy, text);
    my_free(copy);
    char* empty = my_strdup("");
    EXPECT_STREQ(empty, "");
    my_free(empty);
}

TEST(MemoryDeathTest, FailedAllocationEndsWithTheMallocMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Whole literals, not a joined string: g++ 12's link-time optimiser misreads the
    // joining as an overflow.
#if VESKAR_SANITIZED
    // The sanitizer prints its own warning first.
    const char* const message = "my_malloc\\(\\): malloc\\(\\): Cannot allocate memory\n$";
#else
    const char* const message = "^my_malloc\\(\\): malloc\\(\\): Cannot allocate memory\n$";
#endif
    EXPECT_EXIT(my_malloc(SIZE_MAX / 2), ::testing::ExitedWithCode(1), message);
}

TEST(FatalDeathTest, PrintsTheFormattedMessageAndExitsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(my_fatal("routine(): call(): %s %d\n", "text", 42), ::testing::ExitedWithCode(1),
                "^routine\\(\\): call\\(\\): text 42\n$");
}

}  // namespace
}  // namespace veskar
