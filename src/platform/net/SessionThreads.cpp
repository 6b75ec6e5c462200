#include "platform/net/SessionThreads.h"

#include <condition_variable>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

namespace tarvello::platform {

namespace {

struct Worker {
    std::thread thread;
    bool ended = false;
};

// Never destroyed: a thread still busy after the exit's grace period may touch it later.
struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::list<Worker> workers;

    // Under `mutex`. An ended thread no longer needs the lock, so it can be joined holding it.
    void joinEnded() {
        for (auto worker = workers.begin(); worker != workers.end();) {
            if (worker->ended) {
                worker->thread.join();
                worker = workers.erase(worker);
            } else {
                ++worker;
            }
        }
    }
};

Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

void joinAtExit() {
    SessionThreads::joinAll(SessionThreads::exitGracePeriod);
}

} // namespace

void SessionThreads::start(std::function<void()> body) {
    static std::once_flag exitHook;
    std::call_once(exitHook, [] { std::atexit(&joinAtExit); });
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    state.joinEnded();
    auto worker = state.workers.emplace(state.workers.end());
    try {
        worker->thread = std::thread([&state, worker, body = std::move(body)]() mutable {
            body();
            // What the body held (its session, say) goes before the thread counts as ended.
            body = nullptr;
            {
                std::lock_guard ending(state.mutex);
                worker->ended = true;
            }
            state.ended.notify_all();
        });
    } catch (...) {
        state.workers.erase(worker);
        throw;
    }
}

bool SessionThreads::joinAll(std::chrono::milliseconds limit) {
    auto& state = registry();
    std::unique_lock lock(state.mutex);
    bool allEnded = state.ended.wait_for(lock, limit, [&state] {
        for (const auto& worker : state.workers) {
            if (!worker.ended) {
                return false;
            }
        }
        return true;
    });
    state.joinEnded();
    return allEnded;
}

std::size_t SessionThreads::runningCount() {
    auto& state = registry();
    std::lock_guard lock(state.mutex);
    std::size_t count = 0;
    for (const auto& worker : state.workers) {
        count += worker.ended ? 0 : 1;
    }
    return count;
}

} // namespace tarvello::platform
