#include "support/X11TestClientClipboardOwner.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>

namespace tarvello::testing {

using Clock = std::chrono::steady_clock;

struct X11TestClipboardOwner::Pending {
    Clock::time_point due;
    xcb_selection_request_event_t request;
};

struct X11TestClipboardOwner::Transfer {
    xcb_window_t requestor = XCB_WINDOW_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    const Offer* offer = nullptr;
    std::int64_t sent = 0;
    bool ended = false; // the closing empty chunk is out
    bool awaitingDelete = true;
    Clock::time_point due;
};

namespace {

// Whether the property of a requestor was deleted, as each chunk's taking is told.
bool isDeletion(const xcb_generic_event_t& event, xcb_window_t window, xcb_atom_t property) {
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    return change.window == window && change.atom == property &&
           change.state == XCB_PROPERTY_DELETE;
}

} // namespace

void notifySelectionRequestor(xcb_connection_t* connection,
                              const xcb_selection_request_event_t& request, xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
}

X11TestClipboardOwner::X11TestClipboardOwner(const std::string& display, Answers answers)
    : answers_(std::move(answers)), x_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(x_)) {
        return;
    }
    // A long list of types goes in one request only with the big-requests extension on.
    xcb_get_maximum_request_length(x_);
    auto* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
    window_ = xcb_generate_id(x_);
    std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    targets_ = atom("TARGETS");
    incremental_ = atom("INCR");
    offered_.push_back(targets_);
    for (const auto& offer : answers_.offers) {
        offered_.push_back(atom(offer.target));
    }
    // Made in batches, each asked before its answers are awaited.
    constexpr std::size_t batch = 65536;
    for (std::size_t first = 0; first < answers_.moreTypes; first += batch) {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (auto index = first; index < std::min(first + batch, answers_.moreTypes); ++index) {
            auto name = "application/x-tarvello-test-type-" + std::to_string(index);
            cookies.push_back(
                xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data()));
        }
        for (auto cookie : cookies) {
            std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
                xcb_intern_atom_reply(x_, cookie, nullptr), &std::free);
            offered_.push_back(reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE});
        }
    }
    auto clipboard = atom("CLIPBOARD");
    xcb_set_selection_owner(x_, window_, clipboard, serverTime());
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(x_, xcb_get_selection_owner(x_, clipboard), nullptr),
        &std::free);
    owns_ = owner && owner->owner == window_;
    thread_ = std::thread([this] { serve(); });
}

X11TestClipboardOwner::~X11TestClipboardOwner() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    xcb_disconnect(x_);
}

// The server's time now, as a property change on our window tells it: the selection taken at it
// is never older than the last owner's, which the server's own idea of now can be.
xcb_timestamp_t X11TestClipboardOwner::serverTime() {
    auto property = atom("TARVELLO_TEST_TIME");
    xcb_change_property(x_, XCB_PROP_MODE_APPEND, window_, property, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(x_);
    while (auto* event = xcb_wait_for_event(x_)) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        bool told = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                    change->window == window_ && change->atom == property;
        auto time = change->time;
        std::free(event);
        if (told) {
            return time;
        }
    }
    return XCB_CURRENT_TIME;
}

xcb_atom_t X11TestClipboardOwner::atom(const std::string& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(
            x_, xcb_intern_atom(x_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void X11TestClipboardOwner::serve() {
    std::vector<Pending> pending;
    while (!stop_ && !xcb_connection_has_error(x_)) {
        while (auto* event = xcb_poll_for_event(x_)) {
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                pending.push_back({Clock::now() + answers_.delay,
                                   *reinterpret_cast<xcb_selection_request_event_t*>(event)});
            }
            for (auto& transfer : transfers_) {
                if (transfer->awaitingDelete &&
                    isDeletion(*event, transfer->requestor, transfer->property)) {
                    transfer->awaitingDelete = false;
                    transfer->due = std::max(transfer->due, Clock::now());
                }
            }
            std::free(event);
        }
        auto now = Clock::now();
        auto next = now + std::chrono::milliseconds(20);
        for (auto at = pending.begin(); at != pending.end();) {
            if (at->due <= now) {
                answer(at->request);
                at = pending.erase(at);
            } else {
                next = std::min(next, at->due);
                ++at;
            }
        }
        for (auto& transfer : transfers_) {
            if (!transfer->awaitingDelete && transfer->due <= now) {
                sendChunk(*transfer);
            } else if (!transfer->awaitingDelete) {
                next = std::min(next, transfer->due);
            }
        }
        std::erase_if(transfers_, [](const auto& transfer) {
            return transfer->ended && !transfer->awaitingDelete;
        });
        xcb_flush(x_);
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        pollfd readable{xcb_get_file_descriptor(x_), POLLIN, 0};
        ::poll(&readable, 1, static_cast<int>(std::max<long>(wait.count(), 0)));
    }
}

void X11TestClipboardOwner::answer(const xcb_selection_request_event_t& request) {
    auto property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    const Offer* offer = nullptr;
    for (std::size_t index = 0; index < answers_.offers.size(); ++index) {
        if (offered_[index + 1] == request.target) {
            offer = &answers_.offers[index];
        }
    }
    if (request.target == targets_) {
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, static_cast<std::uint32_t>(offered_.size()), offered_.data());
    } else if (offer && offer->size == 0) {
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target,
                            8, static_cast<std::uint32_t>(offer->bytes.size()),
                            offer->bytes.data());
        sent_ += static_cast<std::int64_t>(offer->bytes.size());
    } else if (offer) {
        // Each chunk's taking is told by the requestor deleting the property.
        std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_, request.requestor, XCB_CW_EVENT_MASK, &events);
        auto announced = static_cast<std::uint32_t>(offer->announcesSize ? offer->size : 0);
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, request.requestor, property, incremental_,
                            32, 1, &announced);
        auto transfer = std::make_unique<Transfer>();
        transfer->requestor = request.requestor;
        transfer->property = property;
        transfer->offer = offer;
        transfer->due = Clock::now();
        transfers_.push_back(std::move(transfer));
    } else {
        property = XCB_ATOM_NONE;
    }
    notifySelectionRequestor(x_, request, property);
}

void X11TestClipboardOwner::sendChunk(Transfer& transfer) {
    const auto& offer = *transfer.offer;
    auto length = std::min(offer.chunk, offer.size - transfer.sent);
    std::string bytes(static_cast<std::size_t>(length), 'x');
    auto target = offered_[static_cast<std::size_t>(transfer.offer - answers_.offers.data()) + 1];
    xcb_change_property(x_, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, target, 8,
                        static_cast<std::uint32_t>(length), bytes.data());
    transfer.sent += length;
    sent_ += length;
    transfer.ended = length == 0;
    transfer.awaitingDelete = true;
    transfer.due = Clock::now() + offer.chunkInterval;
}

} // namespace tarvello::testing
