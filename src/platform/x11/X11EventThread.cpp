#include "platform/x11/X11EventThread.h"

#include "platform/x11/X11Connection.h"

#include <cstdlib>

namespace tarvello::platform {

X11EventThread::X11EventThread(X11Connection& connection, Handler handler)
    : connection_(connection), handler_(std::move(handler)), thread_([this] { run(); }) {}

X11EventThread::~X11EventThread() {
    stopping_ = true;
    connection_.sendWake();
    thread_.join();
}

void X11EventThread::wake() {
    connection_.sendWake();
}

bool X11EventThread::isWake(const xcb_generic_event_t& event) const {
    if ((event.response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
        return false;
    }
    const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
    return message.window == connection_.ownWindow() && message.type == connection_.atoms().wake;
}

void X11EventThread::run() {
    auto* xcb = connection_.xcb();
    while (!stopping_) {
        // Blocks until an event is queued, whichever thread read it off the socket.
        auto* event = xcb_wait_for_event(xcb);
        if (!event) {
            if (!stopping_ && handler_.connectionLost) {
                handler_.connectionLost();
            }
            return;
        }
        // The rest of the batch, read off the socket as well, is handed over before the one
        // call of `drained`.
        do {
            if (!isWake(*event) && handler_.event) {
                handler_.event(*event);
            }
            std::free(event);
            event = xcb_poll_for_event(xcb);
        } while (event && !stopping_);
        std::free(event);
        if (stopping_) {
            return;
        }
        if (handler_.drained) {
            handler_.drained();
        }
    }
}

} // namespace tarvello::platform
