// The process's one pool of threads. Every pass of every part of the tree
// (the filter, each module, the host) borrows its helpers here instead of
// creating threads: a thread is started once, when no idle one is left, and
// waits for its next job after each: for 100 microseconds it polls (the next
// pass often follows at once), then it sleeps until it is handed one, so a
// process with nothing to do uses no processor time. A caller joining its
// crew waits the same way. The pool is a shared library of its own
// so that the filter and the modules, each linking the framework statically,
// find the same threads; it is never unloaded while its threads live.
//
// Borrowing never blocks: a caller asking for more threads than are idle gets
// those and the ones that can still be started, possibly none, and does the
// rest of the work itself. Nested borrowing is therefore safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

#define KIVO_POOL_API __attribute__((visibility("default")))

namespace kivo::pool {

// The work a band must hold to pay for handing it to another thread (waking
// a thread and meeting it again costs some microseconds): bytes read or
// written, or the like for work of another kind.
inline constexpr size_t kBandBytes = size_t(256) << 10;

struct CrewState;

// Up to `wanted` of the pool's threads, each running body(slot) at most once
// for slot 0 … lent() − 1, concurrently with the caller. join() closes the
// crew: a thread not yet come to it does not run its body any more (the work
// is the caller's to hand out, and a late thread finds none left), and the
// bodies begun are waited for; the first exception one threw is thrown from
// join() then.
class KIVO_POOL_API Crew {
public:
    Crew(int32_t wanted, std::function<void(int32_t slot)> body);
    ~Crew();
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    int32_t lent() const { return lent_; }
    void join();

private:
    CrewState* state_;
    int32_t lent_ = 0;
};

// job(i) for i = 0 … jobs − 1 on the calling thread and up to threads − 1
// borrowed ones, each taking the next job not yet started. The first
// exception a job throws keeps further jobs from starting and is thrown
// here once every started job has ended.
KIVO_POOL_API void shareJobs(int32_t jobs, int32_t threads, const std::function<void(int32_t job)>& job);

// How many threads work of `bytes` may use: one for each kBandBytes, at
// least 1, at most limit.
KIVO_POOL_API int32_t threadsFor(size_t bytes, int32_t limit);

// visit(first, end) for even bands that together cover rows 0 … rows − 1,
// rowBytes being what one row's work reads and writes: one band for each
// thread the bytes pay for, at most threads, shared as shareJobs shares.
KIVO_POOL_API void shareRows(int32_t rows, size_t rowBytes, int32_t threads,
                             const std::function<void(int32_t first, int32_t end)>& visit);

// For tests: start, when set, is asked before each new thread is started and
// answering false makes the start fail as the system's would (for lack of
// memory or of processes).
using StartCheck = bool (*)();
KIVO_POOL_API void setStartCheck(StartCheck start);

}  // namespace kivo::pool
