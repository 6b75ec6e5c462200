#pragma once

#include "platform/desktop/MimePasteboardItems.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace tarvello::platform {

// Whether anyone holds the clipboard of the display `connection` speaks to; true when the
// server does not say (an unknown answer must not hide a clipboard that has content).
bool hasX11ClipboardOwner(xcb_connection_t* connection);

struct X11ClipboardReadLimits {
    // For each question to the owner: its types, then each offer read.
    std::chrono::milliseconds answer{3000};
    // An incremental transfer, read or taken to its end unread: a sane owner sends megabytes a
    // second, so a slower one is given up.
    std::chrono::milliseconds transfer{10000};
    std::int64_t drainBytes = 64 * 1'048'576;
    // A sane owner offers a few dozen types; more are not looked at.
    std::size_t types = 1024;
};

struct X11ClipboardOffer {
    // False when the owner did not tell its types in time: nothing of it was read.
    bool answered = false;
    // Of each kind of content the Stash reads, the first offered type within its bound
    // (maximumMimeOfferBytes), under the MIME type it reads it as.
    std::vector<MimeRepresentation> representations;
    // The listed window of the owner's client (x11ClipboardOwnerWindow), where there is one.
    std::optional<std::uint32_t> ownerWindow;
};

// Reads another program's clipboard over a connection of its own to $DISPLAY, so the toolkit's
// events are untouched: its types, their names asked in one batch, then of each kind of content
// the first offered type. An offer is sized before it is read and a larger one than its bound is
// dropped with a log line. An incremental transfer once started is taken to its end, unread, on
// a thread of its own once it is no longer wanted (most owners answer nobody while one is open),
// within the transfer's time and byte bounds; later reads never wait for it. `abandoned` is
// asked while waiting: once true, the read ends within a few tens of milliseconds. Answered and
// empty without a display or an owner. Blocks: call it off the main thread, never while this
// process owns the clipboard (its owner answers on the main thread).
X11ClipboardOffer readX11Clipboard(const std::function<bool()>& abandoned = {},
                                   const X11ClipboardReadLimits& limits = {});

} // namespace tarvello::platform
