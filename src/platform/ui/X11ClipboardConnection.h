#pragma once

#include "platform/ui/X11ClipboardRead.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvello::platform {

// What our property holds once an owner answered in it: at most the bytes asked for, and the
// size of all of it.
struct X11ClipboardProperty {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string bytes;
    std::int64_t size = 0;
};

// A connection of our own to $DISPLAY and a window on it, in whose property the clipboard's
// owner answers. `abandoned`, when set, is asked while waiting: once true, a wait ends within a
// few tens of milliseconds.
struct X11ClipboardConnection {
    using Deadline = std::chrono::steady_clock::time_point;

    xcb_connection_t* x = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    std::function<bool()> abandoned;

    ~X11ClipboardConnection() { xcb_disconnect(x); }

    // None without a display.
    static std::unique_ptr<X11ClipboardConnection> open(std::function<bool()> abandoned);
    bool isAbandoned() const { return abandoned && abandoned(); }
    // Asks the owner for `target` into our property. None when it did not answer in time;
    // XCB_ATOM_NONE when it refused.
    std::optional<xcb_atom_t> convert(xcb_atom_t target, Deadline deadline);
    // At most `mostBytes` of our property, and its whole size.
    std::optional<X11ClipboardProperty> readProperty(std::int64_t mostBytes);
    void deleteProperty();
    // The next chunk of an incremental transfer, its first `room` bytes appended to `into`; its
    // whole length, or none when the owner stopped sending before the deadline. A chunk of 0
    // ends the transfer.
    std::optional<std::int64_t> takeChunk(Deadline deadline, std::string& into, std::int64_t room);

private:
    template <typename Wanted>
    bool awaitEvent(Deadline deadline, Wanted wanted);
};

struct X11ClipboardTransfer {
    std::string bytes;
    std::int64_t size = 0; // what came, also what was not kept
    bool finished = false;
};

// Takes the chunks of the transfer under way, keeping the first `kept` bytes, until it ends, more
// than `enough` bytes have come, or the deadline passes.
X11ClipboardTransfer takeX11ClipboardTransfer(X11ClipboardConnection& connection, std::int64_t kept,
                                              std::int64_t enough,
                                              X11ClipboardConnection::Deadline deadline);

// Most owners answer nobody else while a transfer to us is open: one no longer wanted is taken
// to its end unread, within the limits' bounds, on a thread that holds no read of another owner.
// A few at once; a further one is left to its owner's own timeout.
void finishX11ClipboardTransferInBackground(std::unique_ptr<X11ClipboardConnection> connection,
                                            xcb_window_t owner,
                                            const X11ClipboardReadLimits& limits);
// Waits while a transfer of `owner` is being finished; false when abandoned first.
bool awaitX11ClipboardTransfersOf(xcb_window_t owner, const std::function<bool()>& abandoned);

} // namespace tarvello::platform
