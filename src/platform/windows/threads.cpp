// Windows worker threads, their wake-ups, short-lived threads for work in parts and the
// report lock.
//
// Each worker waits on a semaphore of its own whose count is the number of wake-ups
// not yet consumed. Suspending and resuming the thread itself would lose a wake-up
// that arrives while the worker is still finishing its search (the resume finds a
// running thread and does nothing, the later self-suspension then sleeps through the
// next search); a semaphore remembers it, exactly like the counted wake-up of the
// POSIX form.
#include <windows.h>
#include <process.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace veskar {

int thread_count = 1;
std::atomic<bool> exit_request{false};

namespace {

struct WorkerSlot {
    int thread;           // the argument word handed to the thread
    HANDLE handle;
    HANDLE wake;          // semaphore: pending wake-ups
    std::atomic<bool> started;
};

WorkerSlot worker_slots[MaxThreads];

// Workers 1 .. created_count-1 exist. Wake-ups and the exit wait go to exactly the
// threads that were started, even if thread_count is recomputed in between.
int created_count = 1;

void idle_body(int) {}

std::atomic<WorkerBody> worker_body{idle_body};

CRITICAL_SECTION report_section;
bool report_section_ready = false;

unsigned __stdcall worker_thread_main(void* argument) {
    const int thread = *static_cast<const int*>(argument);
    WorkerFlags& flags = worker_flags[thread];
    flags.exited.store(false, std::memory_order_relaxed);
    worker_slots[thread].started.store(true, std::memory_order_release);
    for (;;) {
        WaitForSingleObject(worker_slots[thread].wake, INFINITE);
        if (exit_request.load(std::memory_order_relaxed)) break;
        worker_body.load(std::memory_order_relaxed)(thread);
        // Release: the main thread reads this thread's results once it sees the flag.
        flags.idle.store(true, std::memory_order_release);
    }
    flags.exited.store(true, std::memory_order_release);
    return 0;
}

}  // namespace

int processor_count() {
    // The process's affinity mask is what the user or a job object leaves it; the
    // system's processor count may be far larger.
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0) {
        int count = 0;
        for (DWORD_PTR mask = process_mask; mask != 0; mask &= mask - 1) ++count;
        return std::clamp(count, 1, MaxThreads);
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const int processors = static_cast<int>(info.dwNumberOfProcessors);
    return std::clamp(processors, 1, MaxThreads);
}

void threads_set_body(WorkerBody body) {
    worker_body.store(body != nullptr ? body : idle_body, std::memory_order_relaxed);
}

void threads_create() {
    // Slots are never shared by two live threads: an existing set leaves first.
    if (created_count > 1) threads_exit();
    for (int i = 1; i < thread_count; ++i) {
        WorkerSlot& slot = worker_slots[i];
        slot.thread = i;
        slot.wake = CreateSemaphoreA(nullptr, 0, 0x7fffffff, nullptr);
        slot.started.store(false, std::memory_order_relaxed);
        // Marked running before the thread exists, so that a threads_exit that comes
        // before the thread has started waits for it instead of seeing the old flag.
        worker_flags[i].exited.store(false, std::memory_order_relaxed);
        // Created suspended so that its slot is complete before it runs; it then
        // goes straight to its wait.
        const std::uintptr_t handle =
            _beginthreadex(nullptr, 0, worker_thread_main, &slot.thread, CREATE_SUSPENDED, nullptr);
        // A worker that never came into being would leave the wait below spinning for
        // ever: end the program with the runtime's reason instead.
        if (handle == 0) my_fatal("threads_create(): _beginthreadex(): %s\n", std::strerror(errno));
        slot.handle = reinterpret_cast<HANDLE>(handle);
        ResumeThread(slot.handle);
    }
    // The set is complete once every worker is at its wait: a process that ends
    // (quit) while a thread of its own is still starting up can leave the runtime's
    // thread set-up half done, which wine reports on standard error.
    for (int i = 1; i < thread_count; ++i) {
        while (!worker_slots[i].started.load(std::memory_order_acquire)) Sleep(0);
    }
    created_count = std::max(thread_count, 1);
}

void threads_resume() {
    for (int i = 1; i < created_count; ++i) ReleaseSemaphore(worker_slots[i].wake, 1, nullptr);
}

void threads_exit() {
    exit_request.store(true, std::memory_order_relaxed);
    threads_resume();
    for (int i = 1; i < created_count; ++i) {
        while (!worker_flags[i].exited.load(std::memory_order_acquire)) {
        }
    }
    // The workers have left their loops: their handles can go, so that a re-created
    // set does not leak the old one.
    for (int i = 1; i < created_count; ++i) {
        WaitForSingleObject(worker_slots[i].handle, INFINITE);
        CloseHandle(worker_slots[i].handle);
        CloseHandle(worker_slots[i].wake);
        worker_slots[i].handle = nullptr;
        worker_slots[i].wake = nullptr;
    }
    created_count = 1;
    exit_request.store(false, std::memory_order_relaxed);
}

void threads_leave(int milliseconds) {
    exit_request.store(true, std::memory_order_relaxed);
    threads_resume();
    // The thread handles tell when each worker has ended, its runtime's exit included.
    const ULONGLONG start = GetTickCount64();
    for (int i = 1; i < created_count; ++i) {
        const ULONGLONG spent = GetTickCount64() - start;
        const DWORD left = spent < static_cast<ULONGLONG>(milliseconds) ? static_cast<DWORD>(milliseconds - spent) : 0;
        if (WaitForSingleObject(worker_slots[i].handle, left) != WAIT_OBJECT_0) return;
    }
}

// ---- work in parts ----

namespace {

// One part's work, in the caller's frame until its thread has ended.
struct PartTask {
    PartBody body;
    int part;
    int parts;
};

// A part is plain work between searches: a small stack is plenty.
constexpr unsigned PartStackBytes = 256u << 10;

unsigned __stdcall part_thread_main(void* argument) {
    const PartTask& task = *static_cast<const PartTask*>(argument);
    task.body(task.part, task.parts);
    return 0;
}

}  // namespace

void run_in_parts(PartBody body, int parts) {
    parts = std::clamp(parts, 1, MaxThreads);
    PartTask tasks[MaxThreads];
    HANDLE handles[MaxThreads] = {};
    for (int part = 1; part < parts; ++part) {
        tasks[part] = PartTask{body, part, parts};
        handles[part] = reinterpret_cast<HANDLE>(_beginthreadex(
            nullptr, PartStackBytes, part_thread_main, &tasks[part], STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    }
    body(0, parts);
    for (int part = 1; part < parts; ++part) {
        if (handles[part] == nullptr) {
            body(part, parts);   // its thread could not be started
            continue;
        }
        // The wait orders the part's writes before whatever the caller does next.
        WaitForSingleObject(handles[part], INFINITE);
        CloseHandle(handles[part]);
    }
}

void report_lock_init() {
    if (report_section_ready) return;
    InitializeCriticalSection(&report_section);
    report_section_ready = true;
}

void report_lock_take() {
    EnterCriticalSection(&report_section);
}

void report_lock_release() {
    LeaveCriticalSection(&report_section);
}

}  // namespace veskar
