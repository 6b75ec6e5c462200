#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvello::platform {

class X11Connection;
class X11EventThread;

// The processes whose windows ask for attention: the window manager's
// _NET_WM_STATE_DEMANDS_ATTENTION or the urgency hint an application sets in its WM_HINTS.
// Watched on a connection and a thread of its own.
class X11AttentionWatch final {
public:
    // Reader thread: the processes that began or stopped asking.
    using Changed = std::function<void(const std::vector<std::int32_t>& processIdentifiers)>;

    // None when no server answers.
    static std::unique_ptr<X11AttentionWatch> start(const std::string& displayName,
                                                    Changed changed);
    ~X11AttentionWatch();
    X11AttentionWatch(const X11AttentionWatch&) = delete;
    X11AttentionWatch& operator=(const X11AttentionWatch&) = delete;

    // Any thread.
    bool demandsAttention(std::int32_t processIdentifier) const;

    struct Token {};
    X11AttentionWatch(Token, std::unique_ptr<X11Connection> connection, Changed changed);

private:
    struct Window {
        std::optional<std::int32_t> processIdentifier;
        bool demandsAttention = false;
    };
    void handle(const xcb_generic_event_t& event);
    void readClientList();
    Window readWindow(xcb_window_t window);
    void publish();

    std::unique_ptr<X11Connection> connection_;
    Changed changed_;
    // Reader thread only once started.
    std::map<xcb_window_t, Window> windows_;
    bool dirty_ = false;

    mutable std::mutex mutex_;
    std::set<std::int32_t> asking_;

    std::unique_ptr<X11EventThread> reader_;
};

} // namespace tarvello::platform
