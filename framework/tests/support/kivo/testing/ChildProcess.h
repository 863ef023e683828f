// Runs a test's body in a child process of its own, for what must not leak
// into the rest of the test program (a pool that can start no thread). The
// child of a fork starts with none of the pool's threads.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace kivo::testing {

// body's answer as the child's exit status, or −1 when the child did not
// end by itself (a crash, a signal).
inline int inChildProcess(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        int answer = 125;
        try {
            answer = body();
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "child: %s\n", failure.what());
        }
        std::fflush(nullptr);
        _exit(answer);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace kivo::testing
