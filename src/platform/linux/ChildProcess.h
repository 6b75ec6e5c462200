#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarvello::platform {

// A child process with standard input from the null device and both outputs on pipes, watched
// by a thread of its own that hands every event to the handlers (never two at once).
class ChildProcess final {
public:
    struct Handlers {
        std::function<void(std::string_view bytes)> standardOutput;
        std::function<void()> standardOutputEnded;
        // Standard error is read and discarded.
        std::function<void()> standardErrorEnded;
        // The exit status, or the number of the signal that ended it.
        std::function<void(std::int32_t status)> terminated;
    };

    // Null when the program cannot be started (missing, not executable).
    static std::unique_ptr<ChildProcess>
    launch(const std::string& path, const std::vector<std::string>& arguments, Handlers handlers);
    // Stops watching (no handler runs afterwards) and closes the pipes; a running child is left
    // running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::int32_t processIdentifier() const { return processIdentifier_; }
    // Until its termination has been collected.
    bool isRunning() const;
    // Never reaches a reused process identifier: ignored once the child has been collected.
    void sendSignal(int signal);

private:
    ChildProcess(std::int32_t processIdentifier, int standardOutput, int standardError,
                 const int wake[2], Handlers handlers);
    void watch();
    // The status, the first time the child is found ended.
    std::optional<std::int32_t> collect();
    void collectAndReport();

    std::int32_t processIdentifier_;
    int standardOutput_;
    int standardError_;
    int wakeRead_;
    int wakeWrite_;
    int processDescriptor_ = -1;
    Handlers handlers_;
    mutable std::mutex mutex_;
    bool collected_ = false;
    std::thread thread_;
};

} // namespace tarvello::platform
