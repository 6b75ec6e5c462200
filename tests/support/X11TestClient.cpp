#include "support/X11TestClient.h"

#include <xcb/xcb_icccm.h>

#include <cstdlib>
#include <cstring>

namespace tarvello::testing {

X11TestClient::X11TestClient(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (!xcb_connection_has_error(connection_)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
}

X11TestClient::~X11TestClient() {
    xcb_disconnect(connection_);
}

xcb_atom_t X11TestClient::atom(const std::string& name) {
    auto* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, std::uint16_t(name.size()), name.c_str()),
        nullptr);
    auto result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t X11TestClient::open(const Window& window) {
    auto id = xcb_generate_id(connection_);
    const std::uint32_t values[] = {0xFF336699u};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, id, root_, std::int16_t(window.x),
                      std::int16_t(window.y), std::uint16_t(window.width),
                      std::uint16_t(window.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
    if (window.title) {
        setTitle(id, *window.title);
    }
    if (window.processIdentifier) {
        setCardinals(id, "_NET_WM_PID", {*window.processIdentifier});
    }
    if (window.type) {
        const auto type = atom(*window.type);
        std::vector<std::uint8_t> word(4);
        std::memcpy(word.data(), &type, word.size());
        setProperty(id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, 32, word);
    }
    if (!window.icon.empty()) {
        setCardinals(id, "_NET_WM_ICON", window.icon);
    }
    std::string names = window.instanceName + '\0' + window.className + '\0';
    setProperty(id, "WM_CLASS", XCB_ATOM_STRING, 8, {names.begin(), names.end()});
    // Placed where it asks to be, as a program that saves its place would be.
    std::vector<std::uint32_t> hints(18, 0);
    hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
    hints[1] = std::uint32_t(window.x);
    hints[2] = std::uint32_t(window.y);
    hints[3] = std::uint32_t(window.width);
    hints[4] = std::uint32_t(window.height);
    std::vector<std::uint8_t> bytes(hints.size() * 4);
    std::memcpy(bytes.data(), hints.data(), bytes.size());
    setProperty(id, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS, 32, bytes);
    xcb_map_window(connection_, id);
    xcb_flush(connection_);
    return id;
}

void X11TestClient::setTitle(xcb_window_t window, const std::string& title) {
    setProperty(window, "_NET_WM_NAME", atom("UTF8_STRING"), 8, {title.begin(), title.end()});
    setProperty(window, "WM_NAME", XCB_ATOM_STRING, 8, {title.begin(), title.end()});
}

void X11TestClient::setProperty(xcb_window_t window, const std::string& property, xcb_atom_t type,
                                std::uint8_t format, const std::vector<std::uint8_t>& bytes) {
    auto units = std::uint32_t(bytes.size() / (format / 8));
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), type, format,
                        units, bytes.data());
    xcb_flush(connection_);
}

void X11TestClient::setCardinals(xcb_window_t window, const std::string& property,
                                 const std::vector<std::uint32_t>& values) {
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    setProperty(window, property, XCB_ATOM_CARDINAL, 32, bytes);
}

void X11TestClient::destroy(xcb_window_t window) {
    xcb_destroy_window(connection_, window);
    xcb_flush(connection_);
}

void X11TestClient::iconify(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_CHANGE_STATE");
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
}

void X11TestClient::sync() {
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

} // namespace tarvello::testing
