// Test launcher for the Windows program: starts the engine with a Windows pipe as its
// standard input and copies the launcher's own standard input into that pipe.
//
// A Windows chess interface always gives an engine a Windows pipe. Under wine, a
// program whose standard input is a Unix pipe cannot peek at it, so the end-to-end
// tests start the engine through this launcher to give it the input a real
// interface would. Usage: launcher ENGINE [ARGUMENTS...]; the launcher's exit status
// is the engine's.
#include <windows.h>

#include <cstdio>

namespace {

HANDLE engine_input = nullptr;   // write end of the engine's input pipe

// The launcher's command line minus its own program name, quoting kept as given.
wchar_t* engine_command_line() {
    wchar_t* line = GetCommandLineW();
    if (*line == L'"') {
        ++line;
        while (*line != L'\0' && *line != L'"') ++line;
        if (*line == L'"') ++line;
    } else {
        while (*line != L'\0' && *line != L' ' && *line != L'\t') ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return handle;
    return copy;
}

// Copies standard input into the engine's pipe until the end of input (then closes
// the pipe, which the engine reads as its end of input) or until the engine is gone.
DWORD WINAPI copy_input(void*) {
    HANDLE own_input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(own_input, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
        DWORD offset = 0;
        while (offset < got) {
            DWORD put = 0;
            if (!WriteFile(engine_input, buffer + offset, got - offset, &put, nullptr)) return 0;
            offset += put;
        }
    }
    CloseHandle(engine_input);
    return 0;
}

}  // namespace

int main() {
    wchar_t* command = engine_command_line();
    if (*command == L'\0') {
        std::fprintf(stderr, "usage: launcher ENGINE [ARGUMENTS...]\n");
        return 2;
    }

    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.bInheritHandle = TRUE;
    HANDLE pipe_read = nullptr;
    if (!CreatePipe(&pipe_read, &engine_input, &attributes, 0)) {
        std::fprintf(stderr, "launcher: CreatePipe() failed: %lu\n", GetLastError());
        return 2;
    }
    // The engine must not hold the write end, or it would never see the end of input.
    SetHandleInformation(engine_input, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = pipe_read;
    startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
    startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
    // Under wine, with many programs starting at once, process creation fails now and
    // then with an internal error (1359) that a moment later does not recur: the
    // launcher tries a few times before it gives up.
    PROCESS_INFORMATION process{};
    constexpr int StartAttempts = 5;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) break;
        const DWORD error = GetLastError();
        if (attempt == StartAttempts || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            std::fprintf(stderr, "launcher: CreateProcess() failed: %lu\n", error);
            return 2;
        }
        Sleep(static_cast<DWORD>(100 * attempt));
    }
    CloseHandle(pipe_read);
    CloseHandle(process.hThread);

    // The copy runs beside the wait: the engine may end (quit) while the launcher's
    // own input is still open, and the launcher must then end with it.
    HANDLE copier = CreateThread(nullptr, 0, copy_input, nullptr, 0, nullptr);
    if (copier == nullptr) {
        std::fprintf(stderr, "launcher: CreateThread() failed: %lu\n", GetLastError());
        TerminateProcess(process.hProcess, 2);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    std::fflush(stdout);
    ExitProcess(status);
}
