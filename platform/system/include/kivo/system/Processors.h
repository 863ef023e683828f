// How many threads a run may use: the processors the process may run on,
// capped by KIVO_THREADS.
#pragma once

#include <cstdint>

namespace kivo::system {

// Caps the workers of every run: a whole number of at least 1 (1 runs
// sequentially); any other value caps nothing.
inline constexpr const char* kThreadsVariable = "KIVO_THREADS";

// The processors the process may run on (its CPU affinity), at least 1.
int32_t processorsAvailable();

// KIVO_THREADS as a cap, or 0 when it sets none.
int32_t threadsCap();

// The processors available, capped by KIVO_THREADS.
int32_t threadsAllowed();

}  // namespace kivo::system
