// Caps the workers of every run made while it lives, through the variable
// every run reads (so that it reaches the modules' own copies of the
// framework too), and restores the variable after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "kivo/framework/Workers.h"

namespace kivo::testing {

class WorkerCap {
public:
    explicit WorkerCap(int workers) {
        if (const char* before = std::getenv(kThreadsVariable)) before_ = before;
        setenv(kThreadsVariable, std::to_string(workers).c_str(), 1);
    }
    ~WorkerCap() {
        if (before_)
            setenv(kThreadsVariable, before_->c_str(), 1);
        else
            unsetenv(kThreadsVariable);
    }
    WorkerCap(const WorkerCap&) = delete;
    WorkerCap& operator=(const WorkerCap&) = delete;

private:
    std::optional<std::string> before_;
};

}  // namespace kivo::testing
