// The workers of a run: how many a run may use, which answer a run gives,
// and that the host's services are only ever called on the calling thread.
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "kivo/framework/Workers.h"
#include "kivo/pool/ThreadPool.h"
#include "kivo/testing/ChildProcess.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo {
namespace {

using testing::WorkerCap;

TEST(WorkerCount, IsTheLeastOfTasksProcessorsCapAndMemory) {
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof(set), &set), 0);
    // Counts the processors this process may run on, which can be fewer than the machine has.
    const int32_t processors = CPU_COUNT(&set);
    {
        // In a block of its own, so this cap is gone before the cap of 3 is made.
        const WorkerCap cap(1);
        EXPECT_EQ(workerCount(64, 0), 1);
    }
    const WorkerCap cap(3);
    // No tasks still gives one worker: the answer does not fall below 1.
    EXPECT_EQ(workerCount(0, 0), 1);
    EXPECT_EQ(workerCount(1, 0), 1);
    EXPECT_EQ(workerCount(2, 0), std::min(2, processors));
    EXPECT_EQ(workerCount(64, 0), std::min(3, processors));
    // The first worker is granted even when memory would not hold its buffers; a second at this
    // size is refused.
    EXPECT_EQ(workerCount(64, SIZE_MAX / 2), 1) << "no memory for a second worker's buffers";
    for (const char* ignored : {"0", "-2", "two", "3x", ""}) {
        setenv(kThreadsVariable, ignored, 1);
        EXPECT_EQ(workerCount(2, 0), std::min(2, processors)) << '"' << ignored << '"';
    }
}

// The host services of the record, recording the threads they are called on.
struct ServiceLog {
    static inline std::thread::id calling;
    // Atomic because a stray call would come from another thread, perhaps several at once; reports
    // needs no lock as long as this stays 0.
    static inline std::atomic<int> foreignCalls{0};
    static inline std::vector<std::pair<int32_t, int32_t>> reports;
    static inline std::atomic<bool> abortAnswer{false};

    static void check() {
        if (std::this_thread::get_id() != calling) ++foreignCalls;
    }
    static void progress(int32_t done, int32_t total) {
        check();
        reports.emplace_back(done, total);
    }
    static uint8_t abort() {
        check();
        return abortAnswer.load();
    }
};

// Call this on the thread that will start the run, and before it: that thread becomes the one the
// services expect, and the static log is cleared of the last test.
FilterRecord loggingRecord() {
    ServiceLog::calling = std::this_thread::get_id();
    ServiceLog::foreignCalls = 0;
    ServiceLog::reports.clear();
    ServiceLog::abortAnswer = false;
    FilterRecord record{};
    record.progressProc = &ServiceLog::progress;
    record.abortProc = &ServiceLog::abort;
    return record;
}

TEST(RunWorkers, ForwardsEveryReportOnTheCallingThreadAndGivesTheLowestTasksError) {
    const FilterRecord record = loggingRecord();
    const RunHost host{&record, true, true};
    const int16_t answer = runWorkers(host, 4, 8, [](int32_t task, int32_t, const RunHost& workerHost) -> int16_t {
        // The pair holds task and step, not done and total, so the log shows which tasks ran.
        for (int32_t step = 0; step < 50; ++step) workerHost.progress(task, step);
        return task == 5 ? -5 : task == 6 ? -6 : 0;
    });
    EXPECT_EQ(ServiceLog::foreignCalls, 0);
    std::set<int32_t> reported;
    for (auto [task, step] : ServiceLog::reports) reported.insert(task);
    EXPECT_TRUE(reported.count(0) && reported.count(5));
    // The total need not be 8 × 50 = 400, as tasks after the failure may not start; whatever ran
    // must add 50 each.
    EXPECT_EQ(ServiceLog::reports.size() % 50, 0u) << "every report of every task that ran";
    // A failure keeps later tasks from starting; task 5 started before any task 6 could.
    EXPECT_EQ(answer, -5);
    EXPECT_EQ(runWorkers(host, 4, 8, [](int32_t task, int32_t, const RunHost&) -> int16_t { return task == 2 ? -2 : 0; }),
              -2);
}

