// The Linux form of the platform layer: gettimeofday/getrusage clocks, select on
// descriptor 0 for the input test, POSIX threads with a counted wake-up per worker,
// short-lived ones for work in parts, and one statically initialised mutex for the
// reports. Allocation and the fatal exit are
// the same on every platform (memory.cpp).
#include "platform/platform.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>


namespace veskar {

int thread_count = 1;
std::atomic<bool> exit_request{false};

namespace {

// A wake-up is counted under the worker's mutex, so a resume that arrives before the
// worker is back in its wait is consumed at that wait instead of being lost.
struct ResumeSignal {
    int wake_count;
    pthread_mutex_t mutex;
    pthread_cond_t condition;
};

struct WorkerSlot {
    int thread_number;   // the argument word handed to the thread
    pthread_t handle;
    ResumeSignal signal;
    bool signal_ready;   // mutex and condition initialised (once per process)
};

WorkerSlot workers[MaxThreads];

// Workers 1 .. created_count-1 exist. Wake-ups and the exit wait go to exactly the
// threads that were started, even if thread_count is recomputed in between.
int created_count = 1;

void idle_body(int) {}

std::atomic<WorkerBody> worker_body{idle_body};

pthread_mutex_t report_mutex = PTHREAD_MUTEX_INITIALIZER;

void wait_for_wake_up(ResumeSignal& signal) {
    pthread_mutex_lock(&signal.mutex);
    while (signal.wake_count == 0) pthread_cond_wait(&signal.condition, &signal.mutex);
    signal.wake_count -= 1;
    pthread_mutex_unlock(&signal.mutex);
}

void* worker_thread_main(void* argument) {
    const int i = *static_cast<int*>(argument);
    WorkerFlags& flags = worker_flags[i];
    flags.exited.store(false, std::memory_order_relaxed);
    for (;;) {
        wait_for_wake_up(workers[i].signal);
        if (exit_request.load(std::memory_order_relaxed)) break;
        worker_body.load(std::memory_order_relaxed)(i);
        // Release: the main thread reads this thread's results once it sees the flag.
        flags.idle.store(true, std::memory_order_release);
    }
    flags.exited.store(true, std::memory_order_release);
    return nullptr;
}

}  // namespace

// ---- clocks ----

double now_real() {
    timeval tv;
    if (gettimeofday(&tv, nullptr) == -1) my_fatal("now_real(): gettimeofday(): %s\n", std::strerror(errno));
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

void sleep_seconds(double seconds) {
    const double whole = std::max(seconds, 0.0);
    timespec wait{static_cast<time_t>(whole), static_cast<long>((whole - static_cast<double>(static_cast<time_t>(whole))) * 1e9)};
    while (nanosleep(&wait, &wait) == -1 && errno == EINTR) {
    }
}

double now_cpu() {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) == -1) my_fatal("now_cpu(): getrusage(): %s\n", std::strerror(errno));
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
}

// ---- input ----

bool input_available() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(0, &readable);
    timeval no_wait{0, 0};
    const int result = select(1, &readable, nullptr, nullptr, &no_wait);
    if (result == -1) {
        if (errno == EINTR) return false;
        my_fatal("input_available(): select(): %s\n", std::strerror(errno));
    }
    return result > 0;
}

int input_read(char* buffer, int capacity) {
    for (;;) {
        const ssize_t n = read(0, buffer, static_cast<std::size_t>(capacity));
        if (n >= 0) return static_cast<int>(n);
        if (errno != EINTR) my_fatal("input_read(): read(): %s\n", std::strerror(errno));
    }
}

// ---- standard error ----

namespace {
int saved_stderr = -1;
}

void stderr_mute() {
    std::fflush(stderr);
    saved_stderr = dup(2);
    const int nowhere = open("/dev/null", O_WRONLY);
    if (saved_stderr < 0 || nowhere < 0) {
        if (nowhere >= 0) close(nowhere);
        return;   // the library's words then reach the terminal: nothing is lost
    }
    dup2(nowhere, 2);
    close(nowhere);
}

void stderr_unmute() {
    if (saved_stderr < 0) return;
    std::fflush(stderr);
    dup2(saved_stderr, 2);
    close(saved_stderr);
    saved_stderr = -1;
}

// ---- threads ----

