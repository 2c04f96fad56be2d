// The per-thread stopwatch and the running-thread-count rule, the same on every
// platform: they are built on the platform's two clocks and its processor count.
#include <algorithm>

#include "platform/platform.h"

namespace veskar {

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
    return std::max(elapsed, 0.0);
}

double timer_elapsed_cpu(const Timer& timer) {
    double elapsed = timer.elapsed_cpu;
    if (timer.running) elapsed = (elapsed - timer.start_cpu) + now_cpu();
    return std::max(elapsed, 0.0);
}

double timer_cpu_usage(const Timer& timer) {
    const double real = timer_elapsed_real(timer);
    const double cpu = timer_elapsed_cpu(timer);
    if (cpu <= 0.0 || real <= 0.0) return 0.0;
    return std::min(cpu / real, 1.0);
}

int threads_count_wanted(int wanted) {
    // The thread tables have MaxThreads slots: an out-of-range count is clamped here.
    return std::min(processor_count(), std::clamp(wanted, 1, MaxThreads));
}

void threads_count_init(int wanted) { thread_count = threads_count_wanted(wanted); }

}  // namespace veskar
