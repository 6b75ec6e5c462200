#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tarvello::platform {

// The loop of a thread of its own (the event-tap thread): runs the blocks handed to it, in
// order, on the thread that called run(), until stopped.
class RunLoop final {
public:
    static std::shared_ptr<RunLoop> make() { return std::make_shared<RunLoop>(); }

    // Queues a block for the loop's thread; blocks queued after the loop ended never run.
    void perform(std::function<void()> block);
    // Runs queued blocks on the calling thread until stop(); returns at once when stopped before.
    void run();
    // Ends run() after the block in progress.
    void stop();
    bool isRunning() const;
    bool isStopped() const;
    // True while the calling thread is inside this loop's run().
    bool isCurrent() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> blocks_;
    bool stopped_ = false;
    bool running_ = false;
    std::thread::id thread_;
};

// Gives the calling thread a name the system shows (at most 15 bytes are kept).
void setCurrentThreadName(const char* name);

} // namespace tarvello::platform
