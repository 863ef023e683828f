// Temporary names that carry their writer's process, "PID-XXXXXX" after a
// prefix, so that what a killed writer left can be told from what a running
// one still uses.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace kivo::system {

// The writer's process of a name's rest after its prefix; 0 when it has no such form.
inline pid_t writerOf(const std::string& rest) {
    size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6) return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

inline bool isRunning(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

// Whether a name of the folder is a leftover of a writer that is gone.
inline bool isStale(const std::string& name, const std::string& prefix) {
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    const pid_t writer = writerOf(name.substr(prefix.size()));
    return writer > 0 && writer != getpid() && !isRunning(writer);
}

}  // namespace kivo::system
