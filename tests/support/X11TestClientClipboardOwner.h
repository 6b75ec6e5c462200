#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvello::testing {

// Tells the requestor of a selection that its answer is in `property` (none: refused), as every
// owner of a selection does.
void notifySelectionRequestor(xcb_connection_t* connection,
                              const xcb_selection_request_event_t& request, xcb_atom_t property);

// Another program holding the clipboard of a display, on a connection and a thread of its own,
// that answers as a test chooses: a sane owner's few types, or a hostile one's million, answers
// that come late, an offer sent incrementally in slow chunks. Each requestor is served on its
// own, as toolkits do, so a slow transfer holds no other request.
class X11TestClipboardOwner final {
public:
    struct Offer {
        std::string target;    // "UTF8_STRING", "image/png"
        std::string bytes;     // sent whole when `size` is 0
        std::int64_t size = 0; // otherwise this many bytes of 'x', in chunks of `chunk`
        std::int64_t chunk = 256 * 1024;
        std::chrono::milliseconds chunkInterval{0};
        bool announcesSize = false; // an incremental offer's size told in its announcement
    };
    struct Answers {
        std::vector<Offer> offers;
        // Made-up types offered after the real ones, each a name of its own.
        std::size_t moreTypes = 0;
        std::chrono::milliseconds delay{0}; // before each answer
    };

    X11TestClipboardOwner(const std::string& display, Answers answers);
    ~X11TestClipboardOwner();
    X11TestClipboardOwner(const X11TestClipboardOwner&) = delete;
    X11TestClipboardOwner& operator=(const X11TestClipboardOwner&) = delete;

    // Whether it took the clipboard.
    bool owns() const { return owns_; }
    // Bytes sent to requestors so far, in all.
    std::int64_t bytesSent() const { return sent_.load(); }

private:
    struct Pending;
    struct Transfer;
    void serve();
    void answer(const xcb_selection_request_event_t& request);
    void sendChunk(Transfer& transfer);
    xcb_atom_t atom(const std::string& name);
    xcb_timestamp_t serverTime();

    Answers answers_;
    xcb_connection_t* x_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t incremental_ = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> offered_;                  // TARGETS' answer
    std::vector<std::unique_ptr<Transfer>> transfers_; // the serving thread's
    bool owns_ = false;
    std::atomic<bool> stop_ = false;
    std::atomic<std::int64_t> sent_ = 0;
    std::thread thread_;
};

} // namespace tarvello::testing
