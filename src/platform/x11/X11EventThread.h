#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <functional>
#include <thread>

namespace tarvello::platform {

class X11Connection;

// Reads the events of one connection on a thread of its own. Each batch of events that arrived
// together is handed over one by one, then `drained` runs once for the whole batch, so the
// handler can answer a burst with one piece of work. `wake` runs `drained` again from any
// thread. When the server goes away `connectionLost` runs once and the thread ends.
class X11EventThread final {
public:
    struct Handler {
        std::function<void(const xcb_generic_event_t& event)> event;
        std::function<void()> drained;
        std::function<void()> connectionLost;
    };

    X11EventThread(X11Connection& connection, Handler handler);
    ~X11EventThread();
    X11EventThread(const X11EventThread&) = delete;
    X11EventThread& operator=(const X11EventThread&) = delete;

    void wake();

private:
    void run();
    bool isWake(const xcb_generic_event_t& event) const;

    X11Connection& connection_;
    Handler handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace tarvello::platform
