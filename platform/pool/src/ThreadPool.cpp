#include "kivo/pool/ThreadPool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace kivo::pool {

// What a crew's threads and the thread that waits for them share.
struct CrewState {
    std::function<void(int32_t)> body;
    std::mutex mutex;
    std::condition_variable ended;
    int32_t running = 0;
    std::exception_ptr failure;
};

namespace {

// The most threads the pool holds; a crew asked for more gets fewer.
constexpr int32_t kMostThreads = 256;

std::atomic<StartCheck> startCheck{nullptr};

// One thread of the pool: idle while crew is null.
struct Helper {
    std::condition_variable wake;
    CrewState* crew = nullptr;
    int32_t slot = 0;
};

class Pool {
public:
    int32_t lend(CrewState& crew, int32_t wanted) {
        std::lock_guard<std::mutex> lock(mutex_);
        int32_t lent = 0;
        for (; lent < wanted; ++lent) {
            Helper* helper = idleHelper();
            if (!helper) break;
            helper->crew = &crew;
            helper->slot = lent;
            helper->wake.notify_one();
        }
        return lent;
    }

    // Called in the child of a fork, which has none of the parent's threads.
    void forgetThreads() {
        new (&mutex_) std::mutex;
        idle_.clear();
        started_ = 0;
    }
    std::mutex& mutex() { return mutex_; }

private:
    // An idle thread, or a new one when none is idle; null when none can be started.
    Helper* idleHelper() {
        if (!idle_.empty()) {
            Helper* helper = idle_.back();
            idle_.pop_back();
            return helper;
        }
        if (started_ >= kMostThreads) return nullptr;
        if (const StartCheck check = startCheck.load(); check && !check()) return nullptr;
        try {
            idle_.reserve(static_cast<size_t>(started_) + 1);  // room to come back to
            auto* helper = new Helper;  // lives as long as its thread, the process
            try {
                std::thread(&Pool::serve, this, helper).detach();
            } catch (...) {
                delete helper;
                throw;
            }
            ++started_;
            return helper;
        } catch (const std::exception&) {  // no thread, or no memory for one
            return nullptr;
        }
    }

    void serve(Helper* helper) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            helper->wake.wait(lock, [helper] { return helper->crew != nullptr; });
            CrewState* crew = helper->crew;
            const int32_t slot = helper->slot;
            lock.unlock();
            std::exception_ptr failure;
            try {
                crew->body(slot);
            } catch (...) {
                failure = std::current_exception();
            }
            // Idle again before the crew hears of it, so that the next pass finds this thread.
            lock.lock();
            helper->crew = nullptr;
            idle_.push_back(helper);
            lock.unlock();
            {
                std::lock_guard<std::mutex> crewLock(crew->mutex);
                if (failure && !crew->failure) crew->failure = failure;
                if (--crew->running == 0) crew->ended.notify_all();
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::vector<Helper*> idle_;
    int32_t started_ = 0;
};

Pool* thePool = nullptr;

Pool& pool() {
    static std::once_flag once;
    std::call_once(once, [] {
        thePool = new Pool;  // never destroyed: its threads wait in it until the process ends
        pthread_atfork([] { thePool->mutex().lock(); }, [] { thePool->mutex().unlock(); },
                       [] { thePool->forgetThreads(); });
    });
    return *thePool;
}

}  // namespace

Crew::Crew(int32_t wanted, std::function<void(int32_t slot)> body) : state_(new CrewState) {
    state_->body = std::move(body);
    if (wanted <= 0) return;
    state_->running = wanted;
    lent_ = pool().lend(*state_, wanted);
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->running -= wanted - lent_;
}

Crew::~Crew() {
    try {
        join();
    } catch (...) {
        // Thrown from join() to whoever joined; an unjoined crew's failure goes with it.
    }
    delete state_;
}

void Crew::join() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->running == 0; });
    if (std::exception_ptr failure = std::exchange(state_->failure, nullptr)) std::rethrow_exception(failure);
}

void shareJobs(int32_t jobs, int32_t threads, const std::function<void(int32_t job)>& job) {
    if (jobs <= 0) return;
    threads = std::clamp(threads, 1, jobs);
    if (threads == 1) {
        for (int32_t i = 0; i < jobs; ++i) job(i);
        return;
    }
    std::atomic<int32_t> next{0};
    auto drain = [&](int32_t) {
        for (int32_t i; (i = next.fetch_add(1)) < jobs;) {
            try {
                job(i);
            } catch (...) {
                next.store(jobs);
                throw;
            }
        }
    };
    Crew crew(threads - 1, drain);
    try {
        drain(0);
    } catch (...) {
        try {
            crew.join();
        } catch (...) {
            // The caller's own failure is the one thrown.
        }
        throw;
    }
    crew.join();
}

int32_t threadsFor(size_t bytes, int32_t limit) {
    return static_cast<int32_t>(std::clamp<size_t>(bytes / kBandBytes, 1, static_cast<size_t>(std::max(limit, 1))));
}

void shareRows(int32_t rows, size_t rowBytes, int32_t threads,
               const std::function<void(int32_t first, int32_t end)>& visit) {
    if (rows <= 0) return;
    const int32_t bands = std::min(threadsFor(static_cast<size_t>(rows) * rowBytes, threads), rows);
    auto first = [&](int32_t band) { return static_cast<int32_t>(static_cast<int64_t>(rows) * band / bands); };
    shareJobs(bands, bands, [&](int32_t band) { visit(first(band), first(band + 1)); });
}

void setStartCheck(StartCheck start) { startCheck.store(start); }

}  // namespace kivo::pool
