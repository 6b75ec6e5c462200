#include "platform/x11/X11Connection.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tarvello::platform {

namespace {

xcb_screen_t* screenAt(xcb_connection_t* connection, int number) {
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; iterator.rem > 0; xcb_screen_next(&iterator), ++index) {
        if (index == number) {
            return iterator.data;
        }
    }
    return nullptr;
}

xcb_client_message_event_t clientMessage(xcb_window_t window, xcb_atom_t type,
                                         const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    std::memcpy(message.data.data32, data.data(), sizeof message.data.data32);
    return message;
}

} // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
    int screen = 0;
    auto* connection = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screen);
    if (!connection) {
        return nullptr;
    }
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11Connection> opened(new X11Connection(connection, screen, displayName));
    if (!opened->initialize()) {
        return nullptr;
    }
    return opened;
}

X11Connection::X11Connection(xcb_connection_t* connection, int screenNumber,
                             std::string displayName)
    : connection_(connection), screenNumber_(screenNumber), displayName_(std::move(displayName)) {}

X11Connection::~X11Connection() {
    // The server may drop requests still unread when their connection closes: a synthetic key
    // release sent last would leave its key held down. One answer means every request was read.
    if (!xcb_connection_has_error(connection_)) {
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    if (ewmhReady_) {
        xcb_ewmh_connection_wipe(&ewmh_);
    }
    xcb_disconnect(connection_);
    if (witness_) {
        xcb_disconnect(witness_);
    }
}

bool X11Connection::initialize() {
    auto* screen = screenAt(connection_, screenNumber_);
    if (!screen) {
        return false;
    }
    root_ = screen->root;
    // Every atom is asked for before the first answer is read.
    auto* ewmhCookies = xcb_ewmh_init_atoms(connection_, &ewmh_);
    const char* names[] = {"WM_PROTOCOLS",  "WM_DELETE_WINDOW",   "WM_CHANGE_STATE",
                           "COMPOUND_TEXT", "_GTK_FRAME_EXTENTS", "_TARVELLO_WAKE"};
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : names) {
        cookies.push_back(
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name));
    }
    ewmhReady_ = xcb_ewmh_init_atoms_replies(&ewmh_, ewmhCookies, nullptr) != 0;
    xcb_atom_t* targets[] = {&atoms_.wmProtocols,  &atoms_.wmDeleteWindow,  &atoms_.wmChangeState,
                             &atoms_.compoundText, &atoms_.gtkFrameExtents, &atoms_.wake};
    for (std::size_t index = 0; index < cookies.size(); ++index) {
        auto reply = takeReply(xcb_intern_atom_reply(connection_, cookies[index], nullptr));
        if (reply) {
            *targets[index] = reply->atom;
        }
    }
    if (!ewmhReady_ || hasError()) {
        return false;
    }
    ownWindow_ = xcb_generate_id(connection_);
    // Its property changes come back to this connection after every earlier event: a marker.
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, ownWindow_, root_, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    flush();
    return true;
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(connection_) != 0;
}

std::string X11Connection::breakReason() const {
    int error = xcb_connection_has_error(connection_);
    switch (error) {
    case 0:
        return {};
    case XCB_CONN_ERROR:
        return "the server ended or closed the connection";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return "a request was longer than the server takes";
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "the display name could not be read";
    case XCB_CONN_CLOSED_FDPASSING_FAILED:
        return "a descriptor could not be passed";
    default:
        return "error " + std::to_string(error);
    }
}

void X11Connection::flush() {
    xcb_flush(connection_);
}

void X11Connection::sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                                        const std::array<std::uint32_t, 5>& data) {
    auto message = clientMessage(window, type, data);
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    flush();
}

void X11Connection::sendToClient(xcb_window_t window, xcb_atom_t type,
                                 const std::array<std::uint32_t, 5>& data) {
    auto message = clientMessage(window, type, data);
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    flush();
}

void X11Connection::sendMarker() {
    const std::uint32_t value = 0;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, ownWindow_, atoms_.wake,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    flush();
}

void X11Connection::sendWake() {
    sendToClient(ownWindow_, atoms_.wake, {0, 0, 0, 0, 0});
}

bool X11Connection::openWitness() {
    if (witness_ && !xcb_connection_has_error(witness_)) {
        return true;
    }
    if (witness_) {
        xcb_disconnect(witness_);
        witness_ = nullptr;
    }
    auto* witness = xcb_connect(displayName_.empty() ? nullptr : displayName_.c_str(), nullptr);
    if (xcb_connection_has_error(witness)) {
        xcb_disconnect(witness);
        return false;
    }
    witnessWindow_ = xcb_generate_id(witness);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window exists before this connection names it: without it no change would be heard.
    if (auto* error = xcb_request_check(
            witness, xcb_create_window_checked(witness, XCB_COPY_FROM_PARENT, witnessWindow_, root_,
                                               -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                                               XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        xcb_disconnect(witness);
        return false;
    }
    witness_ = witness;
    return true;
}

void X11Connection::waitUntilHandled() {
    std::lock_guard lock(witnessMutex_);
    if (hasError() || !openWitness()) {
        return;
    }
    const std::uint32_t value = 0;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, witnessWindow_, atoms_.wake,
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    flush();
    awaitWitness();
}

// Until the witness hears the change, or either connection breaks.
void X11Connection::awaitWitness() {
    while (true) {
        if (auto* event = xcb_poll_for_event(witness_)) {
            bool heard = (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY;
            std::free(event);
            if (heard) {
                return;
            }
            continue;
        }
        if (xcb_connection_has_error(witness_)) {
            return;
        }
        pollfd descriptors[] = {{xcb_get_file_descriptor(witness_), POLLIN, 0},
                                {xcb_get_file_descriptor(connection_), 0, 0}};
        if (poll(descriptors, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (descriptors[1].revents & (POLLHUP | POLLERR)) {
            return;
        }
    }
}

} // namespace tarvello::platform
