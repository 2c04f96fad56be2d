// The Windows input test and read. Standard input may be a console, a Windows pipe (a
// GUI or match manager on Windows), a file, or under wine a Unix pipe or file, which
// answers none of the Windows questions about pending bytes (a pipe peek fails there).
// So only a console is asked directly: it reports the key events typed so far, and in
// line mode hands out nothing before the Enter key, so it counts as ready only once an
// Enter is among its pending events; a line still being typed never blocks a running
// search.
//
// Any other input is read by a reader thread of its own, with blocking reads, into a
// queue guarded by a lock; the test then only asks whether the queue holds something
// (an atomic flag, no lock: the search polls it). The end of input and a read error go
// into the queue behind the bytes read before them, and the main thread meets them at
// its next read: the end of input as a read of 0 bytes, an error as a fatal exit.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace veskar {

namespace {

HANDLE input_handle = nullptr;
bool input_is_console = false;
bool input_probed = false;

// ---- a console ----

constexpr DWORD ConsolePeekEvents = 256;

// True when the console's pending events hold a pressed Enter key: a whole line waits.
bool console_line_typed() {
    INPUT_RECORD events[ConsolePeekEvents];
    DWORD count = 0;
    if (!PeekConsoleInputA(input_handle, events, ConsolePeekEvents, &count)) return true;
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& event = events[i];
        if (event.EventType == KEY_EVENT && event.Event.KeyEvent.bKeyDown &&
            (event.Event.KeyEvent.wVirtualKeyCode == VK_RETURN || event.Event.KeyEvent.uChar.AsciiChar == '\r'))
            return true;
    }
    // A full peek buffer without an Enter: more is typed than fits, let the read take it.
    return count == ConsolePeekEvents;
}

// ---- any other input: the reader thread and its queue ----

constexpr DWORD ReaderChunk = 1 << 16;
constexpr DWORD QueueCapacity = 1 << 17;

struct InputQueue {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE arrived;   // bytes, the end or an error were queued
    CONDITION_VARIABLE drained;   // the main thread took bytes: there is room again
    DWORD length;                 // bytes waiting at the front of bytes
    bool ended;                   // behind them: the end of input
    DWORD error;                  // or a read error (its system code), 0 if none
    char bytes[QueueCapacity];
};

InputQueue queue;
char reader_chunk[ReaderChunk];   // the reader thread's own

// True while the queue holds bytes, the end or an error; written under the lock, read
// without it.
std::atomic<bool> input_pending{false};
std::atomic<bool> reader_started{false};

// Into the queue behind what waits there; waits for room as long as need be.
void queue_bytes(const char* bytes, DWORD count) {
    EnterCriticalSection(&queue.lock);
    while (count > 0) {
        while (queue.length == QueueCapacity) SleepConditionVariableCS(&queue.drained, &queue.lock, INFINITE);
        const DWORD room = QueueCapacity - queue.length;
        const DWORD taken = count < room ? count : room;
        std::memcpy(queue.bytes + queue.length, bytes, taken);
        queue.length += taken;
        bytes += taken;
        count -= taken;
        input_pending.store(true, std::memory_order_release);
        WakeConditionVariable(&queue.arrived);
    }
    LeaveCriticalSection(&queue.lock);
}

void queue_end(DWORD error) {
    EnterCriticalSection(&queue.lock);
    queue.ended = error == 0;
    queue.error = error;
    input_pending.store(true, std::memory_order_release);
    WakeConditionVariable(&queue.arrived);
    LeaveCriticalSection(&queue.lock);
}

unsigned __stdcall reader_main(void*) {
    reader_started.store(true, std::memory_order_release);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input_handle, reader_chunk, ReaderChunk, &got, nullptr)) {
            const DWORD error = GetLastError();
            // A closed pipe is the end of input, as is a read of nothing.
            queue_end(error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : error);
            return 0;
        }
        if (got == 0) {
            queue_end(0);
            return 0;
        }
        queue_bytes(reader_chunk, got);
    }
}

void start_reader() {
    InitializeCriticalSection(&queue.lock);
    InitializeConditionVariable(&queue.arrived);
    InitializeConditionVariable(&queue.drained);
    const std::uintptr_t handle = _beginthreadex(nullptr, 0, reader_main, nullptr, 0, nullptr);
    if (handle == 0) my_fatal("input_read(): _beginthreadex(): %s\n", std::strerror(errno));
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    // Running before the engine goes on: a process that ends (quit) while a thread of
    // its own is still starting up can leave the runtime's thread set-up half done,
    // which wine reports on standard error.
    while (!reader_started.load(std::memory_order_acquire)) Sleep(0);
}

// The system's text for an error code, without its closing period and line end.
void error_text(DWORD error, char* text, DWORD size) {
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                  text, size, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    if (length == 0) std::snprintf(text, size, "error %lu", static_cast<unsigned long>(error));
    else text[length] = '\0';
}

// What the queue holds, at most capacity bytes; waits until it holds something.
int queue_take(char* buffer, int capacity) {
    EnterCriticalSection(&queue.lock);
    while (queue.length == 0 && !queue.ended && queue.error == 0)
        SleepConditionVariableCS(&queue.arrived, &queue.lock, INFINITE);
    const DWORD wanted = static_cast<DWORD>(capacity);
    const DWORD taken = queue.length < wanted ? queue.length : wanted;
    std::memcpy(buffer, queue.bytes, taken);
    queue.length -= taken;
    std::memmove(queue.bytes, queue.bytes + taken, queue.length);
    if (queue.length == 0 && !queue.ended && queue.error == 0) input_pending.store(false, std::memory_order_relaxed);
    WakeConditionVariable(&queue.drained);
    const DWORD error = taken == 0 ? queue.error : 0;
    LeaveCriticalSection(&queue.lock);
    if (error != 0) {
        char text[256];
        error_text(error, text, sizeof text);
        my_fatal("input_read(): ReadFile(): %s\n", text);
    }
    return static_cast<int>(taken);
}

void probe_input() {
    input_probed = true;
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    input_is_console = GetConsoleMode(input_handle, &mode) != 0;
    if (input_is_console) {
        // Window and mouse events would count as pending input without being text.
        SetConsoleMode(input_handle, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(input_handle);
    } else {
        start_reader();
    }
}

}  // namespace

bool input_available() {
    if (!input_probed) probe_input();
    if (input_is_console) return console_line_typed();
    return input_pending.load(std::memory_order_acquire);
}

int input_read(char* buffer, int capacity) {
    if (!input_probed) probe_input();
    if (!input_is_console) return queue_take(buffer, capacity);
    // The runtime's descriptor read of a console: one typed line at most.
    const int n = _read(0, buffer, static_cast<unsigned int>(capacity));
    if (n < 0) my_fatal("input_read(): _read(): %s\n", std::strerror(errno));
    return n;
}

// ---- standard error ----

namespace {
int saved_stderr = -1;
}

void stderr_mute() {
    std::fflush(stderr);
    saved_stderr = _dup(2);
    const int nowhere = _open("NUL", _O_WRONLY);
    if (saved_stderr < 0 || nowhere < 0) {
        if (nowhere >= 0) _close(nowhere);
        return;
    }
    _dup2(nowhere, 2);
    _close(nowhere);
}

void stderr_unmute() {
    if (saved_stderr < 0) return;
    std::fflush(stderr);
    _dup2(saved_stderr, 2);
    _close(saved_stderr);
    saved_stderr = -1;
}

}  // namespace veskar
