#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace tarvello::platform {

// Whether anyone holds the clipboard of the display `connection` speaks to; true when the
// server does not say (an unknown answer must not hide a clipboard that has content).
bool hasX11ClipboardOwner(xcb_connection_t* connection);

// Asks the X server how many bytes the clipboard's owner offers under a MIME type, without
// taking them: a small offer is written whole into a property of a window of ours, whose length
// is read and which is then deleted; a large one is announced by its size for an incremental
// transfer, which is never started. Speaks to $DISPLAY over a connection of its own, so the
// toolkit's events are untouched. Unknown (none) without an X display, when the owner refuses
// the type, or after `timeout`. Never ask while this process owns the clipboard: its owner
// answers on this same thread.
class X11ClipboardOfferSizes final {
public:
    explicit X11ClipboardOfferSizes(std::chrono::milliseconds timeout);
    ~X11ClipboardOfferSizes();
    X11ClipboardOfferSizes(const X11ClipboardOfferSizes&) = delete;
    X11ClipboardOfferSizes& operator=(const X11ClipboardOfferSizes&) = delete;

    std::optional<std::int64_t> sizeOf(const std::string& mimeType);

private:
    std::optional<std::int64_t> sizeOfTarget(const std::string& target);

    struct Connection;
    std::chrono::milliseconds timeout_;
    std::unique_ptr<Connection> connection_;
};

} // namespace tarvello::platform
