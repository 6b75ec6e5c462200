#include "platform/ui/X11ClipboardOfferSizes.h"

#include "platform/desktop/MimePasteboardItems.h"
#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <poll.h>
#include <thread>

namespace tarvello::platform {

bool hasX11ClipboardOwner(xcb_connection_t* connection) {
    auto clipboard = atomNamed(connection, "CLIPBOARD");
    if (clipboard == XCB_ATOM_NONE) {
        return true;
    }
    auto owner = selectionOwner(connection, clipboard);
    return !owner || *owner != XCB_WINDOW_NONE;
}

namespace {

using Deadline = std::chrono::steady_clock::time_point;

// An owner that stops sending for this long has given the transfer up.
constexpr auto drainChunkTimeout = std::chrono::seconds(2);

// Transfers being taken to their end in the background: an owner busy with one would not hear
// a further question.
struct BackgroundTransfers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    static BackgroundTransfers& shared() {
        static auto* transfers = new BackgroundTransfers;
        return *transfers;
    }

    bool awaitNone(Deadline deadline) {
        std::unique_lock lock(mutex);
        return ended.wait_until(lock, deadline, [this] { return running == 0; });
    }
};

} // namespace

struct X11ClipboardOfferSizes::Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;

    ~Connection() { xcb_disconnect(x); }

    static std::unique_ptr<Connection> open() {
        int screenNumber = 0;
        auto connection = std::make_unique<Connection>();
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
        xcb_create_window(x, XCB_COPY_FROM_PARENT, connection->window, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        connection->clipboard = atomNamed(x, "CLIPBOARD");
        connection->incremental = atomNamed(x, "INCR");
        connection->property = atomNamed(x, "TARVELLO_OFFER_SIZE");
        return connection;
    }

    // Waits for the next event `wanted` accepts; false at the deadline or on a broken connection.
    template <typename Wanted>
    bool awaitEvent(Deadline deadline, Wanted wanted) {
        while (true) {
            while (auto event = owned(xcb_poll_for_event(x))) {
                if (wanted(*event)) {
                    return true;
                }
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (xcb_connection_has_error(x) || left.count() <= 0) {
                return false;
            }
            pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

    // The property the owner answered in, or none when it refused or did not answer in time.
    std::optional<xcb_atom_t> awaitAnswer(xcb_atom_t target, Deadline deadline) {
        std::optional<xcb_atom_t> property;
        bool answered = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
                return false;
            }
            const auto& answer = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
            if (answer.requestor != window || answer.target != target) {
                return false;
            }
            if (answer.property != XCB_ATOM_NONE) {
                property = answer.property;
            }
            return true;
        });
        return answered ? property : std::nullopt;
    }

    std::optional<std::uint32_t> propertyLength() {
        auto head = owned(xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!head) {
            return std::nullopt;
        }
        return head->bytes_after;
    }

    void deleteProperty() {
        xcb_delete_property(x, window, property);
        xcb_flush(x);
    }

    // The length of the next chunk of an incremental transfer, which is taken without reading
    // it; none when the owner stopped sending before the deadline. A chunk of 0 ends it.
    std::optional<std::uint32_t> takeChunk(Deadline deadline) {
        bool arrived = awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
                return false;
            }
            const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            return change.window == window && change.atom == property &&
                   change.state == XCB_PROPERTY_NEW_VALUE;
        });
        auto length = arrived ? propertyLength() : std::nullopt;
        if (length) {
            deleteProperty();
        }
        return length;
    }
};

namespace {

struct Drained {
    std::int64_t bytes = 0;
    bool finished = false;
};

// Takes the chunks of the transfer under way until it ends, `enough` bytes have come, or the
// deadline passes. Their bytes are never read: the owner only needs each chunk taken.
template <typename Connection>
Drained drain(Connection& connection, std::int64_t enough, Deadline deadline) {
    Drained drained;
    while (drained.bytes <= enough) {
        auto chunk = connection.takeChunk(
            std::min(deadline, std::chrono::steady_clock::now() + drainChunkTimeout));
        if (!chunk) {
            return drained;
        }
        if (*chunk == 0) {
            drained.finished = true;
            return drained;
        }
        drained.bytes += *chunk;
    }
    return drained;
}

} // namespace

