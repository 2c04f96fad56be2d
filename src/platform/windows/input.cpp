// The Windows input test. Standard input is either a console or a pipe (a GUI or
// match manager starts the engine with a pipe), and the two must be asked
// differently: a console reports pending input events, a pipe the bytes in it.
#include <windows.h>

#include <cstdio>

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

// Characters the runtime has already read from the handle but not yet handed out.
// Standard input is unbuffered, so this is normally zero; the opaque stream of the
// universal runtime does not expose its count.
bool runtime_buffer_holds_input() {
#if defined(_UCRT)
    return false;
#else
    return stdin->_cnt > 0;
#endif
}

}  // namespace

bool input_available() {
    if (!input_probed) probe_input();
    if (runtime_buffer_holds_input()) return true;
    if (input_is_console) {
        DWORD events = 0;
        GetNumberOfConsoleInputEvents(input_handle, &events);
        return events > 1;
    }
    DWORD bytes = 0;
    // A failed peek means a broken or closed pipe: report input so that the next
    // read meets the end of input and the program ends.
    if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &bytes, nullptr)) return true;
    return bytes > 0;
}

}  // namespace veskar
