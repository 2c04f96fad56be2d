// Windows clocks and the per-thread stopwatch. The wall clock is the system tick
// counter (milliseconds since start-up) and the processor clock is the runtime's
// clock(), whose unit under the Windows runtime is the millisecond.
#include <windows.h>

#include <ctime>

#include "platform/platform.h"

namespace veskar {

static_assert(CLOCKS_PER_SEC == 1000, "the Windows runtime counts clock() in milliseconds");

// The 64-bit count: the 32-bit one wraps after 49.7 days of uptime, and a search
// running across the wrap would see its elapsed time turn negative (read as 0) and
// never run out of time. Until the wrap both counts are the same.
double now_real() {
    const ULONGLONG ticks = GetTickCount64();
    return static_cast<double>(ticks) * 0.001;
}

double now_cpu() {
    return static_cast<double>(std::clock()) * 0.001;
}

void timer_reset(Timer& timer) {
    timer.start_real = 0.0;
    timer.start_cpu = 0.0;
    timer.elapsed_real = 0.0;
    timer.elapsed_cpu = 0.0;
    timer.running = false;
}

void timer_start(Timer& timer) {
    timer.running = true;
    timer.start_real = now_real();
    timer.start_cpu = now_cpu();
}

double timer_elapsed_real(const Timer& timer) {
    double elapsed = timer.elapsed_real;
    if (timer.running) elapsed = (elapsed - timer.start_real) + now_real();
    return elapsed > 0.0 ? elapsed : 0.0;
}

double timer_elapsed_cpu(const Timer& timer) {
    double elapsed = timer.elapsed_cpu;
    if (timer.running) elapsed = (elapsed - timer.start_cpu) + now_cpu();
    return elapsed > 0.0 ? elapsed : 0.0;
}

double timer_cpu_usage(const Timer& timer) {
    const double real = timer_elapsed_real(timer);
    const double cpu = timer_elapsed_cpu(timer);
    if (cpu <= 0.0 || real <= 0.0) return 0.0;
    const double usage = cpu / real;
    return usage < 1.0 ? usage : 1.0;
}

}  // namespace veskar
