/*
 * Finds how many threads a run may use: the smaller of the processor count and the cap from the
 * environment, where a cap of 0 means none.
 */
#include "kivo/system/Processors.h"

#include <sched.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

namespace kivo::system {

int32_t processorsAvailable() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(CPU_COUNT(&set), 1);
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    return static_cast<int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
}

int32_t threadsCap() {
    const char* text = std::getenv(kThreadsVariable);
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be the number: "8" caps at 8, while "8x", "0" and "-2" cap nothing.
    if (*end != '\0' || value < 1) return 0;
    return static_cast<int32_t>(std::min<long>(value, INT32_MAX));
}

int32_t threadsAllowed() {
    const int32_t processors = processorsAvailable();
    const int32_t cap = threadsCap();
    return cap ? std::min(processors, cap) : processors;
}

}  // namespace kivo::system
