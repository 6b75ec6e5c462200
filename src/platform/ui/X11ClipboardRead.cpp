#include "platform/ui/X11ClipboardRead.h"

#include "platform/core/Log.h"
#include "platform/ui/X11Replies.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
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

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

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

void logPasteboard(const std::string& message) {
    Log::component("Pasteboard", message);
}

void logDroppedOffer(const std::string& mimeType, std::int64_t size) {
    logPasteboard("dropped the " + mimeType + " offer of " + std::to_string(size) +
                  " bytes: at most " + std::to_string(maximumMimeOfferBytes(mimeType)) +
                  " are read");
}

struct Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::string bytes;
    std::int64_t size = 0; // all of it, also what was not read
};

struct Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_atom_t clipboard = XCB_ATOM_NONE;
    xcb_atom_t incremental = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    std::function<bool()> abandoned;

    ~Connection() { xcb_disconnect(x); }

    static std::unique_ptr<Connection> open(std::function<bool()> abandoned) {
        int screenNumber = 0;
        auto connection = std::make_unique<Connection>();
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
        xcb_create_window(x, XCB_COPY_FROM_PARENT, connection->window, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
        connection->clipboard = atomNamed(x, "CLIPBOARD");
        connection->incremental = atomNamed(x, "INCR");
        connection->property = atomNamed(x, "TARVELLO_CLIPBOARD_OFFER");
        return connection;
    }

    bool isAbandoned() const { return abandoned && abandoned(); }

    // Waits for the next event `wanted` accepts; false at the deadline, once abandoned, or on a
    // broken connection.
    template <typename Wanted>
    bool awaitEvent(Deadline deadline, Wanted wanted) {
        while (true) {
            while (auto event = owned(xcb_poll_for_event(x))) {
                if (wanted(*event)) {
                    return true;
                }
            }
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (xcb_connection_has_error(x) || left.count() <= 0 || isAbandoned()) {
                return false;
            }
            pollfd readable{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(std::min(left, abandonCheck).count()));
        }
    }

    // Asks the owner for `target` into our property. None when it did not answer in time;
    // XCB_ATOM_NONE when it refused.
    std::optional<xcb_atom_t> convert(xcb_atom_t target, Deadline deadline) {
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

    // At most `mostBytes` of our property, and its whole size.
    std::optional<Property> readProperty(std::int64_t mostBytes) {
        auto longs =
            static_cast<std::uint32_t>(std::min<std::int64_t>((mostBytes + 3) / 4, UINT32_MAX));
        auto reply = owned(xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs),
            nullptr));
        if (!reply) {
            return std::nullopt;
        }
        auto length = std::max(xcb_get_property_value_length(reply.get()), 0);
        Property read{reply->type, reply->format, {}, length + std::int64_t(reply->bytes_after)};
        auto kept = static_cast<std::size_t>(std::min<std::int64_t>(length, mostBytes));
        read.bytes.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), kept);
        return read;
    }

    void deleteProperty() {
        xcb_delete_property(x, window, property);
        xcb_flush(x);
    }

    // The next chunk of an incremental transfer, its first `room` bytes appended to `into`; its
    // whole length, or none when the owner stopped sending before the deadline. A chunk of 0
    // ends the transfer.
    std::optional<std::int64_t> takeChunk(Deadline deadline, std::string& into, std::int64_t room) {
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
};

struct Transfer {
    std::string bytes;
    std::int64_t size = 0; // what came, also what was not kept
    bool finished = false;
};

// Takes the chunks of the transfer under way, keeping the first `kept` bytes, until it ends, more
// than `enough` bytes have come, or the deadline passes.
Transfer takeTransfer(Connection& connection, std::int64_t kept, std::int64_t enough,
                      Deadline deadline) {
    Transfer transfer;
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

// Most owners answer nobody else while a transfer to us is open: one no longer wanted is taken to
// its end unread, within bounds, on a thread that holds no later read.
void finishTransferInBackground(std::unique_ptr<Connection> connection, xcb_window_t owner,
                                const X11ClipboardReadLimits& limits) {
    if (!Drains::shared().begin(owner)) {
        return;
    }
    connection->abandoned = nullptr;
    std::thread([connection = std::move(connection), owner, limits] {
        auto drained =
            takeTransfer(*connection, 0, limits.drainBytes, Clock::now() + limits.transfer);
        if (!drained.finished) {
            logPasteboard("gave up a clipboard transfer after " + std::to_string(drained.size) +
                          " bytes: its owner sends too much or too slowly");
        }
        Drains::shared().end(owner);
    }).detach();
}

// How the bytes of a target become those of the MIME type read.
enum class Encoding { asIs, latin1, mozillaURL };

struct Candidate {
    std::string target;
    Encoding encoding = Encoding::asIs;
};

// The targets that carry a MIME type the Stash reads, preferred first: owners offer text under
// the older names too, and browsers a link as their own type.
std::vector<Candidate> targetsCarrying(const std::string& mimeType) {
    if (mimeType == "text/plain;charset=utf-8") {
        return {{mimeType}, {"UTF8_STRING"}};
    }
    if (mimeType == "text/plain") {
        return {{mimeType}, {"STRING", Encoding::latin1}};
    }
    if (mimeType == "text/uri-list") {
        return {{mimeType}, {"text/x-moz-url", Encoding::mozillaURL}};
    }
    return {{mimeType}};
}

std::string utf8OfLatin1(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += char(c);
        } else {
            text += char(0xc0 | (c >> 6));
            text += char(0x80 | (c & 0x3f));
        }
    }
    return text;
}

