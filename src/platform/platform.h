// Platform services: clocks and per-thread stopwatches, the non-blocking input test,
// work run apart in a child process, private folders, the processor count, the worker
// threads and their wake-ups, work split over short-lived threads, the one lock,
// checked allocation and the fatal-error exit.
// posix/ and windows/ each implement this header; exactly one of them is compiled into
// a program. Nothing else in the engine talks to the operating system.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace veskar {

constexpr int MaxThreads = 16;

// ---- clocks ----
double now_real();  // wall clock, seconds
double now_cpu();   // user CPU time of the whole process, seconds

struct Timer {
    double start_real;
    double start_cpu;
    double elapsed_real;
    double elapsed_cpu;
    bool running;
};

void timer_reset(Timer& timer);
void timer_start(Timer& timer);
double timer_elapsed_real(const Timer& timer);
double timer_elapsed_cpu(const Timer& timer);
double timer_cpu_usage(const Timer& timer);
// The calling thread waits about this long (at least a millisecond's tick of the system).
void sleep_seconds(double seconds);

// ---- input ----
// True when input (or the end of input) waits on standard input; never blocks. A console
// counts as ready only once a whole line has been typed.
bool input_available();
// Reads raw bytes of standard input into the buffer: at most capacity, at least one
// unless the input has ended (then 0). Waits only when input_available() is false.
// A read error is fatal.
int input_read(char* buffer, int capacity);

// ---- standard error ----
// Sends standard error nowhere until stderr_unmute: for a library that writes there what
// the engine reports otherwise (the tablebase prober, as it opens and releases its
// files). Main thread, between searches; the two calls come in pairs.
void stderr_mute();
void stderr_unmute();

// ---- work run apart ----
// Runs body(context) in a short-lived child process (POSIX: fork), so that a crash, an
// abort or a hang of a library in it cannot end the engine: for reading files whose
// content only the library can judge. The child writes nothing on the engine's output:
// what it writes on its standard output and error, and what the body sends with
// isolated_send, reaches the caller in `said`, in the order written. A child silent for
// quiet_seconds is killed. Main thread, between searches (the child holds only the
// calling thread).
struct IsolatedRun {
    bool supported = false;   // false: this platform cannot (Windows)
    bool ran = false;         // false: unsupported, or no child could be started
    bool completed = false;   // the body returned; false: a signal, a kill, another exit
    std::string said;
};
using IsolatedBody = void (*)(void* context);
IsolatedRun run_isolated(IsolatedBody body, void* context, int quiet_seconds);
void isolated_send(const std::string& text);   // in the child's body

// ---- private folders ----
// A new folder under base that only this user may enter (mode 0700 whatever the umask;
// POSIX: mkdtemp, a name nobody can predict; Windows: a random name, the folder's
// rights those of its base), never one that was there before. Empty when none could be
// made, with the reason in `problem`.
std::string private_folder_make(const std::string& base, const char* prefix, std::string& problem);
// The folder and the names in it are removed also when a signal ends the process
// (POSIX: SIGTERM, SIGINT, SIGHUP, unless ignored; the signal then ends it as before).
// An empty folder forgets the last one. Main thread.
void private_folder_remove_at_signal(const std::string& folder, const std::vector<std::string>& names);

// ---- threads ----
// Running thread count: 1 at start, set by threads_count_init to min(processors, wanted).
extern int thread_count;
// The processors this process may run on (its affinity set), at most MaxThreads.
int processor_count();
// min(processors, wanted clamped to 1..MaxThreads): the count threads_count_init sets.
// The caller reads the wanted count from wherever the user sets it.
int threads_count_wanted(int wanted);
void threads_count_init(int wanted);
// What the thread loop of each worker tells the main thread: idle once its body has
// returned (release: the body's results are visible to whoever sees the flag), exited
// once it has left the loop for good. One cache line each, so that a thread waiting on
// one worker's flag does not share a line with another worker's stores.
struct alignas(64) WorkerFlags {
    std::atomic<bool> idle;
    std::atomic<bool> exited;
};
extern WorkerFlags worker_flags[MaxThreads];   // platform/worker_flags.cpp, by thread number
// What a woken worker runs (the engine sets its search iteration before threads_create).
using WorkerBody = void (*)(int thread);
void threads_set_body(WorkerBody body);
void threads_create();   // workers 1 .. thread_count-1 come into being and wait
void threads_resume();   // wake every worker once; a wake-up is never lost
void threads_exit();     // make every worker leave and wait until each has exited
// At the end of the program: every worker is woken to leave for good and waited for,
// `milliseconds` at most in all, so that the process does not end while a worker is in
// the middle of its own exit (the Windows program under wine crashed then, now and
// then). A worker still searching leaves once its search has stopped. exit_request
// stays set.
void threads_leave(int milliseconds);
extern std::atomic<bool> exit_request;
// Runs body(part, parts) for every part 0 .. parts-1 at once (parts clamped to
// 1..MaxThreads): part 0 on the calling thread, each other on a short-lived thread of
// its own with a small stack (a part whose thread cannot be started runs on the caller
// instead). Returns
// once every part has finished, their writes then visible to the caller. For work
// between searches that splits into independent pieces, such as filling a large table;
// the workers above play no part in it.
using PartBody = void (*)(int part, int parts);
void run_in_parts(PartBody body, int parts);

// ---- the report lock ----
void report_lock_init();
void report_lock_take();
void report_lock_release();

// ---- memory and errors ----
void* my_malloc(std::size_t size);
// The same for a large table read at random (the transposition table): on Linux it is
// aligned to 2 MB and the kernel is asked to back it with huge pages, which spares the
// processor most address-translation misses. Freed with my_free.
void* my_malloc_table(std::size_t size);
void my_free(void* pointer);
char* my_strdup(const char* text);
[[noreturn]] void my_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));

#ifdef VESKAR_FUZZ
// The fuzz build keeps the process alive across inputs: a fatal exit hands its message,
// and the command loop's exits ("quit", end of input) their status, to the fuzz target,
// which judges them and unwinds back to its entry by throwing. The normal build never
// sees these.
[[noreturn]] void fuzz_fatal(const char* message);
[[noreturn]] void fuzz_exit(int status);
#endif

}  // namespace veskar
