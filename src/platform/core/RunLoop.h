#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct pollfd;

namespace tarvello::platform {

// The loop of a thread of its own (the event-tap thread): runs the blocks handed to it, in
// order, and the readers of the file descriptors added to it, on the thread that called run(),
// until stopped. An idle loop sleeps until a block or data arrives.
class RunLoop final {
public:
    static std::shared_ptr<RunLoop> make() { return std::make_shared<RunLoop>(); }
    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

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

    // `readable` runs on the loop's thread whenever `descriptor` has data, until the descriptor
    // is removed; it must read what is there, or it runs again at once. `stopped` runs once, on
    // the thread that stops the loop, when the loop stops with the descriptor still added, so
    // that its owner can read it elsewhere. False when the loop has stopped.
    bool addDescriptor(int descriptor, std::function<void()> readable,
                       std::function<void()> stopped = {});
    // Neither function of the descriptor is called after this returns, except a `readable`
    // already running on the loop's thread.
    void removeDescriptor(int descriptor);

private:
    struct Reader {
        int descriptor;
        std::function<void()> readable;
        std::function<void()> stopped;
    };
    std::shared_ptr<Reader> readerOf(int descriptor) const;
    void wake() const;
    void sleep(std::unique_lock<std::mutex>& lock, std::vector<pollfd>& polled);

    mutable std::mutex mutex_;
    std::deque<std::function<void()>> blocks_;
    std::vector<std::shared_ptr<Reader>> readers_;
    // Written to wake the loop from its wait.
    const int wakeDescriptor_;
    bool sleeping_ = false;
    bool stopped_ = false;
    bool running_ = false;
    std::thread::id thread_;
};

// Gives the calling thread a name the system shows (at most 15 bytes are kept).
void setCurrentThreadName(const char* name);

} // namespace tarvello::platform