// A link offered as UTF-16 lines of address and title, in pairs: the addresses as a URI list.
// Addresses are ASCII; anything else ends up percent-escaped or refused by the list's reader.
std::string uriListOfMozillaURL(const std::string& bytes) {
    std::string text;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        auto unit = std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
        if (unit != 0xfeff) {
            text += unit < 0x80 ? char(unit) : '?';
        }
    }
    std::string list;
    std::size_t line = 0;
    for (std::size_t start = 0; start <= text.size(); ++line) {
        auto end = std::min(text.find('\n', start), text.size());
        if (line % 2 == 0 && end > start) {
            list += text.substr(start, end - start) + "\r\n";
        }
        start = end + 1;
    }
    return list;
}

std::string decoded(const std::string& bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::latin1:
        return utf8OfLatin1(bytes);
    case Encoding::mozillaURL:
        return uriListOfMozillaURL(bytes);
    case Encoding::asIs:
        break;
    }
    return bytes;
}

class Reader {
public:
    Reader(std::function<bool()> abandoned, const X11ClipboardReadLimits& limits)
        : abandoned_(std::move(abandoned)), limits_(limits) {}

    X11ClipboardOffer read() {
        X11ClipboardOffer offer;
        connection_ = Connection::open(abandoned_);
        auto owner =
            connection_ ? selectionOwner(connection_->x, connection_->clipboard) : std::nullopt;
        if (!owner || *owner == XCB_WINDOW_NONE) {
            offer.answered = true;
            return offer;
        }
        owner_ = *owner;
        if (!Drains::shared().awaitNoneOf(owner_, abandoned_)) {
            return offer;
        }
        auto offered = types();
        if (!offered) {
            return offer;
        }
        offer.answered = true;
        for (const auto& choice : pasteboardMimeTypeChoices()) {
            auto found = firstOffered(*offered, choice);
            if (!found || isAbandoned()) {
                continue;
            }
            auto& [mimeType, candidate, atom] = *found;
            if (auto bytes = readOffer(mimeType, atom)) {
                offer.representations.push_back({mimeType, decoded(*bytes, candidate.encoding)});
            }
        }
        return offer;
    }

private:
    struct Found {
        std::string mimeType;
        Candidate candidate;
        xcb_atom_t atom;
    };
    using Types = std::map<std::string, xcb_atom_t>;

    bool isAbandoned() const { return abandoned_ && abandoned_(); }

    Deadline answerDeadline() const { return Clock::now() + limits_.answer; }

    static std::optional<Found> firstOffered(const Types& offered,
                                             const std::vector<std::string>& choice) {
        for (const auto& mimeType : choice) {
            for (auto& candidate : targetsCarrying(mimeType)) {
                if (auto atom = offered.find(candidate.target); atom != offered.end()) {
                    return Found{mimeType, candidate, atom->second};
                }
            }
        }
        return std::nullopt;
    }

    // A fresh connection once the last one went with a transfer left to finish.
    Connection* connection() {
        if (!connection_) {
            connection_ = Connection::open(abandoned_);
        }
        return connection_.get();
    }

    // The owner's types by name, at most the bound of them; none when it did not tell them.
    std::optional<Types> types() {
        auto targets = atomNamed(connection_->x, "TARGETS");
        auto answer = connection_->convert(targets, answerDeadline());
        if (!answer) {
            if (!isAbandoned()) {
                logPasteboard("the clipboard's owner did not answer in " +
                              std::to_string(limits_.answer.count() / 1000) +
                              " s: its offer is not read");
            }
            return std::nullopt;
        }
        if (*answer == XCB_ATOM_NONE) {
            return Types{};
        }
        auto atoms = typeAtoms();
        auto* c = connection();
        if (!c) {
            return Types{};
        }
        // All asked before any answer is awaited: one round trip, however many.
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (auto atom : atoms) {
            cookies.push_back(xcb_get_atom_name(c->x, atom));
        }
        Types named;
        for (std::size_t index = 0; index < atoms.size(); ++index) {
            auto reply = owned(xcb_get_atom_name_reply(c->x, cookies[index], nullptr));
            if (reply) {
                named.emplace(std::string(xcb_get_atom_name_name(reply.get()),
                                          std::size_t(xcb_get_atom_name_name_length(reply.get()))),
                              atoms[index]);
            }
        }
        return named;
    }

