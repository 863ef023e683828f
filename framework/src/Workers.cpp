#include "kivo/framework/Workers.h"


#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "kivo/pool/ThreadPool.h"
#include "kivo/system/PhysicalMemory.h"
#include "kivo/system/Processors.h"

namespace kivo {

namespace detail {

// What the calling thread and the workers of one run share.
struct WorkerMeeting {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<std::pair<int32_t, int32_t>> reports;  // progress not yet passed on, oldest first
    std::atomic<int32_t> working{0};                  // workers between taking tasks and ending
    std::atomic<bool> cancel{false};
    std::atomic<bool> stop{false};  // a task failed: start no more
    std::atomic<int32_t> nextTask{0};
    int32_t tasks = 0;
    std::vector<int16_t> answers;  // per task

    // Whether no task will start any more and every one started has ended.
    // A worker counts itself working before it takes a task, so one seen
    // idle here has none.
    bool finished() const {
        return (nextTask.load() >= tasks || stop.load() || cancel.load()) && working.load() == 0;
    }
};

}  // namespace detail

namespace {

// Further workers whose buffers take no more than this together are not
// weighed against the free memory: asking the system costs more than a
// short pass.
constexpr size_t kUnweighedBytes = size_t(16) << 20;

// How often the calling thread passes progress on and polls the abort test.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

int16_t runGuarded(const WorkerTask& task, int32_t index, int32_t worker, const RunHost& host) {
    try {
        return task(index, worker, host);
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    }
}

void work(detail::WorkerMeeting& meeting, const WorkerTask& task, int32_t worker, const RunHost& host) {
    meeting.working.fetch_add(1);
    for (;;) {
        if (meeting.stop.load() || meeting.cancel.load()) break;
        const int32_t index = meeting.nextTask.fetch_add(1);
        if (index >= meeting.tasks) break;
        const int16_t answer = runGuarded(task, index, worker, host);
        meeting.answers[static_cast<size_t>(index)] = answer;
        if (answer != 0) meeting.stop.store(true);
    }
    if (meeting.working.fetch_sub(1) == 1) {
        std::lock_guard<std::mutex> lock(meeting.mutex);
        meeting.ended.notify_one();
    }
}

// The calling thread's part when it does not work itself: passes the
// workers' progress on and polls the abort test until the work has ended,
// then once more.
void tend(detail::WorkerMeeting& meeting, const RunHost& host) {
    std::vector<std::pair<int32_t, int32_t>> batch;
    std::unique_lock<std::mutex> lock(meeting.mutex);
    for (;;) {
        const bool ended = meeting.ended.wait_for(lock, kPollInterval, [&] { return meeting.finished(); });
        batch.swap(meeting.reports);
        lock.unlock();
        for (auto [done, total] : batch) host.progress(done, total);
        batch.clear();
        if (!meeting.cancel.load() && host.aborted()) meeting.cancel.store(true);
        lock.lock();
        if (ended && meeting.reports.empty()) return;
    }
}

}  // namespace

void RunHost::progress(int32_t done, int32_t total) const {
    if (!reportsProgress()) return;
    if (!meeting) {
        record->progressProc(done, total);
        return;
    }
    std::lock_guard<std::mutex> lock(meeting->mutex);
    meeting->reports.emplace_back(done, total);
}

bool RunHost::reportsProgress() const { return showProgress && record && record->progressProc; }

bool RunHost::needsCallingThread() const { return reportsProgress() || (abortable && record && record->abortProc); }

bool RunHost::aborted() const {
    if (!abortable) return false;
    if (meeting) return meeting->cancel.load();
    return record && record->abortProc && record->abortProc();
}

int32_t workerCount(int32_t tasks, size_t bytesPerWorker) {
    if (tasks <= 1) return 1;
    int32_t workers = std::min(tasks, system::threadsAllowed());
    if (workers > 1 && bytesPerWorker > kUnweighedBytes / static_cast<size_t>(workers - 1)) {
        const uint64_t holds = system::physicalMemory().available / bytesPerWorker;
        workers = static_cast<int32_t>(std::min<uint64_t>(static_cast<uint64_t>(workers), std::max<uint64_t>(holds, 1)));
    }
    return workers;
}

int16_t runWorkers(const RunHost& host, int32_t workers, int32_t tasks, const WorkerTask& task) {
    if (tasks <= 0) return 0;
    workers = std::clamp(workers, 1, tasks);
    auto sequential = [&]() -> int16_t {
        for (int32_t index = 0; index < tasks; ++index)
            if (int16_t answer = runGuarded(task, index, 0, host)) return answer;
        return 0;
    };
    if (workers == 1) return sequential();
    detail::WorkerMeeting meeting;
    meeting.tasks = tasks;
    meeting.answers.assign(static_cast<size_t>(tasks), 0);
    RunHost workerHost = host;
    workerHost.meeting = &meeting;
    // The calling thread is worker 0 unless it has the host's services to tend.
    const bool callerWorks = !host.needsCallingThread();
    const int32_t helpers = callerWorks ? workers - 1 : workers;
    pool::Crew crew(helpers, [&](int32_t slot) { work(meeting, task, callerWorks ? slot + 1 : slot, workerHost); });
    if (crew.lent() == 0 && !callerWorks) return sequential();  // no thread could be started
    if (callerWorks)
        work(meeting, task, 0, workerHost);
    else
        tend(meeting, host);
    crew.join();
    if (meeting.cancel.load()) return kResultCancelled;
    for (int16_t answer : meeting.answers)
        if (answer != 0) return answer;
    return 0;
}

RowBands RowBands::split(int32_t rows, int32_t unit, int32_t minimumRows, int32_t limit) {
    RowBands bands;
    bands.rows = std::max(rows, 0);
    bands.unit = std::max(unit, 1);
    const int32_t units = (bands.rows + bands.unit - 1) / bands.unit;
    const int32_t unitsPerBand = std::max((std::max(minimumRows, 1) + bands.unit - 1) / bands.unit, 1);
    bands.count = std::clamp(units / unitsPerBand, 1, std::max(limit, 1));
    return bands;
}

int32_t RowBands::first(int32_t band) const {
    const int64_t units = (rows + unit - 1) / unit;
    return static_cast<int32_t>(std::min<int64_t>(rows, units * band / count * unit));
}

RowBands bandsFor(int32_t rows, int32_t unit, int32_t minimumRows, size_t rowWork, size_t bytesPerWorker) {
    const RowBands possible = RowBands::split(rows, unit, minimumRows, INT32_MAX);
    const size_t work = static_cast<size_t>(std::max(rows, 0)) * rowWork;
    const int32_t paying = std::min(possible.count, pool::threadsFor(work, INT32_MAX));
    return RowBands::split(rows, unit, minimumRows, workerCount(paying, bytesPerWorker));
}

void forEachRowBand(int32_t rows, size_t rowBytes,
                    const std::function<void(int32_t first, int32_t end)>& visit) {
    pool::shareRows(rows, rowBytes, workerCount(rows / kMinimumBandRows, 0), visit);
}

}  // namespace kivo
