#pragma once

#include <functional>
#include <string>
#include <thread>

typedef struct _GMainContext GMainContext;
typedef struct _GMainLoop GMainLoop;

namespace tarvello::platform {

// A thread running a GLib main context of its own: library objects made on it deliver their
// signals there, and their blocking calls never run on the caller's thread.
class GlibWorkerThread final {
public:
    explicit GlibWorkerThread(std::string name);
    // Quits the loop and joins; blocks still queued are dropped without running.
    ~GlibWorkerThread();
    GlibWorkerThread(const GlibWorkerThread&) = delete;
    GlibWorkerThread& operator=(const GlibWorkerThread&) = delete;

    // Runs the block on the thread after what is queued there.
    void post(std::function<void()> block);
    // Runs the block on the thread and waits at most `seconds` for it to end: false when it did
    // not end in time (it may still run later). On the thread itself it runs at once.
    bool call(std::function<void()> block, double seconds);
    bool isCurrent() const;

private:
    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    std::thread thread_;
};

} // namespace tarvello::platform
