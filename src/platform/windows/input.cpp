// The Windows input test and read. Standard input is either a console or a pipe (a GUI
// or match manager starts the engine with a pipe), and the two must be asked
// differently: a pipe reports the bytes in it, a console the key events typed so far.
// A console in line mode hands out nothing before the Enter key, so it counts as ready
// only once an Enter is among its pending events; a line still being typed never
// blocks a running search.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace veskar {

namespace {

HANDLE input_handle = nullptr;
bool input_is_console = false;
bool input_probed = false;

void probe_input() {
    input_probed = true;
    input_handle = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    input_is_console = GetConsoleMode(input_handle, &mode) != 0;
    if (input_is_console) {
        // Window and mouse events would count as pending input without being text.
        SetConsoleMode(input_handle, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
        FlushConsoleInputBuffer(input_handle);
    }
}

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

}  // namespace

bool input_available() {
    if (!input_probed) probe_input();
    if (input_is_console) return console_line_typed();
    DWORD bytes = 0;
    // A failed peek means a broken or closed pipe: report input so that the next
    // read meets the end of input and the program ends.
    if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &bytes, nullptr)) return true;
    return bytes > 0;
}

int input_read(char* buffer, int capacity) {
    if (!input_probed) probe_input();
    unsigned int wanted = static_cast<unsigned int>(capacity);
    if (!input_is_console) {
        // Read no more than the pipe holds, so that a read after a positive test
        // never waits for the writer.
        DWORD bytes = 0;
        if (PeekNamedPipe(input_handle, nullptr, 0, nullptr, &bytes, nullptr) && bytes > 0 && bytes < wanted)
            wanted = bytes;
    }
    // The runtime's descriptor read: a broken or closed pipe reads as the end of input.
    const int n = _read(0, buffer, wanted);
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