    // The atoms of the owner's answer in our property, cut to the bound.
    std::vector<xcb_atom_t> typeAtoms() {
        auto& c = *connection_;
        const auto bound = static_cast<std::int64_t>(limits_.types) * 4;
        auto head = c.readProperty(bound);
        if (!head) {
            return {};
        }
        std::string bytes = std::move(head->bytes);
        auto size = head->size;
        c.deleteProperty();
        if (head->type == c.incremental) {
            bytes.clear();
            auto transfer = takeTransfer(c, bound, bound, Clock::now() + limits_.transfer);
            bytes = std::move(transfer.bytes);
            size = transfer.size;
            if (!transfer.finished) {
                finishTransferInBackground(std::move(connection_), owner_, limits_);
            }
        } else if (head->format != 32) {
            return {};
        }
        if (size > bound) {
            logPasteboard("the clipboard's owner offers " + std::to_string(size / 4) +
                          " types: only the first " + std::to_string(limits_.types) +
                          " are looked at");
        }
        std::vector<xcb_atom_t> atoms(std::min(bytes.size(), std::size_t(bound)) / 4);
        std::memcpy(atoms.data(), bytes.data(), atoms.size() * 4);
        std::sort(atoms.begin(), atoms.end());
        atoms.erase(std::unique(atoms.begin(), atoms.end()), atoms.end());
        return atoms;
    }

    // The offer's bytes when it came whole within its bound.
    std::optional<std::string> readOffer(const std::string& mimeType, xcb_atom_t target) {
        auto* c = connection();
        if (!c) {
            return std::nullopt;
        }
        auto answer = c->convert(target, answerDeadline());
        if (!answer) {
            if (!isAbandoned()) {
                logPasteboard("the clipboard's owner did not answer for its " + mimeType +
                              " offer in " + std::to_string(limits_.answer.count() / 1000) +
                              " s: it is not read");
            }
            return std::nullopt;
        }
        if (*answer == XCB_ATOM_NONE) {
            return std::nullopt;
        }
        const auto limit = maximumMimeOfferBytes(mimeType);
        // Read nothing yet: the reply says how many bytes there are.
        auto head = c->readProperty(0);
        if (!head) {
            return std::nullopt;
        }
        if (head->type == c->incremental) {
            return readIncrementalOffer(mimeType, limit);
        }
        if (head->size > limit) {
            c->deleteProperty();
            logDroppedOffer(mimeType, head->size);
            return std::nullopt;
        }
        auto whole = c->readProperty(head->size);
        c->deleteProperty();
        return whole ? std::optional(std::move(whole->bytes)) : std::nullopt;
    }

    // An incremental offer may announce a lower bound of its size (many announce nothing);
    // otherwise its chunks are read until they pass the bound or end. Deleting the announcement
    // starts the transfer.
    std::optional<std::string> readIncrementalOffer(const std::string& mimeType,
                                                    std::int64_t limit) {
        auto& c = *connection_;
        auto announcement = c.readProperty(4);
        std::int64_t announced = 0;
        if (announcement && announcement->format == 32 && announcement->bytes.size() == 4) {
            std::uint32_t value = 0;
            std::memcpy(&value, announcement->bytes.data(), 4);
            announced = value;
        }
        c.deleteProperty();
        if (announced > limit) {
            logDroppedOffer(mimeType, announced);
            finishTransferInBackground(std::move(connection_), owner_, limits_);
            return std::nullopt;
        }
        auto transfer = takeTransfer(c, limit, limit, Clock::now() + limits_.transfer);
        if (transfer.finished) {
            return std::move(transfer.bytes);
        }
        if (transfer.size > limit) {
            logDroppedOffer(mimeType, transfer.size);
        } else if (!isAbandoned()) {
            logPasteboard("the clipboard's owner did not send its " + mimeType +
                          " offer in time: it is not read");
        }
        finishTransferInBackground(std::move(connection_), owner_, limits_);
        return std::nullopt;
    }

    std::function<bool()> abandoned_;
    X11ClipboardReadLimits limits_;
    std::unique_ptr<Connection> connection_;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
};

} // namespace

X11ClipboardOffer readX11Clipboard(const std::function<bool()>& abandoned,
                                   const X11ClipboardReadLimits& limits) {
    return Reader(abandoned, limits).read();
}

} // namespace tarvello::platform
