#include "platform/ui/X11PointerQuery.h"

#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>

#include <sys/socket.h>

namespace tarvello::platform {

X11PointerQuery::X11PointerQuery(std::string displayName)
    : displayName_(std::move(displayName)), thread_([this] { run(); }) {}

X11PointerQuery::~X11PointerQuery() {
    {
        std::lock_guard lock(mutex_);
        isStopping_ = true;
        if (socket_ >= 0) {
            shutdown(socket_, SHUT_RDWR);
        }
    }
    changed_.notify_all();
    thread_.join();
}

std::optional<X11PointerQuery::Position> X11PointerQuery::ask(std::chrono::nanoseconds wait) {
    std::unique_lock lock(mutex_);
    const auto ticket = answered_ < asked_ ? asked_ : ++asked_;
    changed_.notify_all();
    if (!changed_.wait_for(lock, wait, [&] { return answered_ >= ticket || isUnreachable_; }) ||
        isUnreachable_) {
        return std::nullopt;
    }
    return latest_;
}

std::optional<X11PointerQuery::Position> X11PointerQuery::lastAnswer() {
    std::lock_guard lock(mutex_);
    return latest_;
}

void X11PointerQuery::run() {
    auto* connection = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
    xcb_window_t root = XCB_WINDOW_NONE;
    if (!xcb_connection_has_error(connection)) {
        auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
        root = roots.rem ? roots.data->root : XCB_WINDOW_NONE;
    }
    std::unique_lock lock(mutex_);
    if (root != XCB_WINDOW_NONE) {
        socket_ = xcb_get_file_descriptor(connection);
    }
    while (root != XCB_WINDOW_NONE && !isStopping_) {
        changed_.wait(lock, [&] { return isStopping_ || asked_ > answered_; });
        if (isStopping_) {
            break;
        }
        const auto ticket = asked_;
        lock.unlock();
        auto reply = owned(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        lock.lock();
        if (!reply) {
            break; // the server went away
        }
        latest_ = Position{reply->root_x, reply->root_y};
        answered_ = ticket;
        changed_.notify_all();
    }
    isUnreachable_ = true;
    socket_ = -1;
    lock.unlock();
    changed_.notify_all();
    xcb_disconnect(connection);
}

} // namespace tarvello::platform
