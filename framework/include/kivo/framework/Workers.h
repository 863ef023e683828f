// Workers for the independent parts of one run: the planes of a sieve, the
// row bands of a pass.
//
// The host's services are made for the thread it called the filter on, and
// only that thread uses them. It obtains every worker's buffers before the
// workers start and releases them after they end; while it waits it polls
// the host's abort test, raising a cancel flag that the workers read, and
// hands the progress they report on to the host. One worker is the
// sequential run, on the calling thread itself; every worker count gives
// the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/system/Processors.h"

namespace kivo {

namespace detail {
struct WorkerMeeting;
}

// A run's way to the host's progress report and abort test. On the calling
// thread it calls them; on a worker (meeting set) a report waits for the
// calling thread to pass it on, and the abort test reads the cancel flag.
struct RunHost {
    const FilterRecord* record = nullptr;
    bool showProgress = false;
    bool abortable = false;
    detail::WorkerMeeting* meeting = nullptr;

    void progress(int32_t done, int32_t total) const;
    bool aborted() const;
    // Whether progress() reaches the host.
    bool reportsProgress() const;
    // Whether there is a progress report or an abort test to call.
    bool needsCallingThread() const;
};

using system::kThreadsVariable;

// The workers a run of `tasks` independent parts may use: the smallest of
// tasks, the processors the process may run on, the cap of KIVO_THREADS,
// and the workers whose buffers of bytesPerWorker the free physical memory
// holds (the first worker's buffers are the sequential run's own, which the
// memory check has counted; the others' are weighed only when they exceed
// 16 MB together). At least 1.
int32_t workerCount(int32_t tasks, size_t bytesPerWorker);

// One part of a run, on worker `worker` (0 … workers − 1, so that it uses
// that worker's buffers), reporting through host. Answers 0 or an error.
using WorkerTask = std::function<int16_t(int32_t task, int32_t worker, const RunHost& host)>;

// Runs tasks 0 … tasks − 1 on `workers` workers, threads borrowed from the
// process's pool. One worker runs them on the calling thread in order, with
// host itself, until one answers non-zero; so does a run for which no thread
// could be started. More workers each take the next task not yet started,
// and a non-zero answer keeps further tasks from starting; the calling
// thread meanwhile forwards every progress report and, when host is
// abortable, polls the abort test, once more after the workers have ended
// (with neither to tend, it is worker 0 itself). Answers 0, −128 when the
// abort test answered true, else the non-zero answer of the lowest task that
// gave one (−108 for std::bad_alloc).
int16_t runWorkers(const RunHost& host, int32_t workers, int32_t tasks, const WorkerTask& task);

// Rows 0 … rows − 1 split into count bands of whole multiples of unit rows
// (the last band takes what remains), as even as that allows.
struct RowBands {
    int32_t rows = 0;
    int32_t unit = 1;
    int32_t count = 1;

    // Bands of at least minimumRows rows (rounded up to unit), at most limit.
    static RowBands split(int32_t rows, int32_t unit, int32_t minimumRows, int32_t limit);
    // Band b covers rows first(b) … first(b + 1) − 1.
    int32_t first(int32_t band) const;
};

// The fewest rows a band of a pass takes.
inline constexpr int32_t kMinimumBandRows = 8;

// The bands of a pass over rows whose work is rowWork each (bytes read and
// written, or as much work of another kind): no more than the work pays for
// (pool::kBandBytes a band), than workerCount allows for workers holding
// bytesPerWorker each, nor than bands of minimumRows rows.
RowBands bandsFor(int32_t rows, int32_t unit, int32_t minimumRows, size_t rowWork, size_t bytesPerWorker);

// visit(first, end) for row bands that together cover rows 0 … rows − 1,
// on as many workers as workerCount allows and the work pays for, rowBytes
// being what one row's work reads and writes (no buffers, no host services).
// An exception from visit is thrown here once every band started has ended.
void forEachRowBand(int32_t rows, size_t rowBytes, const std::function<void(int32_t first, int32_t end)>& visit);

}  // namespace kivo