int processor_count() {
#ifdef __linux__
    // The affinity set is what taskset, a container or a cgroup cpuset leaves this
    // process; the machine's online count may be far larger.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count >= 1) return std::min(count, MaxThreads);
    }
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online < 1 ? 1 : static_cast<int>(std::min<long>(online, MaxThreads));
}

void threads_set_body(WorkerBody body) {
    worker_body.store(body != nullptr ? body : idle_body, std::memory_order_relaxed);
}

void threads_create() {
    // Slots are never shared by two live threads: an existing set leaves first.
    if (created_count > 1) threads_exit();
    for (int i = 1; i < thread_count; ++i) {
        WorkerSlot& slot = workers[i];
        slot.thread_number = i;
        // A slot's mutex and condition are made once and reused by a re-created worker;
        // the old worker no longer touches them once it has set its exited flag.
        if (!slot.signal_ready) {
            pthread_mutex_init(&slot.signal.mutex, nullptr);
            pthread_cond_init(&slot.signal.condition, nullptr);
            slot.signal_ready = true;
        }
        pthread_mutex_lock(&slot.signal.mutex);
        slot.signal.wake_count = 0;
        pthread_mutex_unlock(&slot.signal.mutex);
        worker_flags[i].exited.store(false, std::memory_order_relaxed);
        pthread_create(&slot.handle, nullptr, worker_thread_main, &slot.thread_number);
        // Nobody joins a worker: threads_exit waits on the exited flags, and quit ends
        // the process without waiting. Detached, a finished worker leaves nothing behind.
        pthread_detach(slot.handle);
    }
    created_count = std::max(thread_count, 1);
}

void threads_resume() {
    for (int i = 1; i < created_count; ++i) {
        ResumeSignal& signal = workers[i].signal;
        pthread_mutex_lock(&signal.mutex);
        signal.wake_count += 1;
        pthread_cond_signal(&signal.condition);
        pthread_mutex_unlock(&signal.mutex);
    }
}

void threads_exit() {
    exit_request.store(true, std::memory_order_relaxed);
    threads_resume();
    for (int i = 1; i < created_count; ++i) {
        while (!worker_flags[i].exited.load(std::memory_order_acquire)) {
        }
    }
    created_count = 1;
    exit_request.store(false, std::memory_order_relaxed);
}

void threads_leave(int milliseconds) {
    exit_request.store(true, std::memory_order_relaxed);
    threads_resume();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (int i = 1; i < created_count; ++i) {
        while (!worker_flags[i].exited.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() >= deadline) return;
            sched_yield();
        }
    }
}

// ---- work in parts ----

namespace {

// One part's work, in the caller's frame until its thread is joined.
struct PartTask {
    PartBody body;
    int part;
    int parts;
};

// A part is plain work between searches and needs little stack; a small one keeps the
// address space what the tables make it. The thread touches the heap in no way either,
// so the C library gives it no allocation arena of its own.
constexpr std::size_t PartStackBytes = std::size_t{256} << 10;

void* part_thread_main(void* argument) {
    const PartTask& task = *static_cast<const PartTask*>(argument);
    task.body(task.part, task.parts);
    return nullptr;
}

}  // namespace

void run_in_parts(PartBody body, int parts) {
    parts = std::clamp(parts, 1, MaxThreads);
    PartTask tasks[MaxThreads];
    pthread_t handles[MaxThreads];
    bool started[MaxThreads] = {};
    pthread_attr_t attributes;
    const bool sized = pthread_attr_init(&attributes) == 0 &&
                       pthread_attr_setstacksize(&attributes, PartStackBytes) == 0;
    for (int part = 1; part < parts; ++part) {
        tasks[part] = PartTask{body, part, parts};
        started[part] = pthread_create(&handles[part], sized ? &attributes : nullptr, part_thread_main,
                                       &tasks[part]) == 0;
    }
    pthread_attr_destroy(&attributes);
    body(0, parts);
    for (int part = 1; part < parts; ++part) {
        // The join orders the part's writes before whatever the caller does next.
        if (started[part]) pthread_join(handles[part], nullptr);
        else body(part, parts);
    }
}

// ---- the report lock ----

void report_lock_init() {}   // statically initialised on Linux

void report_lock_take() { pthread_mutex_lock(&report_mutex); }

void report_lock_release() { pthread_mutex_unlock(&report_mutex); }

}  // namespace veskar
