#include "performance/sampling/linux/PerformanceBluetoothProfilerProcessRunner.h"

#include "platform/linux/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>

namespace tarvello {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration seconds(double value) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

// Shared by the runner and the child's handlers on the watch thread.
struct State {
    explicit State(std::size_t limit) : maximumStandardOutputBytes(limit) {
        standardOutput.reserve(std::min<std::size_t>(limit, 65536));
    }

    void changed() { didChange.notify_all(); }

    // Waits until `done` holds or the time passes; the lock is held while `done` is asked.
    template <class Done>
    void waitUntil(std::unique_lock<std::mutex>& lock, Clock::time_point until, Done done) {
        didChange.wait_until(lock, until, done);
    }

    std::mutex lock;
    std::condition_variable didChange;
    const std::size_t maximumStandardOutputBytes;
    std::string standardOutput;
    bool processDidTerminate = false;
    std::int32_t terminationStatus = 0;
    bool standardOutputDidReachEOF = false;
    bool standardErrorDidReachEOF = false;
    bool outputLimitExceeded = false;
};

platform::ChildProcess::Handlers handlersFor(const std::shared_ptr<State>& state) {
    platform::ChildProcess::Handlers handlers;
    handlers.standardOutput = [state](std::string_view bytes) {
        std::lock_guard lock(state->lock);
        if (state->outputLimitExceeded) {
            return;
        }
        auto room = state->maximumStandardOutputBytes - state->standardOutput.size();
        state->standardOutput.append(bytes.substr(0, room));
        if (bytes.size() > room) {
            state->outputLimitExceeded = true;
            state->changed();
        }
    };
    handlers.standardOutputEnded = [state] {
        std::lock_guard lock(state->lock);
        state->standardOutputDidReachEOF = true;
        state->changed();
    };
    handlers.standardErrorEnded = [state] {
        std::lock_guard lock(state->lock);
        state->standardErrorDidReachEOF = true;
        state->changed();
    };
    handlers.terminated = [state](std::int32_t status) {
        std::lock_guard lock(state->lock);
        state->processDidTerminate = true;
        state->terminationStatus = status;
        state->changed();
    };
    return handlers;
}

} // namespace

PerformanceBluetoothProfilerRunResult
PerformanceBluetoothProfilerProcessRunner::run(const std::string& executablePath,
                                               const std::vector<std::string>& arguments,
                                               const Limits& limits) {
    using Kind = PerformanceBluetoothProfilerTermination::Kind;
    auto state = std::make_shared<State>(limits.standardOutputLimit);
    auto child = platform::ChildProcess::launch(executablePath, arguments, handlersFor(state));
    PerformanceBluetoothProfilerRunResult result;
    if (!child) {
        result.termination = {Kind::launchFailed};
        return result;
    }

    std::unique_lock lock(state->lock);
    auto deadline = Clock::now() + seconds(limits.timeLimit);
    std::optional<Kind> outcome;
    while (true) {
        // An overrun output wins over a termination seen at the same time.
        if (state->outputLimitExceeded) {
            outcome = Kind::outputLimitExceeded;
            break;
        }
        if (state->processDidTerminate) {
            break;
        }
        auto now = Clock::now();
        if (now >= deadline) {
            outcome = Kind::timedOut;
            break;
        }
        state->waitUntil(lock, std::min(now + seconds(limits.pollInterval), deadline),
                         [&] { return state->outputLimitExceeded || state->processDidTerminate; });
    }

    auto terminated = [&] { return state->processDidTerminate; };
    if (outcome) {
        if (!state->processDidTerminate) {
            child->sendSignal(SIGTERM);
            result.didSendSIGTERM = true;
            state->waitUntil(lock, Clock::now() + seconds(limits.waitAfterSIGTERM), terminated);
        }
        if (!state->processDidTerminate) {
            if (child->isRunning()) {
                child->sendSignal(SIGKILL);
                result.didSendSIGKILL = true;
            }
            state->waitUntil(lock, Clock::now() + seconds(limits.waitAfterSIGKILL), terminated);
        }
    }
    if (state->processDidTerminate) {
        // Output still in the pipe is collected.
        state->waitUntil(lock, Clock::now() + seconds(0.1), [&] {
            return state->standardOutputDidReachEOF && state->standardErrorDidReachEOF;
        });
        result.termination =
            outcome ? PerformanceBluetoothProfilerTermination{*outcome}
                    : PerformanceBluetoothProfilerTermination::exited(state->terminationStatus);
    } else {
        result.termination = {Kind::didNotExitAfterKill};
    }
    result.standardOutput = state->standardOutput;
    lock.unlock();
    child.reset();
    return result;
}

} // namespace tarvello
