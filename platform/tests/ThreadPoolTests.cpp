// The process's pool of threads: work handed out reaches every job once,
// nested borrowing completes, a joined crew runs no body any more, and
// threads with nothing to do sleep.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kivo/pool/ThreadPool.h"

namespace kivo::pool {
namespace {

// Jobs that borrow threads themselves while every thread of the pool may be
// busy: each job of each level runs once.
TEST(ThreadPool, NestedJobsRunOnceEach) {
    std::vector<std::atomic<int>> visits(64 * 64);
    shareJobs(64, 8, [&](int32_t outer) {
        shareJobs(64, 8, [&](int32_t inner) { ++visits[static_cast<size_t>(outer * 64 + inner)]; });
    });
    for (const std::atomic<int>& visited : visits) ASSERT_EQ(visited.load(), 1);
}

// Once join() has returned no body runs, not even that of a thread lent to
// the crew that came to it late.
TEST(ThreadPool, AJoinedCrewRunsNoBody) {
    std::atomic<bool> joined{false};
    std::atomic<int> inside{0}, late{0};
    for (int round = 0; round < 200; ++round) {
        joined = false;
        Crew crew(8, [&](int32_t) {
            ++inside;
            if (joined.load()) ++late;
            --inside;
        });
        crew.join();
        joined = true;
        EXPECT_EQ(inside.load(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(late.load(), 0);
}

// The states of the process's threads other than the calling one ('R'
// running, 'S' sleeping, …), from /proc.
std::vector<char> otherThreadStates() {
    std::vector<char> states;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return states;
    const std::string self = std::to_string(gettid());
    while (const dirent* entry = readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self) continue;
        std::ifstream stat("/proc/self/task/" + tid + "/stat");
        std::string line;
        std::getline(stat, line);
        if (const size_t close = line.rfind(')'); close != std::string::npos && close + 2 < line.size())
            states.push_back(line[close + 2]);
    }
    closedir(tasks);
    return states;
}

// After its work the pool's threads poll a little, then sleep: a process
// with nothing to do uses no processor time.
TEST(ThreadPool, IdleThreadsSleep) {
    for (int pass = 0; pass < 20; ++pass) shareJobs(64, 8, [](int32_t) {});
    std::vector<char> states;
    // A thread of a loaded machine may run late to notice that it polled long enough.
    for (int wait = 0; wait < 500; ++wait) {
        states = otherThreadStates();
        if (std::count(states.begin(), states.end(), 'R') == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(states.size(), 1u);
    EXPECT_EQ(std::count(states.begin(), states.end(), 'R'), 0) << "a thread still running";
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double busy = static_cast<double>(after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_LT(busy, 0.03) << "processor seconds used in 0.3 s of idleness";
}

}  // namespace
}  // namespace kivo::pool
