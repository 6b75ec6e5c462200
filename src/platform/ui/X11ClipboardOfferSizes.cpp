#include "platform/ui/X11ClipboardOfferSizes.h"

#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <poll.h>

namespace tarvello::platform {

bool hasX11ClipboardOwner(xcb_connection_t* connection) {
    auto clipboard = atomNamed(connection, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE) {
        return true;
    }
    auto owner = selectionOwner(connection, clipboard);
    return !owner || *owner != XCB_WINDOW_NONE;
}

struct X11ClipboardOfferSizes::Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;

    ~Connection() { xcb_disconnect(x); }

    // The property the owner answered in, or none when it refused or did not answer in time.
    std::optional<xcb_atom_t> awaitAnswer(xcb_atom_t target, std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            while (auto event = owned(xcb_poll_for_event(x))) {
                if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                    continue;
                }
                auto* answer = reinterpret_cast<xcb_selection_notify_event_t*>(event.get());
                if (answer->requestor == window && answer->target == target) {
                    if (answer->property == XCB_ATOM_NONE) {
                        return std::nullopt;
                    }
                    return answer->property;
                }
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (xcb_connection_has_error(x) || left.count() <= 0) {
                return std::nullopt;
            }
            pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
        }
    }
};

X11ClipboardOfferSizes::X11ClipboardOfferSizes(std::chrono::milliseconds timeout)
    : timeout_(timeout) {
    int screenNumber = 0;
    auto* x = xcb_connect(nullptr, &screenNumber);
    connection_ = std::make_unique<Connection>();
    connection_->x = x;
    if (xcb_connection_has_error(x)) {
        connection_.reset();
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        connection_.reset();
        return;
    }
    connection_->window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, connection_->window, screens.data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    connection_->clipboard = atomNamed(x, "CLIPBOARD");
    connection_->incremental = atomNamed(x, "INCR");
    connection_->property = atomNamed(x, "TARVELLO_OFFER_SIZE");
}

X11ClipboardOfferSizes::~X11ClipboardOfferSizes() = default;

std::optional<std::int64_t> X11ClipboardOfferSizes::sizeOf(const std::string& mimeType) {
    if (!connection_) {
        return std::nullopt;
    }
    auto size = sizeOfTarget(mimeType);
    // Many owners offer text under the older name only.
    if (!size && mimeType.rfind("text/plain", 0) == 0) {
        size = sizeOfTarget("UTF8_STRING");
    }
    return size;
}

std::optional<std::int64_t> X11ClipboardOfferSizes::sizeOfTarget(const std::string& target) {
    auto& c = *connection_;
    auto targetAtom = atomNamed(c.x, target);
    if (targetAtom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_convert_selection(c.x, c.window, c.clipboard, targetAtom, c.property, XCB_CURRENT_TIME);
    xcb_flush(c.x);
    auto property = c.awaitAnswer(targetAtom, timeout_);
    if (!property) {
        return std::nullopt;
    }
    // Read nothing: the reply says how many bytes there are.
    auto head = owned(xcb_get_property_reply(
        c.x, xcb_get_property(c.x, 0, c.window, *property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (!head) {
        return std::nullopt;
    }
    if (head->type != c.incremental) {
        xcb_delete_property(c.x, c.window, *property);
        xcb_flush(c.x);
        return static_cast<std::int64_t>(head->bytes_after);
    }
    // An incremental transfer holds a lower bound of the size; deleting the property would start
    // it, so it stays until the window goes with the connection.
    auto bound = owned(xcb_get_property_reply(
        c.x, xcb_get_property(c.x, 0, c.window, *property, c.incremental, 0, 1), nullptr));
    if (!bound || bound->format != 32 || xcb_get_property_value_length(bound.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(bound.get()));
}

} // namespace tarvello::platform
