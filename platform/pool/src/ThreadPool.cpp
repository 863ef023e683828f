#include "kivo/pool/ThreadPool.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace kivo::pool {

// What a crew's threads and the thread that joins them share. The gate
// counts the threads inside the body and, once the crew is joined, is
// closed: a thread that comes to the crew later (a sleeping one can take
// milliseconds to wake) leaves without running the body, so the join waits
// only for work that has begun. The state lives until the last of its holders
// (the crew and each thread lent to it) lets go.
struct CrewState {
    static constexpr uint32_t kClosed = uint32_t(1) << 31;

    std::function<void(int32_t)> body;
    std::atomic<uint32_t> gate{0};
    std::atomic<int32_t> holders{1};
    std::mutex failureMutex;
    std::exception_ptr failure;

    bool enter() {
        uint32_t seen = gate.load();
        do {
            if (seen & kClosed) return false;
        } while (!gate.compare_exchange_weak(seen, seen + 1));
        return true;
    }
    void leave() {
        if (gate.fetch_sub(1) - 1 == kClosed) gate.notify_all();
    }
};

namespace {

// The most threads the pool holds; a crew asked for more gets fewer.
constexpr int32_t kMostThreads = 256;

std::atomic<StartCheck> startCheck{nullptr};

void letGo(CrewState* crew) {
    if (crew->holders.fetch_sub(1) == 1) delete crew;
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// How long a thread polls for what it waits for before it sleeps: a pass
// that follows at once finds the threads awake, and threads that wait
// longer leave the processors to the rest of the machine (polling threads
// compete with the work itself where the machine is busy).
constexpr auto kPollTime = std::chrono::microseconds(100);

// Until word holds a value for which done(value) is true: polled for up to
// kPollTime, then slept on.
template <class Word, class Done>
void waitUntil(const std::atomic<Word>& word, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + kPollTime;
    Word seen = word.load();
    for (int32_t polls = 1; !done(seen); seen = word.load(), ++polls) {
        if (polls % 64 == 0 && std::chrono::steady_clock::now() >= deadline) {
            for (; !done(seen); seen = word.load()) word.wait(seen);
            return;
        }
        pause();
    }
}

// One thread of the pool; its state is also the word it sleeps on.
struct Helper {
    enum : uint32_t { idle, claimed, assigned };
    std::atomic<uint32_t> state{claimed};
    CrewState* crew = nullptr;  // written while claimed, read once assigned
    int32_t slot = 0;
};

class Pool {
public:
    int32_t lend(CrewState& crew, int32_t wanted) {
        int32_t lent = 0;
        // The first threads are taken first, so that the pool's later ones
        // sleep when the work does not need them.
        const int32_t known = started_.load();
        for (int32_t i = 0; i < known && lent < wanted; ++i) {
            uint32_t expected = Helper::idle;
            if (helpers_[static_cast<size_t>(i)]->state.compare_exchange_strong(expected, Helper::claimed))
                assign(*helpers_[static_cast<size_t>(i)], crew, lent++);
        }
        while (lent < wanted) {
            Helper* helper = start();
            if (!helper) break;
            assign(*helper, crew, lent++);
        }
        return lent;
    }

    // Called in the child of a fork, which has none of the parent's threads.
    void forgetThreads() {
        new (&startMutex_) std::mutex;
        started_.store(0);
    }
    std::mutex& startMutex() { return startMutex_; }

private:
    static void assign(Helper& helper, CrewState& crew, int32_t slot) {
        crew.holders.fetch_add(1);
        helper.crew = &crew;
        helper.slot = slot;
        helper.state.store(Helper::assigned);
        helper.state.notify_one();
    }

    // A new thread, claimed; null when none can be started.
    Helper* start() {
        std::lock_guard<std::mutex> lock(startMutex_);
        const int32_t started = started_.load();
        if (started >= kMostThreads) return nullptr;
        if (const StartCheck check = startCheck.load(); check && !check()) return nullptr;
        try {
            auto* helper = new Helper;  // lives as long as its thread, the process
            try {
                std::thread(&Pool::serve, helper).detach();
            } catch (...) {
                delete helper;
                throw;
            }
            helpers_[static_cast<size_t>(started)] = helper;
            started_.store(started + 1);
            return helper;
        } catch (const std::exception&) {  // no thread, or no memory for one
            return nullptr;
        }
    }

    static void serve(Helper* helper) {
        for (;;) {
            waitUntil(helper->state, [](uint32_t state) { return state == Helper::assigned; });
            CrewState* crew = helper->crew;
            const int32_t slot = helper->slot;
            if (!crew->enter()) {
                helper->state.store(Helper::idle);
            } else {
                try {
                    crew->body(slot);
                } catch (...) {
                    std::lock_guard<std::mutex> lock(crew->failureMutex);
                    if (!crew->failure) crew->failure = std::current_exception();
                }
                // Idle again before the crew hears of it, so that the next pass finds this thread.
                helper->state.store(Helper::idle);
                crew->leave();
            }
            letGo(crew);
        }
    }

    std::mutex startMutex_;
    std::array<Helper*, kMostThreads> helpers_{};  // the first started_ are set, and stay
    std::atomic<int32_t> started_{0};
};

Pool* thePool = nullptr;

Pool& pool() {
    static std::once_flag once;
    std::call_once(once, [] {
        thePool = new Pool;  // never destroyed: its threads wait in it until the process ends
        pthread_atfork([] { thePool->startMutex().lock(); }, [] { thePool->startMutex().unlock(); },
                       [] { thePool->forgetThreads(); });
    });
    return *thePool;
}

}  // namespace

Crew::Crew(int32_t wanted, std::function<void(int32_t slot)> body) : state_(new CrewState) {
    state_->body = std::move(body);
    if (wanted > 0) lent_ = pool().lend(*state_, wanted);
}

Crew::~Crew() {
    try {
        join();
    } catch (...) {
        // Thrown from join() to whoever joined; an unjoined crew's failure goes with it.
    }
    // The body goes here, on the caller's side: its code may be unloaded
    // once the crew is gone, before a late thread lets go of the state.
    state_->body = nullptr;
    letGo(state_);
}

void Crew::join() {
    state_->gate.fetch_or(CrewState::kClosed);
    waitUntil(state_->gate, [](uint32_t gate) { return gate == CrewState::kClosed; });
    std::lock_guard<std::mutex> lock(state_->failureMutex);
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
