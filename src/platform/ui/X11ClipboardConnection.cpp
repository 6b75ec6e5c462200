#include "platform/ui/X11ClipboardConnection.h"

#include "platform/core/Log.h"
#include "platform/ui/X11Replies.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>

namespace tarvello::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = X11ClipboardConnection::Deadline;

// How often a wait looks whether its read was abandoned.
constexpr auto abandonCheck = std::chrono::milliseconds(50);
// An owner that stops sending for this long has given the transfer up.
constexpr auto chunkTimeout = std::chrono::seconds(2);
// Transfers taken to their end at once; a further one is left to its owner's own timeout.
constexpr std::size_t maximumDrains = 4;

// The owners whose transfers are being taken to their end: most answer nobody else until then,
// so a read of the same owner waits for them, and a read of any other never does.
struct Drains {
    std::mutex mutex;
    std::condition_variable ended;
    std::multiset<xcb_window_t> owners;

    static Drains& shared() {
        static auto* drains = new Drains;
        return *drains;
    }

    bool begin(xcb_window_t owner) {
        std::lock_guard lock(mutex);
        if (owners.size() >= maximumDrains) {
            return false;
        }
        owners.insert(owner);
        return true;
    }

    void end(xcb_window_t owner) {
        std::lock_guard lock(mutex);
        owners.erase(owners.find(owner));
        ended.notify_all();
    }

    // False when abandoned first.
    bool awaitNoneOf(xcb_window_t owner, const std::function<bool()>& abandoned) {
        std::unique_lock lock(mutex);
        while (owners.contains(owner)) {
            if (abandoned && abandoned()) {
                return false;
            }
            ended.wait_for(lock, abandonCheck);
        }
        return true;
    }
};

} // namespace

std::unique_ptr<X11ClipboardConnection>
X11ClipboardConnection::open(std::function<bool()> abandoned) {
    int screenNumber = 0;
    auto connection = std::make_unique<X11ClipboardConnection>();
    connection->abandoned = std::move(abandoned);
    connection->x = xcb_connect(nullptr, &screenNumber);
    auto* x = connection->x;
    if (xcb_connection_has_error(x)) {
        return nullptr;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int index = 0; index < screenNumber && screens.rem > 0; ++index) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return nullptr;
    }
    connection->window = xcb_generate_id(x);
    // Property changes tell the chunks of an incremental transfer.
    std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, connection->window, screens.data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    connection->clipboard = atomNamed(x, "CLIPBOARD");
    connection->incremental = atomNamed(x, "INCR");
    connection->property = atomNamed(x, "TARVELLO_CLIPBOARD_OFFER");
    return connection;
}

template <typename Wanted>
bool X11ClipboardConnection::awaitEvent(Deadline deadline, Wanted wanted) {
    while (true) {
        while (auto event = owned(xcb_poll_for_event(x))) {
            if (wanted(*event)) {
                return true;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (xcb_connection_has_error(x) || left.count() <= 0 || isAbandoned()) {
            return false;
        }
        pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(std::min(left, abandonCheck).count()));
    }
}

std::optional<xcb_atom_t> X11ClipboardConnection::convert(xcb_atom_t target, Deadline deadline) {
    xcb_convert_selection(x, window, clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(x);
    xcb_atom_t answer = XCB_ATOM_NONE;
    bool answered = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            return false;
        }
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != window || notify.target != target) {
            return false;
        }
        answer = notify.property;
        return true;
    });
    return answered ? std::optional(answer) : std::nullopt;
}

std::optional<X11ClipboardProperty> X11ClipboardConnection::readProperty(std::int64_t mostBytes) {
    auto longs =
        static_cast<std::uint32_t>(std::min<std::int64_t>((mostBytes + 3) / 4, UINT32_MAX));
    auto reply = owned(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    auto length = std::max(xcb_get_property_value_length(reply.get()), 0);
    X11ClipboardProperty read{
        reply->type, reply->format, {}, length + std::int64_t(reply->bytes_after)};
    auto kept = static_cast<std::size_t>(std::min<std::int64_t>(length, mostBytes));
    read.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), kept);
    return read;
}

void X11ClipboardConnection::deleteProperty() {
    xcb_delete_property(x, window, property);
    xcb_flush(x);
}

std::optional<std::int64_t> X11ClipboardConnection::takeChunk(Deadline deadline, std::string& into,
                                                              std::int64_t room) {
    bool arrived = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return change.window == window && change.atom == property &&
               change.state == XCB_PROPERTY_NEW_VALUE;
    });
    auto chunk = arrived ? readProperty(std::max<std::int64_t>(room, 0)) : std::nullopt;
    if (!chunk) {
        return std::nullopt;
    }
    deleteProperty();
    into += chunk->bytes;
    return chunk->size;
}

X11ClipboardTransfer takeX11ClipboardTransfer(X11ClipboardConnection& connection, std::int64_t kept,
                                              std::int64_t enough, Deadline deadline) {
    X11ClipboardTransfer transfer;
    while (transfer.size <= enough) {
        auto room = kept - static_cast<std::int64_t>(transfer.bytes.size());
        auto chunk = connection.takeChunk(std::min(deadline, Clock::now() + chunkTimeout),
                                          transfer.bytes, room);
        if (!chunk) {
            return transfer;
        }
        if (*chunk == 0) {
            transfer.finished = true;
            return transfer;
        }
        transfer.size += *chunk;
    }
    return transfer;
}

void finishX11ClipboardTransferInBackground(std::unique_ptr<X11ClipboardConnection> connection,
                                            xcb_window_t owner,
                                            const X11ClipboardReadLimits& limits) {
    if (!Drains::shared().begin(owner)) {
        return;
    }
    connection->abandoned = nullptr;
    std::thread([connection = std::move(connection), owner, limits] {
        auto drained = takeX11ClipboardTransfer(*connection, 0, limits.drainBytes,
                                                Clock::now() + limits.transfer);
        if (!drained.finished) {
            Log::component("Pasteboard", "gave up a clipboard transfer after " +
                                             std::to_string(drained.size) +
                                             " bytes: its owner sends too much or too slowly");
        }
        Drains::shared().end(owner);
    }).detach();
}

bool awaitX11ClipboardTransfersOf(xcb_window_t owner, const std::function<bool()>& abandoned) {
    return Drains::shared().awaitNoneOf(owner, abandoned);
}

} // namespace tarvello::platform
