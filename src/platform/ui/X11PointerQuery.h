#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarvello::platform {

// The real pointer's place asked of an X server on a thread of its own, over a connection of its
// own: a server kept busy by another client holds the asker only as long as it chooses to wait,
// never for the server's whole delay.
class X11PointerQuery final {
public:
    // In the root window's pixels.
    struct Position {
        int x = 0;
        int y = 0;
        bool operator==(const Position&) const = default;
    };

    // Connects on its own thread (empty: $DISPLAY), so that even the connection's set-up never
    // holds the caller.
    explicit X11PointerQuery(std::string displayName = {});
    ~X11PointerQuery();
    X11PointerQuery(const X11PointerQuery&) = delete;
    X11PointerQuery& operator=(const X11PointerQuery&) = delete;

    // The pointer as the server tells it within `wait`; none when it did not answer in time or
    // cannot be reached. A query still under way is joined instead of sending another.
    std::optional<Position> ask(std::chrono::nanoseconds wait);
    // The last answer the server gave, also one that came after its asker stopped waiting.
    std::optional<Position> lastAnswer();

private:
    void run();

    std::string displayName_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t asked_ = 0;
    std::uint64_t answered_ = 0;
    std::optional<Position> latest_;
    bool isUnreachable_ = false;
    bool isStopping_ = false;
    // The connection's socket, once connected: shut at the end to free a thread still waiting
    // for a server that does not answer.
    int socket_ = -1;
    std::thread thread_;
};

} // namespace tarvello::platform