// Most owners answer nobody else while a transfer to us is open, so one that was started is
// always taken to its end, off the caller's thread once the caller has its answer.
void X11ClipboardOfferSizes::finishTransferInBackground() {
    auto& transfers = BackgroundTransfers::shared();
    {
        std::lock_guard lock(transfers.mutex);
        ++transfers.running;
    }
    std::thread([connection = std::move(connection_), &transfers] {
        drain(*connection, std::numeric_limits<std::int64_t>::max(),
              Deadline::max() - std::chrono::hours(1));
        std::lock_guard lock(transfers.mutex);
        --transfers.running;
        transfers.ended.notify_all();
    }).detach();
}

X11ClipboardOfferSizes::X11ClipboardOfferSizes(std::chrono::milliseconds timeout)
    : deadline_(std::chrono::steady_clock::now() + timeout), connection_(Connection::open()),
      hasDisplay_(connection_ != nullptr) {}

X11ClipboardOfferSizes::~X11ClipboardOfferSizes() = default;

bool X11ClipboardOfferSizes::ownerAnswers(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // An owner busy with a transfer to us answers nobody until it ends.
    if (!BackgroundTransfers::shared().awaitNone(deadline)) {
        return false;
    }
    auto connection = Connection::open();
    if (!connection) {
        return true;
    }
    auto& c = *connection;
    auto targets = atomNamed(c.x, "TARGETS");
    xcb_convert_selection(c.x, c.window, c.clipboard, targets, c.property, XCB_CURRENT_TIME);
    xcb_flush(c.x);
    bool answered = c.awaitEvent(deadline, [&](const xcb_generic_event_t& event) {
        const auto& answer = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        return (event.response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
               answer.requestor == c.window && answer.target == targets;
    });
    c.deleteProperty();
    return answered;
}

std::optional<std::int64_t> X11ClipboardOfferSizes::sizeOf(const std::string& mimeType) {
    if (!hasDisplay_) {
        return std::nullopt;
    }
    auto enough = maximumMimeOfferBytes(mimeType);
    auto size = sizeOfTarget(mimeType, enough);
    // Many owners offer text under the older name only.
    if (!size && mimeType.rfind("text/plain", 0) == 0) {
        size = sizeOfTarget("UTF8_STRING", enough);
    }
    return size;
}

std::optional<std::int64_t> X11ClipboardOfferSizes::sizeOfTarget(const std::string& target,
                                                                 std::int64_t enough) {
    if (!BackgroundTransfers::shared().awaitNone(deadline_)) {
        return std::nullopt;
    }
    if (!connection_) {
        connection_ = Connection::open();
        if (!connection_) {
            return std::nullopt;
        }
    }
    auto& c = *connection_;
    auto targetAtom = atomNamed(c.x, target);
    if (targetAtom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    xcb_convert_selection(c.x, c.window, c.clipboard, targetAtom, c.property, XCB_CURRENT_TIME);
    xcb_flush(c.x);
    auto property = c.awaitAnswer(targetAtom, deadline_);
    if (!property || *property != c.property) {
        return std::nullopt;
    }
    // Read nothing: the reply says how many bytes there are.
    auto head = owned(xcb_get_property_reply(
        c.x, xcb_get_property(c.x, 0, c.window, c.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (!head) {
        return std::nullopt;
    }
    if (head->type != c.incremental) {
        c.deleteProperty();
        return static_cast<std::int64_t>(head->bytes_after);
    }
    return sizeOfIncrementalOffer(enough);
}

// An incremental offer may announce a lower bound of its size (many owners announce nothing);
// otherwise its chunks are counted until they pass `enough` or end. Deleting the announcement
// starts the transfer.
std::optional<std::int64_t> X11ClipboardOfferSizes::sizeOfIncrementalOffer(std::int64_t enough) {
    auto& c = *connection_;
    std::int64_t bound = 0;
    auto announced = owned(xcb_get_property_reply(
        c.x, xcb_get_property(c.x, 0, c.window, c.property, c.incremental, 0, 1), nullptr));
    if (announced && announced->format == 32 &&
        xcb_get_property_value_length(announced.get()) >= 4) {
        bound = *static_cast<const std::uint32_t*>(xcb_get_property_value(announced.get()));
    }
    c.deleteProperty();
    Drained drained;
    if (bound <= enough) {
        drained = drain(c, enough, deadline_);
    }
    if (!drained.finished) {
        finishTransferInBackground();
    }
    auto size = std::max(bound, drained.bytes);
    if (drained.finished || size > enough) {
        return size;
    }
    return std::nullopt;
}

} // namespace tarvello::platform
