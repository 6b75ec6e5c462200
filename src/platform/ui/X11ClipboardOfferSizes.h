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
// reading them: a small offer is written whole into a property of a window of ours, whose length
// is read and which is then deleted; a large one comes as an incremental transfer, whose size is
// its announcement or its chunks counted until they pass what the Stash keeps of the type (then
// the size told is a lower bound). A transfer once started is always taken to its end, on a
// thread of its own once the answer is known: most owners answer nobody while one is open.
// Speaks to $DISPLAY over a connection of its own, so the toolkit's events are untouched.
// Unknown (none) without an X display, when the owner refuses the type, or once `timeout` has
// passed since construction: it bounds all the asking together. Never ask while this process
// owns the clipboard: its owner answers on this same thread.
class X11ClipboardOfferSizes final {
public:
    explicit X11ClipboardOfferSizes(std::chrono::milliseconds timeout);
    ~X11ClipboardOfferSizes();
    X11ClipboardOfferSizes(const X11ClipboardOfferSizes&) = delete;
    X11ClipboardOfferSizes& operator=(const X11ClipboardOfferSizes&) = delete;

    std::optional<std::int64_t> sizeOf(const std::string& mimeType);

    // Whether the clipboard's owner answers a question for its types (TARGETS) within `timeout`,
    // asked over a connection of its own; a refusal is an answer. True without an X display:
    // there is nobody to wait for. Blocks: call it off the main thread.
    static bool ownerAnswers(std::chrono::milliseconds timeout);

private:
    std::optional<std::int64_t> sizeOfTarget(const std::string& target, std::int64_t enough);
    std::optional<std::int64_t> sizeOfIncrementalOffer(std::int64_t enough);
    void finishTransferInBackground();

    struct Connection;
    std::chrono::steady_clock::time_point deadline_;
    std::unique_ptr<Connection> connection_;
    bool hasDisplay_ = false;
};

} // namespace tarvello::platform
