#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace tarvello::platform {

// Atoms the desktop needs beyond the window-manager hints' own.
struct X11Atoms {
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmDeleteWindow = XCB_ATOM_NONE;
    xcb_atom_t wmChangeState = XCB_ATOM_NONE;
    xcb_atom_t compoundText = XCB_ATOM_NONE;
    xcb_atom_t gtkFrameExtents = XCB_ATOM_NONE;
    // The message a thread sends itself to wake the event reader.
    xcb_atom_t wake = XCB_ATOM_NONE;
};

// One connection to an X server with the atoms of the window-manager hints (EWMH) and ICCCM.
// Requests and replies may be made from any thread; only the event reader takes events.
class X11Connection final {
public:
    // None when no server answers at `displayName` (empty: $DISPLAY) or it lacks a screen.
    static std::unique_ptr<X11Connection> open(const std::string& displayName = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return connection_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    const X11Atoms& atoms() const { return atoms_; }
    xcb_window_t root() const { return root_; }
    int screenNumber() const { return screenNumber_; }
    // An unmapped window of this connection's own, for messages to itself.
    xcb_window_t ownWindow() const { return ownWindow_; }
    // Once the server has gone or broken the connection it stays broken.
    bool hasError() const;
    // Why the connection broke, in words for the log; empty while it holds.
    std::string breakReason() const;
    void flush();

    // A request to the window manager about `window`, sent to the root window as a pager
    // sends it.
    void sendToWindowManager(xcb_window_t window, xcb_atom_t type,
                             const std::array<std::uint32_t, 5>& data);
    // A client message straight to the window's own client (ICCCM WM_PROTOCOLS).
    void sendToClient(xcb_window_t window, xcb_atom_t type,
                      const std::array<std::uint32_t, 5>& data);
    // Wakes a thread waiting for events on this connection.
    void sendWake();
    // Changes a property of the own window: its event comes after every event the server sent
    // before it.
    void sendMarker();
    // Sleeps until the server has handled every request sent so far (or a connection broke)
    // without reading their answers. The server sends each answer as a piece of its own while
    // the client keeps up, and what a full socket holds up in large ones: read afterwards,
    // hundreds of answers cost the kernel a few pieces' work instead of one each. A second
    // connection, opened on the first call, hears a property change made after the requests.
    void waitUntilHandled();

private:
    X11Connection(xcb_connection_t* connection, int screenNumber, std::string displayName);
    bool initialize();
    bool openWitness();
    void awaitWitness();

    xcb_connection_t* connection_;
    int screenNumber_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t ownWindow_ = XCB_WINDOW_NONE;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    X11Atoms atoms_;
    std::string displayName_;
    // A second connection that hears the property change `waitUntilHandled` makes last.
    std::mutex witnessMutex_;
    xcb_connection_t* witness_ = nullptr;
    xcb_window_t witnessWindow_ = XCB_WINDOW_NONE;
};

struct X11FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// A reply that xcb allocated, freed with it.
template <class Reply>
using X11Reply = std::unique_ptr<Reply, X11FreeReply>;

template <class Reply>
X11Reply<Reply> takeReply(Reply* reply) {
    return X11Reply<Reply>(reply);
}

} // namespace tarvello::platform
