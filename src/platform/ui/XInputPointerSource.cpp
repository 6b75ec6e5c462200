#include "platform/ui/XInputPointerSource.h"

#include "platform/desktop/EventTypes.h"
#include "platform/ui/X11ProcessWindows.h"
#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace tarvello::platform {

namespace {

constexpr std::uint32_t rawEvents = XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

std::uint32_t motionType(std::uint16_t buttons) {
    if (buttons & XCB_KEY_BUT_MASK_BUTTON_1) {
        return EventType::leftMouseDragged;
    }
    if (buttons & XCB_KEY_BUT_MASK_BUTTON_3) {
        return EventType::rightMouseDragged;
    }
    if (buttons & XCB_KEY_BUT_MASK_BUTTON_2) {
        return EventType::otherMouseDragged;
    }
    return EventType::mouseMoved;
}

// Buttons 4 to 7 are the scroll wheel, not clicks.
std::optional<std::uint32_t> buttonType(std::uint32_t button, bool isPress) {
    if (button >= 4 && button <= 7) {
        return std::nullopt;
    }
    if (button == 1) {
        return isPress ? EventType::leftMouseDown : EventType::leftMouseUp;
    }
    if (button == 3) {
        return isPress ? EventType::rightMouseDown : EventType::rightMouseUp;
    }
    return isPress ? EventType::otherMouseDown : EventType::otherMouseUp;
}

} // namespace

struct XInputPointerSource::Connection {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_window_t wakeWindow = 0;
    std::uint8_t opcode = 0;
    xcb_atom_t processAtom = XCB_NONE;
    Handler handler;
    std::function<ScreenPoint(double, double)> toScreen;
    // The last top-level window under the pointer and whether it is ours: X window numbers are
    // not reused while the server has fresh ones, so the answer holds for the window's life.
    xcb_window_t lastTopLevel = XCB_NONE;
    bool lastIsOwn = false;

    ~Connection() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }

    bool isOverOwnWindow(xcb_window_t topLevel) {
        if (topLevel != lastTopLevel) {
            lastTopLevel = topLevel;
            lastIsOwn = holdsWindowOfProcess(connection, processAtom, topLevel,
                                             static_cast<std::uint32_t>(getpid()));
        }
        return lastIsOwn;
    }

    void handle(std::uint16_t eventType, const xcb_ge_generic_event_t* event) {
        auto pointer = owned(
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
        if (!pointer || isOverOwnWindow(pointer->child)) {
            return;
        }
        std::optional<std::uint32_t> type;
        if (eventType == XCB_INPUT_RAW_MOTION) {
            type = motionType(pointer->mask);
        } else {
            auto detail =
                reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event)->detail;
            type = buttonType(detail, eventType == XCB_INPUT_RAW_BUTTON_PRESS);
        }
        if (type) {
            handler({*type, std::nullopt, toScreen(pointer->root_x, pointer->root_y)});
        }
    }

    void run() {
        while (auto* event = xcb_wait_for_event(connection)) {
            auto kind = event->response_type & ~0x80;
            bool stop = kind == XCB_CLIENT_MESSAGE;
            if (kind == XCB_GE_GENERIC) {
                auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
                if (generic->extension == opcode) {
                    handle(generic->event_type, generic);
                }
            }
            std::free(event);
            if (stop) {
                return;
            }
        }
    }
};

std::unique_ptr<XInputPointerSource> XInputPointerSource::start(Handler handler,
                                                                double devicePixelRatio,
                                                                ConvertPoint toScreen,
                                                                const std::string& displayName) {
    auto source = std::make_unique<Connection>();
    int screenNumber = 0;
    source->connection =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    auto* c = source->connection;
    if (xcb_connection_has_error(c)) {
        return nullptr;
    }
    const auto* extension = xcb_get_extension_data(c, &xcb_input_id);
    if (!extension || !extension->present) {
        return nullptr;
    }
    auto version =
        owned(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
    if (!version || version->major_version < 2) {
        return nullptr;
    }
    auto roots = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int skipped = 0; skipped < screenNumber && roots.rem; ++skipped) {
        xcb_screen_next(&roots);
    }
    if (!roots.rem) {
        return nullptr;
    }
    source->root = roots.data->root;
    source->opcode = extension->major_opcode;
    const char* processName = "_NET_WM_PID";
    auto atom = owned(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 1, std::strlen(processName), processName), nullptr));
    source->processAtom = atom ? atom->atom : XCB_NONE;

    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, rawEvents};
    xcb_input_xi_select_events(c, source->root, 1, &mask.head);
    // A window of our own to receive the message that ends the reading thread.
    source->wakeWindow = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source->wakeWindow, source->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c);

    auto scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
    source->toScreen = [scale, toScreen = std::move(toScreen)](double x, double y) {
        return toScreen(x / scale, y / scale);
    };
    source->handler = std::move(handler);
    return std::unique_ptr<XInputPointerSource>(new XInputPointerSource(std::move(source)));
}

XInputPointerSource::XInputPointerSource(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {
    thread_ = std::thread([connection = connection_.get()] { connection->run(); });
}

XInputPointerSource::~XInputPointerSource() {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = connection_->wakeWindow;
    xcb_send_event(connection_->connection, 0, connection_->wakeWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_->connection);
    thread_.join();
    xcb_destroy_window(connection_->connection, connection_->wakeWindow);
    xcb_flush(connection_->connection);
}

} // namespace tarvello::platform
