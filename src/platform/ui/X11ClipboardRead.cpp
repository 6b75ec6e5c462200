#include "platform/ui/X11ClipboardRead.h"

#include "platform/core/Log.h"
#include "platform/ui/X11ClipboardConnection.h"
#include "platform/ui/X11ClipboardOwnerWindow.h"
#include "platform/ui/X11Replies.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
using Deadline = X11ClipboardConnection::Deadline;

void logPasteboard(const std::string& message) {
    Log::component("Pasteboard", message);
}

void logDroppedOffer(const std::string& mimeType, std::int64_t size) {
    logPasteboard("dropped the " + mimeType + " offer of " + std::to_string(size) +
                  " bytes: at most " + std::to_string(maximumMimeOfferBytes(mimeType)) +
                  " are read");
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
        connection_ = X11ClipboardConnection::open(abandoned_);
        auto owner =
            connection_ ? selectionOwner(connection_->x, connection_->clipboard) : std::nullopt;
        if (!owner || *owner == XCB_WINDOW_NONE) {
            offer.answered = true;
            return offer;
        }
        owner_ = *owner;
        offer.ownerWindow = x11ClipboardOwnerWindow(connection_->x);
        if (!awaitX11ClipboardTransfersOf(owner_, abandoned_)) {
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
    X11ClipboardConnection* connection() {
        if (!connection_) {
            connection_ = X11ClipboardConnection::open(abandoned_);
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
            auto transfer =
                takeX11ClipboardTransfer(c, bound, bound, Clock::now() + limits_.transfer);
            bytes = std::move(transfer.bytes);
            size = transfer.size;
            if (!transfer.finished) {
                finishX11ClipboardTransferInBackground(std::move(connection_), owner_, limits_);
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
            finishX11ClipboardTransferInBackground(std::move(connection_), owner_, limits_);
            return std::nullopt;
        }
        auto transfer = takeX11ClipboardTransfer(c, limit, limit, Clock::now() + limits_.transfer);
        if (transfer.finished) {
            return std::move(transfer.bytes);
        }
        if (transfer.size > limit) {
            logDroppedOffer(mimeType, transfer.size);
        } else if (!isAbandoned()) {
            logPasteboard("the clipboard's owner did not send its " + mimeType +
                          " offer in time: it is not read");
        }
        finishX11ClipboardTransferInBackground(std::move(connection_), owner_, limits_);
        return std::nullopt;
    }

    std::function<bool()> abandoned_;
    X11ClipboardReadLimits limits_;
    std::unique_ptr<X11ClipboardConnection> connection_;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
};

} // namespace

X11ClipboardOffer readX11Clipboard(const std::function<bool()>& abandoned,
                                   const X11ClipboardReadLimits& limits) {
    return Reader(abandoned, limits).read();
}

} // namespace tarvello::platform