TEST(RunWorkers, CancelRaisedByTheHostStopsEveryWorker) {
    const FilterRecord record = loggingRecord();
    const RunHost host{&record, true, true};
    std::atomic<int> started{0}, stopped{0};
    // The user cancels once every worker is busy, however late a loaded machine starts them.
    std::thread canceller([&] {
        while (started.load() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ServiceLog::abortAnswer = true;
    });
    // Three workers for three tasks: each task holds its worker until the abort, and the canceller
    // waits for three starts, so with fewer workers neither would go on.
    const int16_t answer = runWorkers(host, 3, 3, [&](int32_t, int32_t, const RunHost& workerHost) -> int16_t {
        ++started;
        while (!workerHost.aborted()) std::this_thread::yield();
        ++stopped;
        return kResultCancelled;
    });
    canceller.join();
    EXPECT_EQ(answer, kResultCancelled);
    EXPECT_EQ(stopped, 3);
    EXPECT_EQ(ServiceLog::foreignCalls, 0);
}

// A run whose threads cannot be started is the one-worker run on the
// calling thread: every task and every band done, the host's services
// called as before, and no error.
TEST(RunWorkers, WithoutThreadsTheCallingThreadDoesAllTheWork) {
    // Failed checks inside the child would not reach this program's test results, so the body
    // returns a code for each and the parent tests the exit status.
    const int status = testing::inChildProcess([] {
        pool::setStartCheck([] { return false; });
        // A cap well above 1, so the single worker follows from the refused threads and not from
        // the cap.
        const WorkerCap cap(8);
        const FilterRecord record = loggingRecord();
        std::vector<std::thread::id> ranOn(8);
        const int16_t answer = runWorkers(RunHost{&record, true, true}, 4, 8,
                                          [&](int32_t task, int32_t worker, const RunHost& host) -> int16_t {
                                              ranOn[task] = std::this_thread::get_id();
                                              host.progress(task, 8);
                                              return worker == 0 ? 0 : -1;
                                          });
        if (answer != 0 || ServiceLog::reports.size() != 8) return 1;
        for (std::thread::id id : ranOn)
            if (id != ServiceLog::calling) return 2;
        // Counts instead of flags, so that a row done twice is caught as well as one left out.
        std::vector<int> visits(1000);
        forEachRowBand(1000, size_t(1) << 20, [&](int32_t first, int32_t end) {
            for (int32_t row = first; row < end; ++row) ++visits[row];
        });
        for (int visited : visits)
            if (visited != 1) return 3;
        return 0;
    });
    EXPECT_EQ(status, 0) << "1: wrong answer or reports, 2: a task ran elsewhere, 3: a row not visited once";
}

// A band that fails is not lost: its exception reaches the caller, whichever
// thread ran it.
TEST(ForEachRowBand, ThrowsWhatABandThrew) {
    const WorkerCap cap(4);
    std::atomic<int> bands{0};
    EXPECT_THROW(forEachRowBand(4000, size_t(1) << 20,
                                [&](int32_t first, int32_t) {
                                    ++bands;
                                    // The band at row 0 succeeds and a later one fails. Were the
                                    // rows not split, nothing would throw.
                                    if (first > 0) throw std::bad_alloc();
                                }),
                 std::bad_alloc);
    EXPECT_GE(bands, 2);
}

TEST(RowBands, CoverTheRowsInWholeUnits) {
    // 100 rows with at least 8 a band give 12 bands, and a limit of 3 cuts that to 3. In units of
    // 11 they make nine whole units and one last row, so 10 bands. Too few rows, or none, still
    // give one band.
    const struct {
        int32_t rows, unit, minimum, limit, bands;
    } cases[] = {{100, 1, 8, 64, 12}, {100, 11, 11, 64, 10}, {5, 1, 8, 64, 1}, {0, 1, 8, 64, 1}, {100, 1, 8, 3, 3}};
    for (const auto& c : cases) {
        const RowBands bands = RowBands::split(c.rows, c.unit, c.minimum, c.limit);
        EXPECT_EQ(bands.count, c.bands) << c.rows << " / " << c.unit;
        EXPECT_EQ(bands.first(0), 0);
        EXPECT_EQ(bands.first(bands.count), c.rows);
        for (int32_t b = 0; b < bands.count; ++b) {
            EXPECT_EQ(bands.first(b) % c.unit, 0);
            // Equal starts are allowed, since with 0 rows the single band is empty.
            EXPECT_LE(bands.first(b), bands.first(b + 1));
        }
    }
}

}  // namespace
}  // namespace kivo
