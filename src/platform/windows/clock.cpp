// Windows clocks. The wall clock is the system tick counter (milliseconds since
// start-up) and the processor clock is the runtime's clock(), whose unit under the
// Windows runtime is the millisecond.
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

void sleep_seconds(double seconds) {
    Sleep(static_cast<DWORD>(seconds > 0.0 ? seconds * 1000.0 + 0.5 : 0.0));
}

double now_cpu() {
    return static_cast<double>(std::clock()) * 0.001;
}

}  // namespace veskar
